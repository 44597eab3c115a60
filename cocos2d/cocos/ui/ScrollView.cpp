/*
 * Moves an oversized inner container behind a clipped view, by finger or by code. Children added
 * by the user go into that container, and drags, jumps and timed scrolls meet in
 * setInnerContainerPosition. getHowMuchOutOfBoundary is the shared measure of overshoot: dragging
 * uses it to damp or stop a move, releasing to start a bounce back, auto-scrolling to brake.
 * Touches arrive through the onTouch methods, or through interceptTouchEvent when a child widget
 * was hit, and _isInterceptTouch keeps one touch from being handled twice. Timed motion advances
 * one step per call of update.
 */
#include "ui/ScrollView.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "2d/TweenFunction.h"
#include "base/Director.h"
#include "base/ObjectFactory.h"
#include "base/Touch.h"
#include "base/Utils.h"
#include "platform/Device.h"
#include "platform/GLView.h"
#include "ui/ScrollViewBar.h"

NS_CC_BEGIN

float convertDistanceFromPointToInch(const Vec2& distance) {
    // Points times the view's scale are screen pixels, and pixels over dpi are inches, so a
    // threshold means the same finger travel on different screens. A distance of (30, 40) at scale
    // 2 and 200 dpi becomes (0.3, 0.4), which is 0.5 inch long. With no GL view the scale counts
    // as 1.
    const auto dpi = static_cast<float>(Device::getDPI());
    const GLView* view = Director::getInstance()->getOpenGLView();
    const float scaleX = view ? view->getScaleX() : 1.0f;
    const float scaleY = view ? view->getScaleY() : 1.0f;
    return Vec2(distance.x * scaleX / dpi, distance.y * scaleY / dpi).length();
}

namespace ui {

namespace {

// Constructing this object during static initialisation registers the class, so the object factory
// can make a scroll view from its name.
const ObjectFactory::TInfo s_scrollViewType("ScrollView", &ScrollView::createInstance);

// Out-of-bounds amounts come out of float sums, so "zero" allows for rounding.
constexpr float kOutOfBoundaryEpsilon = 0.0001f;
constexpr float kBounceBackDuration = 1.0f;
constexpr float kInertiaDistanceFactor = 0.7f;
// While braking the clock runs 1 / 0.05 = 20 times faster and the content moves 5 % as far.
constexpr float kBrakingFactor = 0.05f;
// Release speed is averaged over this many of the latest moves, so the early part of a long drag
// has no say in the fling.
constexpr size_t kMaxGatheredMoves = 5;

bool isZero(const Vec2& amount) {
    return std::fabs(amount.x) <= kOutOfBoundaryEpsilon && std::fabs(amount.y) <= kOutOfBoundaryEpsilon;
}

}  // namespace

ScrollView::ScrollView() = default;

// The bars are protected children and are released by the base class; deleting them here would
// free them twice.
ScrollView::~ScrollView() {
    _verticalScrollBar = nullptr;
    _horizontalScrollBar = nullptr;
}

// autorelease comes after a successful init, so a view that failed to initialise is still owned
// here and can be deleted directly.
ScrollView* ScrollView::create() {
    auto* view = new ScrollView();
    if (view->init()) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

Ref* ScrollView::createInstance() { return ScrollView::create(); }

bool ScrollView::init() {
    // Has to come first: the base init runs initRenderer, which makes the _innerContainer used
    // further down.
    if (!Layout::init()) return false;
    setTouchEnabled(true);
    // A scroll view keeps its own drags; only its children hand theirs up to it.
    setPropagateTouchEvents(false);
    setClippingEnabled(true);
    // With touches off, the container does not compete for them, so a press on empty content
    // reaches the view itself.
    _innerContainer->setTouchEnabled(false);
    if (_scrollBarEnabled) initScrollBar();
    return true;
}

// Adding the container as a protected child keeps it out of getChildren, which lists the user's
// nodes. Its z-order of 1 puts it below the scroll bars, which are added at 2. Colour and opacity
// cascade so that tinting or fading the view reaches the content.
void ScrollView::initRenderer() {
    _innerContainer = Layout::create();
    _innerContainer->setColor(Color3B(255, 255, 255));
    _innerContainer->setOpacity(255);
    _innerContainer->setCascadeColorEnabled(true);
    _innerContainer->setCascadeOpacityEnabled(true);
    addProtectedChild(_innerContainer, 1, 1);
}

std::string ScrollView::getDescription() const { return "ScrollView"; }

void ScrollView::onEnter() {
    Layout::onEnter();
    // Without this, update would not be called and a timed scroll would be set up but never
    // advance.
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    if (_autoScrolling) processAutoScrolling(dt);
}

// ---------------------------------------------------------------------------------------------
// Children live in the inner container

void ScrollView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getTag()); }

void ScrollView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getTag()); }

// The two shorter overloads end here, while the one taking a name goes to the container by itself.
// Child positions are relative to the container, so they stay the same while the view scrolls.
void ScrollView::addChild(Node* child, int localZOrder, int tag) { _innerContainer->addChild(child, localZOrder, tag); }

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    _innerContainer->addChild(child, localZOrder, name);
}

