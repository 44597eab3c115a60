#pragma once

#include "game/view/screens/AbstractScreen.h"

class BaseScene;
class CoinShopMenu;
class RefreshRewardAdEvent;

// The coin shop's screen: the page with both counters (no plus buttons) and the coin-pack list, built
// anew each time the screen appears and after a coin video reward while it is shown.
class CoinShopScene : public AbstractScreen {
public:
    static CoinShopScene* create();
    static AbstractScreen* createScreen() { return create(); }
    ~CoinShopScene() override;

    bool init() override;
    void screenWillAppear() override;
    void screenDidDisappear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;
    void callbackfunc(RefreshRewardAdEvent* event);

    BaseScene* getBaseScene() const { return _baseScene; }
    CoinShopMenu* getCoinMenu() const { return _coinMenu; }

private:
    void buildMenu();
    void rebuildMenu(float dt);
    void dropMenu();

    BaseScene* _baseScene = nullptr;
    bool _active = false;
    CoinShopMenu* _coinMenu = nullptr;
    bool _registered = false;
    // A rebuild asked for from within a tap on the menu waits for the next frame.
    bool _rebuildScheduled = false;
};
