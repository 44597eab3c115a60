#pragma once

#include "game/view/screens/AbstractScreen.h"

class BlitzquizMenu;
class SpecialEventMenu;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;

// The challenge hub: the title bar over the timed mode's menu and, while a special event runs, the event's
// menu (above the timed mode's when the event's experiment says so, right below it once the event's
// challenges are completed). Each appearance refreshes the menus and the title bar's counts; back closes
// a popup over the scene first.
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
    // Null without an event menu.
    SpecialEventMenu* getEventMenu() const { return m_eventMenu; }
    static constexpr const char* kEventMenuName = "eventsMenu";

private:
    void addBackground();
    void addTitleBar();
    void placeMenu();
    void addEventMenu();
    void showEventMenu();
    void keepEventMenuUnderMenu();
    static float lowestDrawnY(const cocos2d::Node* node, float limit);
    // The top of the rows under the title bar.
    float topY() const;
    void onCoinRefresh(TitleBarCoinRefreshEvent* event);
    void onBombRefresh(TitleBarBombRefreshEvent* event);

    TitleBar* m_titleBar = nullptr;
    BlitzquizMenu* m_menu = nullptr;
    SpecialEventMenu* m_eventMenu = nullptr;
    bool m_registered = false;
};
