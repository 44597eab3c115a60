#pragma once

#include "game/view/screens/AbstractScreen.h"

class BlitzquizMenu;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;

// The challenge hub: the title bar over the timed mode's menu. Each appearance refreshes the menu and
// the title bar's counts; back closes a popup over the scene first.
class ChallengeDashboardScreen : public AbstractScreen {
public:
    static ChallengeDashboardScreen* create();
    static AbstractScreen* createScreen();
    ~ChallengeDashboardScreen() override;
    bool init() override;

    void screenWillAppear() override;
    void backButtonHandler(cocos2d::Ref* sender) override;

    BlitzquizMenu* getMenu() const { return m_menu; }
    TitleBar* getTitleBar() const { return m_titleBar; }

private:
    void addBackground();
    void addTitleBar();
    void placeMenu();
    void onCoinRefresh(TitleBarCoinRefreshEvent* event);
    void onBombRefresh(TitleBarBombRefreshEvent* event);

    TitleBar* m_titleBar = nullptr;
    BlitzquizMenu* m_menu = nullptr;
    bool m_registered = false;
};
