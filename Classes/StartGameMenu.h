#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The start-game row at the head of the main screen's games list: opens the create-game popup unless
// the player already has as many games as allowed.
class StartGameMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static StartGameMenu* create();
    ~StartGameMenu() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRowTag() const { return rowTag; }

private:
    int rowTag = -1;
    MenuPopup* popup = nullptr;
};