Node* ScrollView::getChildByTag(int tag) const { return _innerContainer->getChildByTag(tag); }

Node* ScrollView::getChildByName(const std::string& name) const { return _innerContainer->getChildByName(name); }

// The inner container is made by init; until then the view's own (empty) list answers.
Vector<Node*>& ScrollView::getChildren() {
    return _innerContainer ? _innerContainer->getChildren() : Layout::getChildren();
}

const Vector<Node*>& ScrollView::getChildren() const {
    // The cast picks the const overload, because in a const method the pointer is const but the
    // container it points to is not.
    return _innerContainer ? static_cast<const Layout*>(_innerContainer)->getChildren() : Layout::getChildren();
}

ssize_t ScrollView::getChildrenCount() const {
    return _innerContainer ? _innerContainer->getChildrenCount() : Layout::getChildrenCount();
}

void ScrollView::removeChild(Node* child, bool cleanup) { _innerContainer->removeChild(child, cleanup); }

void ScrollView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

// Only the container's children go; the container and the scroll bars stay in place, so the view
// can be filled again.
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) { _innerContainer->removeAllChildrenWithCleanup(cleanup); }

// ---------------------------------------------------------------------------------------------
// Inner container

const Size& ScrollView::getInnerContainerSize() const { return _innerContainer->getContentSize(); }

const Vec2& ScrollView::getInnerContainerPosition() const { return _innerContainer->getPosition(); }

void ScrollView::setInnerContainerSize(const Size& size) {
    const Size own = _contentSize;
    // The content is never made smaller than the view on either axis: in a 300 x 200 view a
    // request for 100 x 500 becomes 300 x 500. The bounds checks rely on this.
    const Size inner(std::max(size.width, own.width), std::max(size.height, own.height));
    _innerContainer->setContentSize(inner);
    // Set here as well as in setInnerContainerPosition, because that method returns early when the
    // position stays the same even though the edges have moved.
    _outOfBoundaryAmountDirty = true;
    // Keep the content pinned to the view's left and top edges.
    Vec2 position = _innerContainer->getPosition();
    const Vec2& anchor = _innerContainer->getAnchorPoint();
    // Content scrolled away from these edges goes back to them. With the anchor at (0, 0), a view
    // 200 high and content 500 high, y becomes 200 - 500 = -300, which puts the content's top at
    // 200.
    if (_innerContainer->getLeftBoundary() != 0.0f) position.x = anchor.x * inner.width;
    if (_innerContainer->getTopBoundary() != own.height) position.y = own.height - (1.0f - anchor.y) * inner.height;
    setInnerContainerPosition(position);
    // Zero is the right overshoot here: content pinned at the top left and at least as large as
    // the view covers it completely.
    updateScrollBar(Vec2::ZERO);
}

void ScrollView::setInnerContainerPosition(const Vec2& position) {
    // An unchanged position sends no events, so setting the same place again does not wake the
    // listeners.
    if (position == _innerContainer->getPosition()) return;
    _innerContainer->setPosition(position);
    // Must precede the edge checks below, since isOutOfBoundary would otherwise answer from the
    // amount cached for the old position.
    _outOfBoundaryAmountDirty = true;
    if (_bounceEnabled) {
        static const std::pair<MoveDirection, EventType> kEdges[] = {
            {MoveDirection::TOP, EventType::BOUNCE_TOP},
            {MoveDirection::BOTTOM, EventType::BOUNCE_BOTTOM},
            {MoveDirection::LEFT, EventType::BOUNCE_LEFT},
            {MoveDirection::RIGHT, EventType::BOUNCE_RIGHT},
        };
        // An event goes out on each move that ends past an edge, not just on the one that crosses
        // it. Overshooting at a corner sends two, in table order.
        for (const auto& [edge, event] : kEdges) {
            if (isOutOfBoundary(edge)) dispatchEvent(event);
        }
    }
    dispatchEvent(EventType::CONTAINER_MOVED);
}

void ScrollView::setLayoutType(Type type) { _innerContainer->setLayoutType(type); }

Layout::Type ScrollView::getLayoutType() const { return _innerContainer->getLayoutType(); }

// The inner container arranges the user's children; the view itself has nothing to place.
void ScrollView::doLayout() { _doLayoutDirty = false; }

Widget* ScrollView::findNextFocusedWidget(FocusDirection direction, Widget* current) {
    const Type type = getLayoutType();
    // The layout type is the container's, so a row or column is searched there, among the user's
    // children. Other types skip Layout's own search and use the plain Widget one.
    if (type == Type::VERTICAL || type == Type::HORIZONTAL) {
        return _innerContainer->findNextFocusedWidget(direction, current);
    }
    return Widget::findNextFocusedWidget(direction, current);
}

