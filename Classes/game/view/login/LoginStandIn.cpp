/*
 * Gives login popups a shared base that shows one centred text, and keeps them to a single tagged
 * slot on the running scene.
 */
#include "game/view/login/LoginStandIn.h"

#include "2d/Label.h"
#include "2d/Scene.h"
#include "Fonts.h"
#include "base/Director.h"

void LoginStandIn::ShowOnRunningScene(cocos2d::Layer* layer) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    if (scene == nullptr || layer == nullptr) return;
    // The old holder goes first so that the tag stays unique and OnRunningScene finds the new
    // layer. A null layer returns above and leaves the old one up.
    scene->removeChildByTag(kTag, true);
    scene->addChild(layer, kZOrder, kTag);
}

cocos2d::Node* LoginStandIn::OnRunningScene() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    return scene != nullptr ? scene->getChildByTag(kTag) : nullptr;
}

bool LoginStandIn::initWithText(const std::string& text) {
    if (!cocos2d::Layer::init()) return false;
    // Created empty, because SetText below fills _text and the label together.
    _label = cocos2d::Label::createWithTTF("", Fonts::GOTHAMNARROW_BOLD, 10);
    if (_label == nullptr) return false;
    const cocos2d::Size size = cocos2d::Director::getInstance()->getWinSize();
    _label->setPosition(size.width / 2, size.height / 2);
    addChild(_label);
    SetText(text);
    return true;
}

void LoginStandIn::SetText(const std::string& text) {
    _text = text;
    if (_label != nullptr) _label->setString(text);
}
