#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The row that invites a guest player to log in with the social network.
class GuestFBLoginMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static GuestFBLoginMenu* create();
    // A guest who is not logged into the social network.
    static bool CanShow();
    ~GuestFBLoginMenu() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRowTag() const { return rowTag; }

private:
    int rowTag = -1;
    MenuPopup* popup = nullptr;
};
