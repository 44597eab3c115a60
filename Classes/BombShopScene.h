#pragma once

#include "game/view/screens/AbstractScreen.h"

class BaseMenu;
class BaseScene;
class BombShopMenu;
class BuyCoinEvent;
class ColorBoughtEvent;
class ColorShopMenu;
class RefreshRewardAdEvent;

// The bomb shop's screen: the bomb packs above the colour packs, or the colour packs alone when the
// player came from the drawing board, on a page built anew each time the screen appears. A bomb video
// reward rebuilds the page and a confirmed colour purchase the menus; both wait for the next frame, as
// they may arrive from a tap on the very menu they replace.
class BombShopScene : public AbstractScreen {
public:
    static BombShopScene* create();
    static AbstractScreen* createScreen() { return create(); }
    ~BombShopScene() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    void callback(RefreshRewardAdEvent* event);
    // Only while shown, and only when no out-of-coins popup is up already.
    void showBuyCoinsPopup(BuyCoinEvent* event);
    void refreshMenus(ColorBoughtEvent* event);
    void recreateMenu();

    BaseScene* getBaseScene() const { return _baseScene; }
    BombShopMenu* getBombMenu() const { return _bombMenu; }
    ColorShopMenu* getColorMenu() const { return _colorMenu; }

private:
    // The menus for the state the player came from, stacked in the current page.
    void buildMenus();
    void dropMenus();
    void dropMenu(BaseMenu* menu);
    void dropPage();
    void rebuildPage(float dt);
    void rebuildMenus(float dt);

    BaseScene* _baseScene = nullptr;
    BombShopMenu* _bombMenu = nullptr;
    ColorShopMenu* _colorMenu = nullptr;
    bool _active = false;
    bool _registered = false;
};
