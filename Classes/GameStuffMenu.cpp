#include "GameStuffMenu.h"

#include "base/Director.h"

float GameStuffMenu::standInHeight = 0;

GameStuffMenu* GameStuffMenu::create() {
    auto* made = new (std::nothrow) GameStuffMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool GameStuffMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
    return true;
}
