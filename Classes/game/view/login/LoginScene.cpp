#include "game/view/login/LoginScene.h"

#include "2d/Label.h"
#include "Fonts.h"
#include "base/Director.h"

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
