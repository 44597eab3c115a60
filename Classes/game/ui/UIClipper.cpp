/*
 * Wraps a row sprite in a new menu item, handed out by one shared instance that is created on
 * first use.
 */
#include "game/ui/UIClipper.h"

#include "2d/MenuItem.h"
#include "2d/Sprite.h"

UIClipper* UIClipper::GetInstance() {
    static UIClipper* instance = new UIClipper();
    return instance;
}

cocos2d::MenuItem* UIClipper::CreateRoundedMenuNode(cocos2d::Sprite* rowSprite, _typeClip) {
    cocos2d::MenuItem* item = cocos2d::MenuItem::create();
    if (!item) return nullptr;
    item->addChild(rowSprite);
    return item;
}
