#include "SuggestedPlayersMenu.h"

#include "EventManager.h"
#include "LayoutMainScreenEvent.h"
#include "base/Director.h"

float SuggestedPlayersMenu::standInHeight = 0;
int SuggestedPlayersMenu::standInItems = 0;
bool SuggestedPlayersMenu::standInRecentlyJoined = false;

SuggestedPlayersMenu* SuggestedPlayersMenu::create() {
    auto* made = new (std::nothrow) SuggestedPlayersMenu();
    if (made != nullptr && made->init()) {
        made->autorelease();
        return made;
    }
    delete made;
    return nullptr;
}

bool SuggestedPlayersMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    setContentSize(cocos2d::Size(cocos2d::Director::getInstance()->getVisibleSize().width, standInHeight));
    return true;
}

void SuggestedPlayersMenu::Repopulate() {
    LayoutMainScreenEvent event;
    EventManager::GetInstance()->FireEvent<LayoutMainScreenEvent>(&event);
}