void ScrollView::onSizeChanged() {
    Layout::onSizeChanged();
    // Only the top and right bounds follow the size; the left and bottom ones are not touched by a
    // resize.
    _topBoundary = _contentSize.height;
    _rightBoundary = _contentSize.width;
    const Size inner = _innerContainer->getContentSize();
    // The container grows to cover a larger view but is not shrunk for a smaller one, so the size
    // of existing content survives.
    _innerContainer->setContentSize(
        Size(std::max(inner.width, _contentSize.width), std::max(inner.height, _contentSize.height)));
    _outOfBoundaryAmountDirty = true;
    // Shows the top left corner after a resize: a view 300 high over content 1000 high gives y =
    // -700. The dirty flag is set beforehand because this call does nothing when the position is
    // already right.
    setInnerContainerPosition(Vec2(0.0f, _contentSize.height - _innerContainer->getContentSize().height));
    updateScrollBar(getHowMuchOutOfBoundary(Vec2::ZERO));
}

// ---------------------------------------------------------------------------------------------
// Configuration and scroll bars

void ScrollView::setDirection(Direction direction) {
    // The bars depend on the direction, so they are removed and made anew. New bars do not carry
    // over a width, corner position or auto-hide setting, so choose the direction before styling
    // them.
    _direction = direction;
    if (!_scrollBarEnabled) return;
    removeScrollBar();
    initScrollBar();
}

// Leaves the content where it is, even past an edge, and sends no AUTOSCROLL_ENDED.
void ScrollView::stopAutoScroll() {
    _autoScrolling = false;
    _autoScrollAttenuate = true;
    _autoScrollTotalTime = 0;
    _autoScrollAccumulatedTime = 0;
}

void ScrollView::setScrollBarEnabled(bool enabled) {
    if (_scrollBarEnabled == enabled) return;
    _scrollBarEnabled = enabled;
    if (enabled) {
        initScrollBar();
    } else {
        removeScrollBar();
    }
}

// Without a vertical bar (a horizontal view, or bars off) there is nothing to place.
void ScrollView::setScrollBarPositionFromCornerForVertical(const Vec2& positionFromCorner) {
    if (_verticalScrollBar) _verticalScrollBar->setPositionFromCorner(positionFromCorner);
}

void ScrollView::setScrollBarWidth(float width) {
    if (_verticalScrollBar) _verticalScrollBar->setWidth(width);
    if (_horizontalScrollBar) _horizontalScrollBar->setWidth(width);
}

// The vertical bar answers first when both exist; setScrollBarWidth gives the two the same width.
// Without bars the result is 0.
float ScrollView::getScrollBarWidth() const {
    if (_verticalScrollBar) return _verticalScrollBar->getWidth();
    if (_horizontalScrollBar) return _horizontalScrollBar->getWidth();
    return 0.0f;
}

void ScrollView::setScrollBarAutoHideEnabled(bool enabled) {
    if (_verticalScrollBar) _verticalScrollBar->setAutoHideEnabled(enabled);
    if (_horizontalScrollBar) _horizontalScrollBar->setAutoHideEnabled(enabled);
}

void ScrollView::initScrollBar() {
    // The null tests make a repeated call add no second bar. Direction::BOTH passes this test and
    // the next one, so it gets both bars.
    if (_direction != Direction::HORIZONTAL && !_verticalScrollBar) {
        _verticalScrollBar = ScrollViewBar::create(this, Direction::VERTICAL);
        addProtectedChild(_verticalScrollBar, 2);
    }
    if (_direction != Direction::VERTICAL && !_horizontalScrollBar) {
        _horizontalScrollBar = ScrollViewBar::create(this, Direction::HORIZONTAL);
        addProtectedChild(_horizontalScrollBar, 2);
    }
}

void ScrollView::removeScrollBar() {
    if (_verticalScrollBar) {
        removeProtectedChild(_verticalScrollBar, true);
        // Removal drops the parent's reference and may destroy the bar. The other methods use a
        // null pointer as the sign that there is no bar.
        _verticalScrollBar = nullptr;
    }
    if (_horizontalScrollBar) {
        removeProtectedChild(_horizontalScrollBar, true);
        _horizontalScrollBar = nullptr;
    }
}

void ScrollView::updateScrollBar(const Vec2& outOfBoundary) {
    if (_verticalScrollBar) _verticalScrollBar->onScrolled(outOfBoundary);
    if (_horizontalScrollBar) _horizontalScrollBar->onScrolled(outOfBoundary);
}

// ---------------------------------------------------------------------------------------------
// Moving by code

// The lowest inner container position on each axis: (W - w, H - h), the right and top ends.
Vec2 ScrollView::minContainerPosition() const {
    // A 300 x 200 view over 300 x 1000 content gives (0, -800): at y = -800 the content's top is
    // in view, at y = 0 its bottom. Neither value is above 0 as long as the content is at least as
    // large as the view. The formula takes the container's anchor to be its lower left corner.
    const Size& inner = _innerContainer->getContentSize();
    return Vec2(_contentSize.width - inner.width, _contentSize.height - inner.height);
}

// Percentages run from 0 at the top (or left) to 100 at the bottom (or right).
Vec2 ScrollView::percentPosition(const Vec2& percent) const {
    // The y axis is turned round because the top is the lowest position. With a low of (-400,
    // -800), 25 percent gives x = -100 and y = -600. Percentages are not clamped, so a value
    // outside 0 to 100 yields a position past an edge.
    const Vec2 low = minContainerPosition();
    return Vec2(low.x * percent.x / 100.0f, low.y * (1.0f - percent.y / 100.0f));
}

