#pragma once

#include "2d/Layer.h"

class BuyCoinEvent;
class TitleBar;
class TitleBarBombRefreshEvent;
class TitleBarCoinRefreshEvent;

namespace cocos2d::ui {
class ScrollView;
}

// The scrolling page of the coin and bomb shops: the scribble background, the title bar with its coin
// and bomb counters, and a tall vertical scroll view into which the shop stacks its rows from the top
// down, 10 points apart.
class BaseScene : public cocos2d::Layer {
public:
    static constexpr const char* kBuyCoinPopupName = "buyCoinPopup";
    static constexpr int kBuyCoinPopupZOrder = 6;
    static constexpr float kRowGap = 10;

    // Null when the page cannot be built (a missing sprite frame among them).
    static BaseScene* create();
    ~BaseScene() override;
    bool init() override;

    // Each marks the counter as shown, whatever the argument, so that refresh events keep it current.
    void showBombs(bool show);
    void showCoins(bool show);
    // Refresh handlers, also called directly with a null event.
    void updateTitleBarBombs(TitleBarBombRefreshEvent* event);
    void updateTitleBarCoins(TitleBarCoinRefreshEvent* event);

    void setScrollViewSize(cocos2d::Size size);
    void AddChildToScrollView(cocos2d::Node* row);
    void RemoveChildFromScrollView(cocos2d::Node* row);
    // Opens the get-more-coins popup over the running scene unless one is open there.
    void showBuyCoinsPopup(BuyCoinEvent* event);

    TitleBar* getTitleBar() const { return titleBar; }
    cocos2d::ui::ScrollView* getScrollView() const { return scrollView; }

protected:
    BaseScene() = default;

    TitleBar* titleBar = nullptr;
    float layoutCursor = 0;
    float lastRowHeight = 0;
    cocos2d::ui::ScrollView* scrollView = nullptr;
    bool showsBombs = false;
    bool showsCoins = false;

private:
    bool addBackground(const cocos2d::Size& visibleSize, const cocos2d::Vec2& origin);
    bool addTitleBar(const cocos2d::Size& visibleSize, const cocos2d::Vec2& origin);
    void addScrollView(const cocos2d::Size& visibleSize, const cocos2d::Vec2& origin);

    bool registered = false;
};
