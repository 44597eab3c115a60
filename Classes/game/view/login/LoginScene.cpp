#include "game/view/login/LoginScene.h"

#include "2d/Label.h"
#include "2d/Scene.h"
#include "Fonts.h"
#include "base/Director.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"

AbstractScreen* LoginScene::createScreen() {
    auto* screen = new LoginScene();
    if (!screen->init()) {
        delete screen;
        return nullptr;
    }
    screen->autorelease();
    return screen;
}

bool LoginScene::init() {
    if (!AbstractScreen::init()) return false;
    cocos2d::Label* label = cocos2d::Label::createWithTTF(kText, Fonts::GOTHAMNARROW_BOLD, 10);
    if (label == nullptr) return false;
    const cocos2d::Size size = cocos2d::Director::getInstance()->getWinSize();
    label->setPosition(size.width / 2, size.height / 2);
    addChild(label);
    return true;
}

void LoginScene::backButtonHandler(cocos2d::Ref*) {
    cocos2d::Node* over = LoginStandIn::OnRunningScene();
    if (over == nullptr) return;
    auto* login = dynamic_cast<EmailLoginPopup*>(over);
    const bool toChoices =
        dynamic_cast<EmailCreatePopup*>(over) != nullptr || (login != nullptr && login->GetMode());
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    while (cocos2d::Node* popup = scene->getChildByTag(LoginStandIn::kTag))
        popup->removeFromParentAndCleanup(true);
    if (toChoices) {
        showLoginScene();
        return;
    }
    LoginStandIn::ShowOnRunningScene(EmailCreatePopup::create());
}