// A running auto-scroll is ended first, or its next step would overwrite the jump. With bounce on,
// a destination past an edge is reached and then bounced back from.
void ScrollView::jumpToDestination(const Vec2& destination) {
    _autoScrolling = false;
    moveInnerContainer(destination - getInnerContainerPosition(), true);
}

// The content moves, not the view, so the bottom is the highest position, y = 0, where the lower
// edges meet. The current x is passed along to leave that axis still.
void ScrollView::scrollToBottom(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToTop(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), minContainerPosition().y), timeInSec,
                                 attenuated);
}

void ScrollView::scrollToLeft(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(0.0f, _innerContainer->getPositionY()), timeInSec, attenuated);
}

void ScrollView::scrollToRight(float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(minContainerPosition().x, _innerContainer->getPositionY()), timeInSec,
                                 attenuated);
}

void ScrollView::scrollToTopLeft(float timeInSec, bool attenuated) {
    // The corner methods do nothing unless both axes can scroll; they do not fall back to moving
    // along the one axis that is free.
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(0.0f, minContainerPosition().y), timeInSec, attenuated);
}

void ScrollView::scrollToTopRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(minContainerPosition(), timeInSec, attenuated);
}

void ScrollView::scrollToBottomLeft(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2::ZERO, timeInSec, attenuated);
}

