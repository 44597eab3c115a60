#pragma once

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The account settings' one-row switch by which a player stops or resumes receiving random games. The
// switch shows on while the player is in the random games; a tap changes his choice, which his user
// record keeps.
class VirusGamesOptInOutMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static VirusGamesOptInOutMenu* create();
    ~VirusGamesOptInOutMenu() override;

    bool init() override;
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int getRowTag() const { return rowTag; }

private:
    MenuPopup* popup = nullptr;
    int rowTag = -1;
};
