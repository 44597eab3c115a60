#include "ui/PageView.h"

#include <algorithm>

#include "base/ObjectFactory.h"
#include "ui/PageViewIndicator.h"

NS_CC_BEGIN

namespace ui {

namespace {

const ObjectFactory::TInfo s_pageViewType("PageView", &PageView::createInstance);

// A release at least this fast (points per second) turns a page instead of snapping to the nearest.
const float kFlingThreshold = 500.0f;

// The indicator is drawn over the pages and the scroll bars.
const int kIndicatorZ = 10000;

const Vec2 kCentre(0.5f, 0.5f);

}  // namespace

PageView* PageView::create() {
    auto* widget = new PageView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* PageView::createInstance() { return PageView::create(); }

bool PageView::init() {
    if (!ListView::init()) return false;
    setDirection(Direction::HORIZONTAL);
    setMagneticType(MagneticType::CENTER);
    setScrollBarEnabled(false);
    return true;
}

std::string PageView::getDescription() const { return "PageView"; }

void PageView::setDirection(Direction direction) {
    ListView::setDirection(direction);
    if (direction == Direction::VERTICAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.1f, 0.5f);
    } else if (direction == Direction::HORIZONTAL) {
        _indicatorPositionAsAnchorPoint = Vec2(0.5f, 0.1f);
    }
    if (!_indicator) return;
    _indicator->setDirection(direction);
    refreshIndicatorPosition();
}

// ---------------------------------------------------------------------------------------------
// Pages

void PageView::remedyLayoutParameter(Widget* item) {
    item->setContentSize(getContentSize());
    ListView::remedyLayoutParameter(item);
}

void PageView::doLayout() {
    if (!_innerContainerDoLayoutDirty) return;
    ListView::doLayout();
    if (_indicator) _indicator->indicate(getIndex(getCenterItemInCurrentView()));
    _innerContainerDoLayoutDirty = false;
}

void PageView::onItemListChanged() {
    ListView::onItemListChanged();
    if (_indicator) _indicator->reset(_items.size());
}

void PageView::onSizeChanged() {
    ListView::onSizeChanged();
    refreshIndicatorPosition();
}

void PageView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    ListView::moveInnerContainer(deltaMove, canStartBounceBack);
    _currentPageIndex = getIndex(getCenterItemInCurrentView());
    if (_indicator) _indicator->indicate(_currentPageIndex);
}

float PageView::getAutoScrollStopEpsilon() const { return _autoScrollStopEpsilon; }

// ---------------------------------------------------------------------------------------------
// Release

void PageView::handleReleaseLogic(Touch* touch) {
    // The scroll view's release, not the list's: its magnetic step is replaced by the page snapping below,
    // and the snapping scroll replaces whatever auto-scroll the release started.
    ScrollView::handleReleaseLogic(touch);
    if (_items.empty()) return;
    const Vec2 velocity = flattenVectorByDirection(calculateTouchMoveVelocity());
    Widget* currentPage = getItem(_currentPageIndex);
    // Without a current page (a new view released after one quick move that came with the end of the
    // touch, so the content never moved) there is no page to turn from: snap as a slow release does.
    if (velocity.length() < kFlingThreshold || !currentPage) {
        startMagneticScroll();
        return;
    }
    const Vec2 destination = calculateItemDestination(kCentre, currentPage, kCentre);
    const Vec2 toCurrent = flattenVectorByDirection(destination - _innerContainer->getPosition());
    if (velocity.x * toCurrent.x > 0 || velocity.y * toCurrent.y > 0) {
        // The fling points back towards the current page's resting place.
        startMagneticScroll();
        return;
    }
    _currentPageIndex = flingTargetPage(velocity);
    scrollToItem(_currentPageIndex, kCentre, kCentre);
}

ssize_t PageView::flingTargetPage(const Vec2& velocity) const {
    const ssize_t step = (velocity.x < 0 || velocity.y > 0) ? 1 : -1;
    return std::clamp<ssize_t>(_currentPageIndex + step, 0, _items.size() - 1);
}

// ---------------------------------------------------------------------------------------------
// Indicator

void PageView::setIndicatorEnabled(bool enabled) {
    if (enabled == isIndicatorEnabled()) return;
    if (!enabled) {
        removeProtectedChild(_indicator, true);
        _indicator = nullptr;
        return;
    }
    _indicator = PageViewIndicator::create();
    _indicator->setDirection(_direction);
    _indicator->reset(_items.size());
    _indicator->indicate(getIndex(getCenterItemInCurrentView()));
    addProtectedChild(_indicator, kIndicatorZ);
    refreshIndicatorPosition();
}

void PageView::setIndicatorPositionAsAnchorPoint(const Vec2& positionAsAnchorPoint) {
    _indicatorPositionAsAnchorPoint = positionAsAnchorPoint;
    refreshIndicatorPosition();
}

void PageView::refreshIndicatorPosition() {
    if (!_indicator) return;
    _indicator->setPosition(Vec2(_contentSize.width * _indicatorPositionAsAnchorPoint.x,
                                 _contentSize.height * _indicatorPositionAsAnchorPoint.y));
}

// ---------------------------------------------------------------------------------------------
// Cloning (the scroll view copies the generic event callback)

Widget* PageView::createCloneInstance() { return PageView::create(); }

}  // namespace ui

NS_CC_END