void ScrollView::scrollToBottomRight(float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(Vec2(minContainerPosition().x, 0.0f), timeInSec, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float timeInSec, bool attenuated) {
    // percentPosition works out both axes; the 0 for x is only a filler, as just the y result is
    // used.
    startAutoScrollToDestination(Vec2(_innerContainer->getPositionX(), percentPosition(Vec2(0, percent)).y),
                                 timeInSec, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated) {
    startAutoScrollToDestination(Vec2(percentPosition(Vec2(percent, 0)).x, _innerContainer->getPositionY()),
                                 timeInSec, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated) {
    if (_direction != Direction::BOTH) return;
    startAutoScrollToDestination(percentPosition(percent), timeInSec, attenuated);
}

// The jumps use the same destinations as the scrollTo methods but land within the call, without a
// duration or AUTOSCROLL_ENDED.
void ScrollView::jumpToBottom() { jumpToDestination(Vec2(_innerContainer->getPositionX(), 0.0f)); }

void ScrollView::jumpToTop() { jumpToDestination(Vec2(_innerContainer->getPositionX(), minContainerPosition().y)); }

void ScrollView::jumpToLeft() { jumpToDestination(Vec2(0.0f, _innerContainer->getPositionY())); }

void ScrollView::jumpToRight() { jumpToDestination(Vec2(minContainerPosition().x, _innerContainer->getPositionY())); }

void ScrollView::jumpToTopLeft() {
    if (_direction == Direction::BOTH) jumpToDestination(Vec2(0.0f, minContainerPosition().y));
}

void ScrollView::jumpToTopRight() {
    if (_direction == Direction::BOTH) jumpToDestination(minContainerPosition());
}

void ScrollView::jumpToBottomLeft() {
    if (_direction == Direction::BOTH) jumpToDestination(Vec2::ZERO);
}

void ScrollView::jumpToBottomRight() {
    if (_direction == Direction::BOTH) jumpToDestination(Vec2(minContainerPosition().x, 0.0f));
}

void ScrollView::jumpToPercentVertical(float percent) {
    jumpToDestination(Vec2(_innerContainer->getPositionX(), percentPosition(Vec2(0, percent)).y));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    jumpToDestination(Vec2(percentPosition(Vec2(percent, 0)).x, _innerContainer->getPositionY()));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
    if (_direction == Direction::BOTH) jumpToDestination(percentPosition(percent));
}

// ---------------------------------------------------------------------------------------------
// Bounds and moving

Vec2 ScrollView::getHowMuchOutOfBoundary(const Vec2& addition) {
    // The result is the correction that brings the content back, so its sign is opposite to the
    // overshoot. In a view 200 high, content whose top has sunk to 150 gives y = +50. A non-zero
    // addition asks about a move not yet made; that answer is neither read from the cache nor
    // stored in it.
    const bool zeroAddition = addition.x == 0.0f && addition.y == 0.0f;
    if (zeroAddition && !_outOfBoundaryAmountDirty) return _outOfBoundaryAmount;
    Vec2 amount;
    const float left = _innerContainer->getLeftBoundary() + addition.x;
    const float right = _innerContainer->getRightBoundary() + addition.x;
    // Content at least as wide as the view cannot leave a gap on both sides at once, so testing
    // one side after the other is enough. The same holds for top and bottom.
    if (left > _leftBoundary) {
        amount.x = _leftBoundary - left;
    } else if (right < _rightBoundary) {
        amount.x = _rightBoundary - right;
    }
    const float top = _innerContainer->getTopBoundary() + addition.y;
    const float bottom = _innerContainer->getBottomBoundary() + addition.y;
    if (top < _topBoundary) {
        amount.y = _topBoundary - top;
    } else if (bottom > _bottomBoundary) {
        amount.y = _bottomBoundary - bottom;
    }
    if (zeroAddition) {
        _outOfBoundaryAmount = amount;
        _outOfBoundaryAmountDirty = false;
    }
    return amount;
}

bool ScrollView::isOutOfBoundary(MoveDirection dir) {
    const Vec2 amount = getHowMuchOutOfBoundary(Vec2::ZERO);
    switch (dir) {
        // A positive y means the content must go up, so the gap is at the top; a negative x means
        // it must go left, so the gap is on the left.
        case MoveDirection::TOP:
            return amount.y > 0;
        case MoveDirection::BOTTOM:
            return amount.y < 0;
        case MoveDirection::LEFT:
            return amount.x < 0;
        case MoveDirection::RIGHT:
            return amount.x > 0;
    }
    return false;
}

// Removes movement along the axis a one-way view does not scroll; Direction::BOTH leaves the
// vector whole.
Vec2 ScrollView::flattenVectorByDirection(const Vec2& vector) const {
    Vec2 result = vector;
    if (_direction == Direction::VERTICAL) result.x = 0;
    if (_direction == Direction::HORIZONTAL) result.y = 0;
    return result;
}

// Callers pass false for canStartBounceBack while a finger or an unfinished auto-scroll still
// controls the content. Starting a bounce then would replace the running scroll or work against
// the finger.
void ScrollView::moveInnerContainer(const Vec2& deltaMove, bool canStartBounceBack) {
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    setInnerContainerPosition(getInnerContainerPosition() + adjusted);
    // Read after the move, so the bars are told the overshoot of the new position.
    updateScrollBar(getHowMuchOutOfBoundary(Vec2::ZERO));
    if (_bounceEnabled && canStartBounceBack) startBounceBackIfNeeded();
}

void ScrollView::scrollChildren(const Vec2& deltaMove) {
    Vec2 realMove = deltaMove;
    if (_bounceEnabled) {
        // Past an edge the content follows the finger at half speed.
        const Vec2 outOfBoundary = getHowMuchOutOfBoundary(Vec2::ZERO);
        if (outOfBoundary.x != 0.0f) realMove.x *= 0.5f;
        if (outOfBoundary.y != 0.0f) realMove.y *= 0.5f;
    } else {
        // Without bounce the correction for the planned end position is added at once, so the move
        // stops at the edge. With the content's top at 230, the view's at 200 and a move of -50,
        // the end would be 180; the correction of +20 leaves -30.
        realMove += getHowMuchOutOfBoundary(realMove);
    }

    bool scrolledToBottom = false;
    bool scrolledToTop = false;
    bool scrolledToLeft = false;
    bool scrolledToRight = false;
    // These flags are worked out before the move, because they add realMove to the present edges;
    // afterwards the move would count twice. Moving the content up uncovers its bottom, hence the
    // pairing of positive y with the bottom.
    if (realMove.y > 0) {
        scrolledToBottom = _innerContainer->getBottomBoundary() + realMove.y >= _bottomBoundary;
    } else if (realMove.y < 0) {
        scrolledToTop = _innerContainer->getTopBoundary() + realMove.y <= _topBoundary;
    }
    if (realMove.x < 0) {
        scrolledToRight = _innerContainer->getRightBoundary() + realMove.x <= _rightBoundary;
    } else if (realMove.x > 0) {
        scrolledToLeft = _innerContainer->getLeftBoundary() + realMove.x >= _leftBoundary;
    }

    moveInnerContainer(realMove, false);

    // Sent after the move, so listeners that ask for the position get the new one. CONTAINER_MOVED
    // has already gone out from setInnerContainerPosition by then.
    if (realMove.x != 0.0f || realMove.y != 0.0f) dispatchEvent(EventType::SCROLLING);
    if (scrolledToBottom) dispatchEvent(EventType::SCROLL_TO_BOTTOM);
    if (scrolledToTop) dispatchEvent(EventType::SCROLL_TO_TOP);
    if (scrolledToLeft) dispatchEvent(EventType::SCROLL_TO_LEFT);
    if (scrolledToRight) dispatchEvent(EventType::SCROLL_TO_RIGHT);
}

// ---------------------------------------------------------------------------------------------
// Auto-scrolling

void ScrollView::startAutoScrollToDestination(const Vec2& destination, float timeInSec, bool attenuated) {
    startAutoScroll(destination - getInnerContainerPosition(), timeInSec, attenuated);
}

void ScrollView::startAutoScroll(const Vec2& deltaMove, float timeInSec, bool attenuated) {
    // The way to go is fixed here, as a start position and a total delta; each step works out its
    // place from these two and the elapsed time.
    const Vec2 adjusted = flattenVectorByDirection(deltaMove);
    _autoScrolling = true;
    _autoScrollTargetDelta = adjusted;
    _autoScrollAttenuate = attenuated;
    _autoScrollStartPosition = getInnerContainerPosition();
    // No time (or a negative or undefined one) is a jump: the first step reaches the end. A negative
    // total would run the ratio away from 1 for ever and fling the content.
    _autoScrollTotalTime = timeInSec > 0 ? timeInSec : 0.0f;
    _autoScrollAccumulatedTime = 0;
    _autoScrollBraking = false;
    _autoScrollBrakingStartPosition = Vec2::ZERO;

    const Vec2 current = getHowMuchOutOfBoundary(Vec2::ZERO);
    // The rest concerns a scroll that begins past an edge, for instance after a drag was let go
    // there.
    if (isZero(current)) return;
    _autoScrollCurrentlyOutOfBoundary = true;
    // A positive product means the target is still out on the same side, so the scroll brakes from
    // its first step. With an overshoot correction of 50, a move of -30 ends at 80, and 50 x 80 is
    // positive. A bounce back by 50 ends at 0, the product is 0, and it runs at full speed.
    const Vec2 after = getHowMuchOutOfBoundary(adjusted);
    if (current.x * after.x > 0 || current.y * after.y > 0) {
        // Braking shrinks the remaining way towards where it began: that is here, not the origin.
        _autoScrollBraking = true;
        _autoScrollBrakingStartPosition = getInnerContainerPosition();
    }
}

void ScrollView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    // The duration is the fourth root of a fifth of the speed, so it grows far more slowly than
    // the speed: 80 points per second run for 2 seconds, 1280 for 4.
    const float time = std::sqrt(std::sqrt(initialVelocity.length() / 5.0f));
    startAutoScroll(deltaMove, time, true);
}

// The overshoot amount is already the move that leads back to the edge, so it serves directly as
// the scroll's delta. The return value tells handleReleaseLogic whether to leave out the inertia
// scroll.
bool ScrollView::startBounceBackIfNeeded() {
    if (!_bounceEnabled) return false;
    const Vec2 bounceBackAmount = getHowMuchOutOfBoundary(Vec2::ZERO);
    if (isZero(bounceBackAmount)) return false;
    startAutoScroll(bounceBackAmount, kBounceBackDuration, true);
    return true;
}

// Compared with the finished share of the scroll, which runs up to 1, and not with a distance in
// points.
float ScrollView::getAutoScrollStopEpsilon() const { return FLT_EPSILON; }

// Changes state as well as answering, and is meant to be asked once per step. Once braking starts
// it lasts until another scroll begins. A scroll that started outside and is heading back in does
// not brake; one that has just crossed an edge starts braking from the present position.
bool ScrollView::isNecessaryAutoScrollBrake() {
    if (_autoScrollBraking) return true;
    if (isZero(getHowMuchOutOfBoundary(Vec2::ZERO))) {
        _autoScrollCurrentlyOutOfBoundary = false;
        return false;
    }
    if (_autoScrollCurrentlyOutOfBoundary) return false;
    _autoScrollCurrentlyOutOfBoundary = true;
    _autoScrollBraking = true;
    _autoScrollBrakingStartPosition = getInnerContainerPosition();
    return true;
}

void ScrollView::processAutoScrolling(float deltaTime) {
    const float brakingFactor = isNecessaryAutoScrollBrake() ? kBrakingFactor : 1.0f;
    // While braking, a frame of 0.016 seconds counts as 0.32, so a scroll that has run past an
    // edge ends soon.
    _autoScrollAccumulatedTime += deltaTime / brakingFactor;

    // A zero total time means "at once": the ratio is then infinite or undefined and min() gives 1.
    float percentage = std::min(1.0f, _autoScrollAccumulatedTime / _autoScrollTotalTime);
    // The easing is fast at first and slow at the end: half the time covers about 97 percent of
    // the way. It maps 1 to 1, so the end test below works with or without it.
    if (_autoScrollAttenuate) percentage = tweenfunc::quintEaseOut(percentage);

    // Computed from the start position each time, so rounding errors do not pile up from step to
    // step.
    Vec2 newPosition = _autoScrollStartPosition + _autoScrollTargetDelta * percentage;
    bool reachedEnd = std::fabs(percentage - 1.0f) <= getAutoScrollStopEpsilon();
    // The exact target replaces the rounded one, so the last step leaves no small remainder.
    if (reachedEnd) newPosition = _autoScrollStartPosition + _autoScrollTargetDelta;

    if (_bounceEnabled) {
        // With a factor of 1 this gives newPosition back unchanged. While braking, only 5 percent
        // of the way beyond the braking start remains: if braking began at y = 0, a computed y of
        // 100 becomes 5.
        newPosition = _autoScrollBrakingStartPosition +
                      (newPosition - _autoScrollBrakingStartPosition) * brakingFactor;
    } else {
        // Without bounce the content stops at the edge it runs into.
        const Vec2 outOfBoundary = getHowMuchOutOfBoundary(newPosition - getInnerContainerPosition());
        // The correction is measured for the planned position, so the content lands on the edge
        // itself, and the scroll ends there even if time is left.
        if (!isZero(outOfBoundary)) {
            newPosition += outOfBoundary;
            reachedEnd = true;
        }
    }

    if (reachedEnd) {
        // Must be cleared before the move below: moveInnerContainer may start a bounce back, which
        // sets the flag again, and clearing it afterwards would cancel that bounce.
        _autoScrolling = false;
        dispatchEvent(EventType::AUTOSCROLL_ENDED);
    }
    moveInnerContainer(newPosition - getInnerContainerPosition(), reachedEnd);
}

// ---------------------------------------------------------------------------------------------
// Touches

bool ScrollView::calculateCurrAndPrevTouchPoints(Touch* touch, Vec3* currPt, Vec3* prevPt) {
    // The touch points are turned into local coordinates through the camera that hit the widget,
    // so without one there is nothing to compute. If the first test fails the second is skipped
    // and prevPt stays unset; callers must not use the points after a false.
    if (!_hittedByCamera) return false;
    return hitTest(touch->getLocation(), _hittedByCamera, currPt) &&
           hitTest(touch->getPreviousLocation(), _hittedByCamera, prevPt);
}

void ScrollView::gatherTouchMove(const Vec2& delta) {
    // The two queues are trimmed and filled together, so entry i of one belongs to entry i of the
    // other.
    while (_touchMoveDisplacements.size() >= kMaxGatheredMoves) {
        _touchMoveDisplacements.pop_front();
        _touchMoveTimeDeltas.pop_front();
    }
    _touchMoveDisplacements.push_back(delta);
    const int64_t now = utils::getTimeInMilliseconds();
    // Milliseconds become seconds. The first entry of a gesture is measured from the press,
    // because handlePressLogic sets the timestamp.
    _touchMoveTimeDeltas.push_back(static_cast<float>(now - _touchMovePreviousTimestamp) / 1000.0f);
    _touchMovePreviousTimestamp = now;
}

// Total way over total time, in points per second: five moves of 10 points within 0.1 seconds give
// 500. Summing first keeps one very short interval from blowing up the result.
Vec2 ScrollView::calculateTouchMoveVelocity() const {
    float totalTime = 0;
    for (float timeDelta : _touchMoveTimeDeltas) totalTime += timeDelta;
    // A total time of zero would divide by zero, and a total at or above the threshold counts as a
    // slow drag, which gets no fling.
    if (_touchMoveDisplacements.empty() || totalTime == 0.0f || totalTime >= _touchTotalTimeThreshold) {
        return Vec2::ZERO;
    }
    Vec2 totalMove;
    for (const Vec2& displacement : _touchMoveDisplacements) totalMove += displacement;
    return totalMove / totalTime;
}

void ScrollView::handlePressLogic(Touch* /*touch*/) {
    // A press catches moving content where it is. The samples are cleared and the clock restarted,
    // or the last gesture and the pause since then would enter the new speed.
    _autoScrolling = false;
    _touchMovePreviousTimestamp = utils::getTimeInMilliseconds();
    _touchMoveDisplacements.clear();
    _touchMoveTimeDeltas.clear();
    if (_verticalScrollBar) _verticalScrollBar->onTouchBegan();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchBegan();
}

void ScrollView::handleMoveLogic(Touch* touch) {
    Vec3 currPt, prevPt;
    if (!calculateCurrAndPrevTouchPoints(touch, &currPt, &prevPt)) return;
    const Vec2 delta(currPt.x - prevPt.x, currPt.y - prevPt.y);
    scrollChildren(delta);
    // The finger's own movement is recorded, not the halved or shortened one scrollChildren may
    // apply, so the release speed reflects the finger.
    gatherTouchMove(delta);
}

void ScrollView::handleReleaseLogic(Touch* touch) {
    Vec3 currPt, prevPt;
    if (calculateCurrAndPrevTouchPoints(touch, &currPt, &prevPt)) {
        // The time since the last move is included, so holding still before lifting lowers the
        // speed or takes it over the threshold.
        gatherTouchMove(Vec2(currPt.x - prevPt.x, currPt.y - prevPt.y));
    }
    // Going back to the edge comes before inertia, since both use the same auto-scroll state and a
    // fling would replace the bounce.
    if (!startBounceBackIfNeeded()) {
        const Vec2 velocity = calculateTouchMoveVelocity();
        // A speed of 1000 points per second gives a way of 700 points, covered in about 3.8
        // seconds.
        if (velocity != Vec2::ZERO) startAttenuatingAutoScroll(velocity * kInertiaDistanceFactor, velocity);
    }
    if (_verticalScrollBar) _verticalScrollBar->onTouchEnded();
    if (_horizontalScrollBar) _horizontalScrollBar->onTouchEnded();
}

bool ScrollView::onTouchBegan(Touch* touch, Event* unusedEvent) {
    // The base call must come first, as it decides _hitted. When a child has already passed this
    // touch up, _isInterceptTouch is set and the press is not processed again.
    const bool pass = Layout::onTouchBegan(touch, unusedEvent);
    if (!_isInterceptTouch && _hitted) handlePressLogic(touch);
    return pass;
}

void ScrollView::onTouchMoved(Touch* touch, Event* unusedEvent) {
    Layout::onTouchMoved(touch, unusedEvent);
    if (!_isInterceptTouch) handleMoveLogic(touch);
}

void ScrollView::onTouchEnded(Touch* touch, Event* unusedEvent) {
    Layout::onTouchEnded(touch, unusedEvent);
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    // Cleared after the test above, so the release of an intercepted touch is skipped once and the
    // next touch starts afresh.
    _isInterceptTouch = false;
}

void ScrollView::onTouchCancelled(Touch* touch, Event* unusedEvent) {
    Layout::onTouchCancelled(touch, unusedEvent);
    // A cancelled touch is treated as a release; otherwise content dragged past an edge would stay
    // there.
    if (!_isInterceptTouch) handleReleaseLogic(touch);
    _isInterceptTouch = false;
}

void ScrollView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    // A view that takes no touches passes the child's event on, so an enclosing scroll view can
    // still scroll.
    if (!_touchEnabled) {
        Layout::interceptTouchEvent(event, sender, touch);
        return;
    }
    if (_direction == Direction::NONE) return;
    const Vec2 touchPoint = touch->getLocation();
    switch (event) {
        case TouchEventType::BEGAN:
            _isInterceptTouch = true;
            _touchBeganPosition = touchPoint;
            handlePressLogic(touch);
            break;
        case TouchEventType::MOVED: {
            _touchMovePosition = touchPoint;
            // The distance is measured from where the child was pressed, not from the last move,
            // so slow drags reach the threshold too.
            const Vec2& began = sender->getTouchBeganPosition();
            Vec2 offset = began - touchPoint;
            // In a one-way view only movement along its axis counts, so sideways drift over a
            // vertical list does not cancel the child's press. With both directions the
            // straight-line distance is used.
            if (_direction == Direction::VERTICAL) offset = Vec2(0.0f, std::fabs(began.y - touchPoint.y));
            if (_direction == Direction::HORIZONTAL) offset = Vec2(std::fabs(began.x - touchPoint.x), 0.0f);
            // Past the threshold the drag is a scroll, so the child's release must not count as a click.
            if (convertDistanceFromPointToInch(offset) > _childFocusCancelOffsetInInch) {
                // Below the threshold the content stays still, so a slightly shaky tap does not
                // scroll. Once past it, each step uses just the latest movement, so the content
                // does not jump by the distance already travelled.
                sender->setHighlighted(false);
                handleMoveLogic(touch);
            }
            break;
        }
        case TouchEventType::ENDED:
        case TouchEventType::CANCELED:
            _touchEndPosition = touchPoint;
            handleReleaseLogic(touch);
            // A child that swallows touches keeps the release from reaching the view's own
            // handler, so the flag is cleared here. Otherwise it stays set, so that handler skips
            // the release already processed and clears the flag itself.
            if (sender->isSwallowTouches()) _isInterceptTouch = false;
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Events and cloning

void ScrollView::dispatchEvent(EventType event) {
    // A callback may remove the view from its parent and so drop the last reference; the extra one
    // keeps it alive until both callbacks have run.
    retain();
    if (_eventCallback) _eventCallback(this, event);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(event));
    release();
}

Widget* ScrollView::createCloneInstance() { return ScrollView::create(); }

void ScrollView::copyClonedWidgetChildren(Widget* model) { Layout::copyClonedWidgetChildren(model); }

void ScrollView::copySpecialProperties(Widget* model) {
    auto* scrollView = dynamic_cast<ScrollView*>(model);
    // A model of another type leaves this widget unchanged, including the properties Layout would
    // have copied.
    if (!scrollView) return;
    Layout::copySpecialProperties(model);
    // The size must come before the position, because setInnerContainerSize moves the content back
    // to the top left.
    setInnerContainerSize(scrollView->getInnerContainerSize());
    setInnerContainerPosition(scrollView->getInnerContainerPosition());
    // Direction and the enabled flag come before the bar settings below, since both can create or
    // replace the bars that receive them.
    setDirection(scrollView->_direction);
    setBounceEnabled(scrollView->_bounceEnabled);
    setScrollBarEnabled(scrollView->_scrollBarEnabled);
    // A bar must exist on both sides: the model supplies the values and the copy needs something
    // to take them.
    if (_scrollBarEnabled && scrollView->_verticalScrollBar && _verticalScrollBar) {
        _verticalScrollBar->setPositionFromCorner(scrollView->_verticalScrollBar->getPositionFromCorner());
        _verticalScrollBar->setWidth(scrollView->_verticalScrollBar->getWidth());
        _verticalScrollBar->setAutoHideEnabled(scrollView->_verticalScrollBar->isAutoHideEnabled());
    }
    if (_scrollBarEnabled && scrollView->_horizontalScrollBar && _horizontalScrollBar) {
        _horizontalScrollBar->setPositionFromCorner(scrollView->_horizontalScrollBar->getPositionFromCorner());
        _horizontalScrollBar->setWidth(scrollView->_horizontalScrollBar->getWidth());
        _horizontalScrollBar->setAutoHideEnabled(scrollView->_horizontalScrollBar->isAutoHideEnabled());
    }
    // Copied last, so that setting the position above does not call the model's listeners with a
    // half-finished copy.
    _eventCallback = scrollView->_eventCallback;
    _ccEventCallback = scrollView->_ccEventCallback;
}

}  // namespace ui

NS_CC_END
