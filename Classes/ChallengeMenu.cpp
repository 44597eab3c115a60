#include "ChallengeMenu.h"

#include "base/Director.h"

float ChallengeMenu::standInHeight = 0;

ChallengeMenu* ChallengeMenu::create() {
    auto* made = new (std::nothrow) ChallengeMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool ChallengeMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
    return true;
}
