#pragma once

#include <memory>

#include "2d/Layer.h"
#include "game/ui/IMenuCallback.h"

class MenuPopup;

// The main screen's card of things to do besides playing: finding social friends (not for guests),
// inviting friends (or, with the turn-off-ads feature on, the turn-off-ads screen) and the shop. Every
// text is read when the card is built; Refresh builds it anew.
class GameStuffMenu : public cocos2d::Layer, public IMenuCallback {
public:
    static GameStuffMenu* create();
    ~GameStuffMenu() override;

    bool init() override;
    void Refresh();
    void OnClickHandler(int tag, _typeofSubMenuItemAction action, cocos2d::Touch* touch,
                        cocos2d::Event* event) override;

    int GetFindFriendsTag() const { return _findFriendsTag; }
    int GetInviteTag() const { return _inviteTag; }
    int GetShopTag() const { return _shopTag; }
    MenuPopup* GetMenuPopup() const { return _popup.get(); }

private:
    void AddFindFriendsRow();
    void AddTurnOffAdsRow();
    void AddInviteRow(int reward);
    void AddShopRow();
    void DropRetired(float);

    int _findFriendsTag = 0;
    int _inviteTag = 0;
    int _shopTag = 0;
    std::unique_ptr<MenuPopup> _popup;
    // The builder of the card just replaced: a tap on it may still be under way, so it goes a frame later.
    std::unique_ptr<MenuPopup> _retired;
};
