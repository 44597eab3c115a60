#pragma once

#include <string>

#include "ui/ListView.h"

NS_CC_BEGIN

namespace ui {

class PageViewIndicator;

// A pager: a list view whose items are pages the size of the view, horizontal unless told otherwise,
// that always comes to rest with one page centred. A quick fling turns exactly one page; a slow release
// snaps to the nearest page. An optional row of dots shows the current page.
class PageView : public ListView {
public:
    static PageView* create();
    static Ref* createInstance();

    // The page at the view's centre after the last move of the content; -1 before the first move.
    ssize_t getCurrentPageIndex() const { return _currentPageIndex; }

    // --- Indicator ---
    void setIndicatorEnabled(bool enabled);
    bool isIndicatorEnabled() const { return _indicator != nullptr; }
    // The indicator's spacing, dot scale, colour and image are set on it directly; null when disabled.
    PageViewIndicator* getIndicator() const { return _indicator; }
    // Where the indicator sits, as a fraction of the view's size.
    void setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint);
    const Vec2& getIndicatorPositionAsAnchorPoint() const { return _indicatorPositionAsAnchorPoint; }

    // --- List view ---
    void setDirection(Direction direction) override;
    void doLayout() override;

    std::string getDescription() const override;
    bool init() override;

protected:
    PageView() = default;
    ~PageView() override = default;

    void onItemListChanged() override;
    void remedyLayoutParameter(Widget* item) override;
    void moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) override;
    void handleReleaseLogic(Touch* touch) override;
    float getAutoScrollStopEpsilon() const override;
    void onSizeChanged() override;
    Widget* createCloneInstance() override;

    void refreshIndicatorPosition();

    PageViewIndicator* _indicator = nullptr;
    Vec2 _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    ssize_t _currentPageIndex = -1;
    float _autoScrollStopEpsilon = 0.001f;

private:
    // The fling's page: one on from the current page in the fling's direction, within the pages.
    ssize_t flingTargetPage(const Vec2& velocity) const;
};

}  // namespace ui

NS_CC_END
