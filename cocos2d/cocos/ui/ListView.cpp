/*
 * Scrolling list that keeps its widget children in _items and arranges them along one direction.
 * Changes to the items or their margin raise a dirty flag; doLayout later gives each item its
 * linear parameter, sizes the inner container and has it arrange the items. Finding, scrolling and
 * snapping use the resulting positions in the inner container's coordinates, where the view's
 * origin is the negated container position. Touches on an item or a widget inside it set the
 * selected index and reach the callbacks.
 */
#include "ui/ListView.h"

#include "base/ObjectFactory.h"
#include "ui/LayoutParameter.h"

NS_CC_BEGIN

namespace ui {

namespace {

const ObjectFactory::TInfo s_listViewType("ListView", &ListView::createInstance);

// Scrolling to an item takes this long unless the caller names a time.
const float kScrollToItemTime = 1.0f;

float distanceToItem(const Vec2& target, Widget* item, const Vec2& itemAnchorPoint) {
    return (target - calculateItemPositionWithAnchor(item, itemAnchorPoint)).length();
}

}  // namespace

// Fractions of a size, with (0, 0) at the bottom left, used both for the point in the view and for
// the point on the item that should meet it. BOTH_END gives the top left, where a list of either
// direction begins.
Vec2 getAnchorPointByMagneticType(ListView::MagneticType magneticType) {
    switch (magneticType) {
        case ListView::MagneticType::CENTER:
            return Vec2(0.5f, 0.5f);
        case ListView::MagneticType::BOTH_END:
            return Vec2(0, 1);
        case ListView::MagneticType::LEFT:
            return Vec2(0, 0.5f);
        case ListView::MagneticType::RIGHT:
            return Vec2(1, 0.5f);
        case ListView::MagneticType::TOP:
            return Vec2(0.5f, 1);
        case ListView::MagneticType::BOTTOM:
            return Vec2(0.5f, 0);
        default:
            return Vec2::ZERO;
    }
}

Vec2 calculateItemPositionWithAnchor(Widget* item, const Vec2& itemAnchorPoint) {
    const Size& size = item->getContentSize();
    return Vec2(item->getLeftBoundary() + size.width * itemAnchorPoint.x,
                item->getBottomBoundary() + size.height * itemAnchorPoint.y);
}

// Halves the index range, keeping the half next to the nearer end, so items must be ordered along
// the scroll direction and the range must hold at least one. For items at 0, 100, 200, 300 and 400
// and a target of 120, the range goes from 0-4 to 0-2 to 1-2, and item 1 wins at distance 20. A
// tie goes to the lower index.
Widget* findClosestItem(const Vec2& targetPosition, const Vector<Widget*>& items, const Vec2& itemAnchorPoint,
                        ssize_t firstIndex, float distanceFromFirst, ssize_t lastIndex, float distanceFromLast) {
    while (lastIndex - firstIndex > 1) {
        const ssize_t midIndex = (firstIndex + lastIndex) / 2;
        const float distanceFromMid = distanceToItem(targetPosition, items.at(midIndex), itemAnchorPoint);
        if (distanceFromFirst <= distanceFromLast) {
            lastIndex = midIndex;
            distanceFromLast = distanceFromMid;
        } else {
            firstIndex = midIndex;
            distanceFromFirst = distanceFromMid;
        }
    }
    if (lastIndex == firstIndex || distanceFromFirst <= distanceFromLast) return items.at(firstIndex);
    return items.at(lastIndex);
}

ListView::ListView() = default;

ListView::~ListView() = default;

ListView* ListView::create() {
    auto* widget = new ListView();
    if (widget->init()) {
        widget->autorelease();
        return widget;
    }
    delete widget;
    return nullptr;
}

Ref* ListView::createInstance() { return ListView::create(); }

bool ListView::init() {
    if (!ScrollView::init()) return false;
    setTouchEnabled(true);
    // Uses _innerContainer without a null check, so it comes after the base init.
    setDirection(Direction::VERTICAL);
    return true;
}

std::string ListView::getDescription() const { return "ListView"; }

// NONE and BOTH keep the inner container's current layout type; a value outside the enum changes
// nothing.
void ListView::setDirection(Direction direction) {
    switch (direction) {
        case Direction::VERTICAL:
            _innerContainer->setLayoutType(Type::VERTICAL);
            break;
        case Direction::HORIZONTAL:
            _innerContainer->setLayoutType(Type::HORIZONTAL);
            break;
        case Direction::NONE:
        case Direction::BOTH:
            break;
        default:
            return;
    }
    ScrollView::setDirection(direction);
}

// ---------------------------------------------------------------------------------------------
// Items

void ListView::pushBackCustomItem(Widget* item) {
    // The item is not in _items yet, so even the first one gets the full gap here; doLayout calls
    // this again and then sets the first item's margin to zero.
    remedyLayoutParameter(item);
    addChild(item);
    requestDoLayout();
}

// Both short forms end in the overload with a name, so an item is appended once whichever form is
// called.
void ListView::addChild(Node* child) { addChild(child, child->getLocalZOrder(), child->getName()); }

void ListView::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child->getName()); }

