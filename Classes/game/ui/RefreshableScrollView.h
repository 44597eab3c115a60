#pragma once

#include "ui/ScrollView.h"

class GameRefreshEndEvent;
class RefreshMenu;

// A vertical scroll view whose content, pulled down past a threshold and let go, asks for a refresh of
// the games (GameRefreshStartEvent) and stays pulled, its header turning, until the refresh ends
// (GameRefreshEndEvent) or a time limit springs it back.
class RefreshableScrollView : public cocos2d::ui::ScrollView {
public:
    // The same on every device: a tenth of the default visible height that the display settings hold
    // before the screen is measured.
    static constexpr float kPullThreshold = 0.1f * 480;
    static constexpr float kSpringBackPull = 1.2f * kPullThreshold;
    static constexpr float kFirstWindowSeconds = 5;
    static constexpr float kLaterWindowSeconds = 15;
    static constexpr float kHeaderGap = 5;

    static RefreshableScrollView* create(float headerY);
    ~RefreshableScrollView() override;

    using cocos2d::ui::ScrollView::init;
    virtual bool init(float headerY);

    // Keeps the header just above the content; resizes the content only when the size changes.
    void setInnerContainerSize(const cocos2d::Size& size);

    void callbackfunc(GameRefreshEndEvent* event);
    void onCloseRefreshWindow(float dt);

    RefreshMenu* getHeader() const { return header; }
    bool isWindowOpen() const { return windowOpen; }

    // The next time limit is the short first one; the main screen sets it again when the player logs out.
    bool firstWindow = true;

protected:
    bool startBounceBackIfNeeded() override;
    void scrollChildren(const cocos2d::Vec2& deltaMove) override;

    RefreshMenu* header = nullptr;
    bool windowOpen = false;
    // A refresh was asked for and has neither ended nor timed out.
    bool refreshing = false;

private:
    float pulledBy();
    void openWindow();

    // Per view: a second view of the same size (a rebuilt main screen) must still size its content.
    cocos2d::Size lastInnerSize;
    bool subscribed = false;
};
