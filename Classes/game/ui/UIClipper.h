#pragma once

#include "game/ui/PopupTypes.h"

namespace cocos2d {
class MenuItem;
class Sprite;
}  // namespace cocos2d

// Turns a finished row sprite into the menu item a popup's menu holds. Rounded corners are drawn by
// the row builders with their own pieces, so the clip kind changes nothing here.
class UIClipper {
public:
    static UIClipper* GetInstance();

    virtual ~UIClipper() = default;
    virtual cocos2d::MenuItem* CreateRoundedMenuNode(cocos2d::Sprite* rowSprite, _typeClip clip);

private:
    UIClipper() = default;
};
