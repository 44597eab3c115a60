#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The badges row of the main screen: one card that opens the badge collection and, where the game
// services are switched on, the platform's achievements too.
class BadgesMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static BadgesMenu* create();
    ~BadgesMenu() override;
    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    MenuPopup* GetMenuPopup() const { return popup.get(); }
    int GetRowTag() const { return rowTag; }

private:
    BadgesMenu() = default;

    int rowTag = -1;
    std::unique_ptr<MenuPopup> popup;
};
