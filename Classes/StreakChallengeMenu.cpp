#include "StreakChallengeMenu.h"

#include "2d/Layer.h"
#include "base/Director.h"

float StreakChallengeMenu::standInHeight = 0;

StreakChallengeMenu* StreakChallengeMenu::create(cocos2d::Layer*, IMenuCallback*) {
    return new StreakChallengeMenu();
}

StreakChallengeMenu::StreakChallengeMenu() : popup(cocos2d::Layer::create()) {
    popup->retain();
    popup->setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
}

StreakChallengeMenu::~StreakChallengeMenu() {
    popup->removeFromParentAndCleanup(true);
    popup->release();
}

cocos2d::Size StreakChallengeMenu::getContentSize() const {
    return popup->getContentSize();
}

void StreakChallengeMenu::setPositionY(float y) {
    popup->setPositionY(y);
}