// A child that is not a Widget is added to the scroll view but does not become an item. No layout
// is requested here; pushBackCustomItem does that.
void ListView::addChild(Node* child, int localZOrder, int tag) {
    ScrollView::addChild(child, localZOrder, tag);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    ScrollView::addChild(child, localZOrder, name);
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        _items.pushBack(widget);
        onItemListChanged();
    }
}

void ListView::removeChild(Node* child, bool cleanup) {
    if (auto* widget = dynamic_cast<Widget*>(child)) {
        // The index is looked up before the item is erased, since it cannot be found afterwards.
        // With item 3 selected, removing item 1 makes the selection 2, removing item 3 makes it
        // -1, and a widget that is not an item leaves it alone.
        if (_curSelectedIndex != -1) {
            const ssize_t index = getIndex(widget);
            if (index == _curSelectedIndex) {
                _curSelectedIndex = -1;
            } else if (index >= 0 && index < _curSelectedIndex) {
                --_curSelectedIndex;
            }
        }
        _items.eraseObject(widget);
        onItemListChanged();
        // The items after it move up and the inner container shrinks on the next pass.
        requestDoLayout();
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    _curSelectedIndex = -1;
    _items.clear();
    onItemListChanged();
    requestDoLayout();
}

void ListView::removeAllItems() { removeAllChildren(); }

Widget* ListView::getItem(ssize_t index) const {
    if (index < 0 || index >= _items.size()) return nullptr;
    return _items.at(index);
}

ssize_t ListView::getIndex(Widget* item) const { return item ? _items.getIndex(item) : -1; }

void ListView::setItemsMargin(float margin) {
    if (_itemsMargin == margin) return;
    _itemsMargin = margin;
    requestDoLayout();
}

// The magnetic type changes how far the list may scroll, so the cached out-of-boundary amount is
// stale. The list also snaps at once instead of waiting for a touch.
void ListView::setMagneticType(MagneticType magneticType) {
    _magneticType = magneticType;
    _outOfBoundaryAmountDirty = true;
    startMagneticScroll();
}

void ListView::onItemListChanged() { _outOfBoundaryAmountDirty = true; }

// ---------------------------------------------------------------------------------------------
// Layout

void ListView::remedyLayoutParameter(Widget* item) {
    // A parameter of another kind (relative, or the plain base) is not one the linear managers read;
    // the item gets a linear one of its own and its other parameters stay as they were.
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(item->getLayoutParameter());
    const bool created = parameter == nullptr;
    if (created) parameter = LinearLayoutParameter::create();
    // Compared with the first item directly: searching the items for the index made every push, and
    // every layout of n items, cost n more.
    const bool first = !_items.empty() && _items.at(0) == item;
    // The gap sits in front of every item but the first, above it in a column and to its left in a
    // row, so n items have n - 1 gaps, as updateInnerContainerSize counts them. In both directions
    // a margin set on the item from outside is overwritten.
    switch (_direction) {
        case Direction::VERTICAL:
            parameter->setMargin(first ? Margin::ZERO : Margin(0, _itemsMargin, 0, 0));
            break;
        case Direction::HORIZONTAL:
            parameter->setGravity(LinearLayoutParameter::LinearGravity::CENTER_VERTICAL);
            parameter->setMargin(first ? Margin::ZERO : Margin(_itemsMargin, 0, 0, 0));
            break;
        default:
            break;
    }
    if (created) item->setLayoutParameter(parameter);
}

// Only marks the work, so a run of pushes costs a single pass in doLayout.
void ListView::requestDoLayout() { _innerContainerDoLayoutDirty = true; }

void ListView::doLayout() {
    if (!_innerContainerDoLayoutDirty) return;
    for (ssize_t i = 0; i < _items.size(); ++i) {
        Widget* item = _items.at(i);
        item->setLocalZOrder(static_cast<int>(i));
        remedyLayoutParameter(item);
    }
    // The size is set before arranging, because a column is laid out downwards from the
    // container's height. The flag is cleared last, so a request raised by these steps does not
    // cause a further pass.
    updateInnerContainerSize();
    _innerContainer->forceDoLayout();
    _innerContainerDoLayoutDirty = false;
}

void ListView::updateInnerContainerSize() {
    const ssize_t count = _items.size();
    // Three items of length 50 with a margin of 10 give 2 * 10 + 150 = 170. An empty list gets 0,
    // where count - 1 would give a negative gap. The other dimension is the view's own.
    const float gaps = count > 0 ? _itemsMargin * static_cast<float>(count - 1) : 0.0f;
    float total = gaps;
    switch (_direction) {
        case Direction::VERTICAL:
            for (Widget* item : _items) total += item->getContentSize().height;
            setInnerContainerSize(Size(_contentSize.width, total));
            break;
        case Direction::HORIZONTAL:
            for (Widget* item : _items) total += item->getContentSize().width;
            setInnerContainerSize(Size(total, _contentSize.height));
            break;
        default:
            break;
    }
}

void ListView::onSizeChanged() {
    ScrollView::onSizeChanged();
    requestDoLayout();
}

// The jumps read the inner container's size, so pending items are laid out first.
void ListView::jumpToBottom() {
    doLayout();
    ScrollView::jumpToBottom();
}

void ListView::jumpToTop() {
    doLayout();
    ScrollView::jumpToTop();
}

void ListView::jumpToLeft() {
    doLayout();
    ScrollView::jumpToLeft();
}

void ListView::jumpToRight() {
    doLayout();
    ScrollView::jumpToRight();
}

void ListView::jumpToTopLeft() {
    doLayout();
    ScrollView::jumpToTopLeft();
}

void ListView::jumpToTopRight() {
    doLayout();
    ScrollView::jumpToTopRight();
}

void ListView::jumpToBottomLeft() {
    doLayout();
    ScrollView::jumpToBottomLeft();
}

void ListView::jumpToBottomRight() {
    doLayout();
    ScrollView::jumpToBottomRight();
}

void ListView::jumpToPercentVertical(float percent) {
    doLayout();
    ScrollView::jumpToPercentVertical(percent);
}

void ListView::jumpToPercentHorizontal(float percent) {
    doLayout();
    ScrollView::jumpToPercentHorizontal(percent);
}

void ListView::jumpToPercentBothDirection(const Vec2& percent) {
    doLayout();
    ScrollView::jumpToPercentBothDirection(percent);
}

// ---------------------------------------------------------------------------------------------
// Finding and showing items

Vec2 ListView::viewPointOf(const Vec2& ratioInView) const {
    return Vec2(_contentSize.width * ratioInView.x, _contentSize.height * ratioInView.y);
}

Widget* ListView::getClosestItemToPosition(const Vec2& targetPosition, const Vec2& itemAnchorPoint) const {
    if (_items.empty()) return nullptr;
    const ssize_t lastIndex = _items.size() - 1;
    const float distanceFromFirst = distanceToItem(targetPosition, _items.at(0), itemAnchorPoint);
    const float distanceFromLast = distanceToItem(targetPosition, _items.at(lastIndex), itemAnchorPoint);
    return findClosestItem(targetPosition, _items, itemAnchorPoint, 0, distanceFromFirst, lastIndex,
                           distanceFromLast);
}

Widget* ListView::getClosestItemToPositionInCurrentView(const Vec2& positionRatioInView,
                                                        const Vec2& itemAnchorPoint) const {
    // With the container at y = -300, a view 200 high and a ratio of 0.5, the target is 300 + 100
    // = 400.
    const Vec2 target = -_innerContainer->getPosition() + viewPointOf(positionRatioInView);
    return getClosestItemToPosition(target, itemAnchorPoint);
}

Widget* ListView::getCenterItemInCurrentView() const {
    return getClosestItemToPositionInCurrentView(Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
}

void ListView::scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint) {
    scrollToItem(itemIndex, positionRatioInView, itemAnchorPoint, kScrollToItemTime);
}

void ListView::scrollToItem(ssize_t itemIndex, const Vec2& positionRatioInView, const Vec2& itemAnchorPoint,
                            float timeInSec) {
    Widget* item = getItem(itemIndex);
    if (!item) return;
    startAutoScrollToDestination(calculateItemDestination(positionRatioInView, item, itemAnchorPoint), timeInSec,
                                 true);
}

// Gives the container position at which the item's point meets the view's point. An item centre at
// y = 500 and a view 200 high with ratio 0.5 give -(500 - 100) = -400; there the item's centre
// shows at 100.
Vec2 ListView::calculateItemDestination(const Vec2& positionRatioInView, Widget* item,
                                        const Vec2& itemAnchorPoint) const {
    return -(calculateItemPositionWithAnchor(item, itemAnchorPoint) - viewPointOf(positionRatioInView));
}

// ---------------------------------------------------------------------------------------------
// Magnetic snapping

void ListView::startMagneticScroll() {
    if (_items.empty() || _magneticType == MagneticType::NONE) return;
    const Vec2 anchor = getAnchorPointByMagneticType(_magneticType);
    const Vec2 point = -_innerContainer->getPosition() + viewPointOf(anchor);
    Widget* item = getClosestItemToPosition(point, anchor);
    scrollToItem(getIndex(item), anchor, anchor);
}

void ListView::handleReleaseLogic(Touch* touch) {
    ScrollView::handleReleaseLogic(touch);
    // Snaps only when the release left the list at rest; an inertia is adjusted in
    // startAttenuatingAutoScroll instead.
    if (!_autoScrolling) startMagneticScroll();
}

// Changes the length of an inertia so that it ends with an item on the magnetic point. Take TOP, a
// container at y = -300 and a view 200 high: the reference is 500, a move of 90 brings 410 to that
// point, and if the item found has its top edge at 400 the move becomes 500 - 400 = 100.
void ListView::startAttenuatingAutoScroll(const Vec2& deltaMove, const Vec2& initialVelocity) {
    Vec2 adjusted = deltaMove;
    if (!_items.empty() && _magneticType != MagneticType::NONE) {
        adjusted = flattenVectorByDirection(deltaMove);
        // An inertia that would end out of bounds is left to the bounce-back.
        if (getHowMuchOutOfBoundary(adjusted) == Vec2::ZERO) {
            MagneticType type = _magneticType;
            // The side follows the movement: a container moving right reveals items at the left
            // and snaps there, one moving up reveals items at the bottom and snaps there.
            if (type == MagneticType::BOTH_END) {
                if (_direction == Direction::HORIZONTAL) {
                    type = adjusted.x > 0 ? MagneticType::LEFT : MagneticType::RIGHT;
                } else if (_direction == Direction::VERTICAL) {
                    type = adjusted.y > 0 ? MagneticType::BOTTOM : MagneticType::TOP;
                }
            }
            const Vec2 anchor = getAnchorPointByMagneticType(type);
            const Vec2 reference = -_innerContainer->getPosition() + viewPointOf(anchor);
            Widget* item = getClosestItemToPosition(reference - adjusted, anchor);
            adjusted = reference - calculateItemPositionWithAnchor(item, anchor);
        }
    }
    ScrollView::startAttenuatingAutoScroll(adjusted, initialVelocity);
}

// Tells how much further each end of the list may travel so that the end item can reach the
// magnetic point. In a view 200 high with end items 50 high, CENTER gives a height of 75 at both
// ends, and TOP gives 150 for the last item only. The list must not be empty, as front() and
// back() are read.
void ListView::magneticBoundaryAdjustments(Size& first, Size& last) const {
    const Size& view = _contentSize;
    const Size& firstSize = _items.front()->getContentSize();
    const Size& lastSize = _items.back()->getContentSize();
    first = Size::ZERO;
    last = Size::ZERO;
    switch (_magneticType) {
        case MagneticType::CENTER:
            first = Size((view.width - firstSize.width) / 2, (view.height - firstSize.height) / 2);
            last = Size((view.width - lastSize.width) / 2, (view.height - lastSize.height) / 2);
            break;
        case MagneticType::LEFT:
        case MagneticType::TOP:
            last = Size(view.width - lastSize.width, view.height - lastSize.height);
            break;
        case MagneticType::RIGHT:
        case MagneticType::BOTTOM:
            first = Size(view.width - firstSize.width, view.height - firstSize.height);
            break;
        default:
            break;
    }
}

Vec2 ListView::getHowMuchOutOfBoundary(const Vec2& addition) {
    if (_items.empty() || _magneticType == MagneticType::NONE || _magneticType == MagneticType::BOTH_END) {
        return ScrollView::getHowMuchOutOfBoundary(addition);
    }
    // The scroll view's computation (and its cache) over bounds widened by the end items' adjustments.
    Size first, last;
    magneticBoundaryAdjustments(first, last);
    // The base method works from the boundary members, so they are moved for the call and put back
    // afterwards; returning in between would leave the list with shifted bounds.
    const float bounds[] = {_leftBoundary, _rightBoundary, _topBoundary, _bottomBoundary};
    _leftBoundary += first.width;
    _rightBoundary -= last.width;
    _topBoundary -= first.height;
    _bottomBoundary += last.height;
    const Vec2 outOfBoundary = ScrollView::getHowMuchOutOfBoundary(addition);
    _leftBoundary = bounds[0];
    _rightBoundary = bounds[1];
    _topBoundary = bounds[2];
    _bottomBoundary = bounds[3];
    return outOfBoundary;
}

// ---------------------------------------------------------------------------------------------
// Item touches

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    ScrollView::interceptTouchEvent(event, sender, touch);
    if (!_touchEnabled || event == TouchEventType::MOVED) return;
    // The sender may be nested deep inside an item, so the walk goes up to the direct child of the
    // inner container. If it finds none, the earlier selection stays.
    for (Widget* widget = sender; widget; widget = dynamic_cast<Widget*>(widget->getParent())) {
        if (widget->getParent() == _innerContainer) {
            _curSelectedIndex = getIndex(widget);
            break;
        }
    }
    if (sender->isHighlighted()) selectedItemEvent(event);
}

void ListView::selectedItemEvent(TouchEventType event) {
    // A callback may drop the last outside reference to this list; the extra one keeps it alive
    // until both callbacks have run.
    retain();
    // The caller has filtered out MOVED, so the END type stands for a finished as well as a
    // cancelled touch.
    const EventType type =
        event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START : EventType::ON_SELECTED_ITEM_END;
    if (_eventCallback) _eventCallback(this, type);
    if (_ccEventCallback) _ccEventCallback(this, static_cast<int>(type));
    release();
}

// ---------------------------------------------------------------------------------------------
// Cloning

Widget* ListView::createCloneInstance() { return ListView::create(); }

void ListView::copySpecialProperties(Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* list = dynamic_cast<ListView*>(model);
    if (!list) return;
    setItemsMargin(list->_itemsMargin);
    _eventCallback = list->_eventCallback;
}

void ListView::copyClonedWidgetChildren(Widget* model) {
    auto* list = dynamic_cast<ListView*>(model);
    if (!list) return;
    // Going through pushBackCustomItem gives each clone a linear parameter, an entry in _items and
    // a pending layout.
    for (Widget* item : list->_items) pushBackCustomItem(item->clone());
}

}  // namespace ui

NS_CC_END
