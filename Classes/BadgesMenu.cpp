#include "BadgesMenu.h"

#include "base/Director.h"

float BadgesMenu::standInHeight = 0;

BadgesMenu* BadgesMenu::create() {
    auto* made = new (std::nothrow) BadgesMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool BadgesMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
    return true;
}
