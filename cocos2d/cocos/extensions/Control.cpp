/*
 * Gives touch controls their common base: flags, a state and per-event lists of target/action
 * pairs. init hooks the node up to the event dispatcher, whose touches arrive at the virtual
 * onTouch methods; a subclass can react there, change state and call sendActionsForControlEvents,
 * which runs the registered actions. The flag setters end in the virtual needsLayout, where a
 * subclass can refresh its looks.
 */
#include "extensions/Control.h"

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "extensions/Invocation.h"

NS_CC_BEGIN

namespace extension {

namespace {

bool hasBit(Control::EventType events, int bit) { return (static_cast<int>(events) & (1 << bit)) != 0; }

}  // namespace

Control::~Control() { _dispatchTable.clear(); }

bool Control::init() {
    if (!Layer::init()) return false;
    _state = State::NORMAL;
    // These setters are virtual and already reach a subclass's overrides, which must cope with
    // being called before the subclass has finished its own set-up.
    setEnabled(true);
    setSelected(false);
    setHighlighted(false);

    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Captures this without retaining it. The call is virtual, so overriding onTouchBegan is
    // enough; returning true there claims the touch, and swallowing then keeps it from listeners
    // further down.
    listener->onTouchBegan = [this](Touch* touch, Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](Touch* touch, Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](Touch* touch, Event* event) { onTouchEnded(touch, event); };
    listener->onTouchCancelled = [this](Touch* touch, Event* event) { onTouchCancelled(touch, event); };
    _director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return true;
}

// --- State ---

void Control::setEnabled(bool enabled) {
    _enabled = enabled;
    _state = enabled ? State::NORMAL : State::DISABLED;
    needsLayout();
}

bool Control::isEnabled() const { return _enabled; }

void Control::setSelected(bool selected) {
    _selected = selected;
    needsLayout();
}

bool Control::isSelected() const { return _selected; }

void Control::setHighlighted(bool highlighted) {
    _highlighted = highlighted;
    needsLayout();
}

bool Control::isHighlighted() const { return _highlighted; }

void Control::needsLayout() {}

Control::State Control::getState() const { return _state; }

void Control::setOpacityModifyRGB(bool opacityModifyRGB) {
    _isOpacityModifyRGB = opacityModifyRGB;
    for (Node* child : _children) child->setOpacityModifyRGB(opacityModifyRGB);
}

bool Control::isOpacityModifyRGB() const { return _isOpacityModifyRGB; }

// --- Touches: a bare control takes none ---

bool Control::onTouchBegan(Touch*, Event*) { return false; }
void Control::onTouchMoved(Touch*, Event*) {}
void Control::onTouchEnded(Touch*, Event*) {}
void Control::onTouchCancelled(Touch*, Event*) {}

Vec2 Control::getTouchLocation(Touch* touch) { return convertToNodeSpace(touch->getLocation()); }

// getBoundingBox is in the parent's coordinates, so the touch is converted to those and not to the
// control's own; without a parent the world location is used as it is.
bool Control::isTouchInside(Touch* touch) {
    Vec2 location = touch->getLocation();
    if (_parent != nullptr) location = _parent->convertToNodeSpace(location);
    return getBoundingBox().containsPoint(location);
}

bool Control::hasVisibleParents() const {
    for (const Node* parent = getParent(); parent != nullptr; parent = parent->getParent()) {
        if (!parent->isVisible()) return false;
    }
    return true;
}

// --- Registrations ---

Vector<Invocation*>& Control::dispatchListForControlEvent(int eventBit) { return _dispatchTable[eventBit]; }

void Control::addTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents) {
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        if (!hasBit(controlEvents, bit)) continue;
        // One invocation per event bit: TOUCH_DOWN | TOUCH_CANCEL is 0x81 and adds one to list 0
        // and one to list 7, each carrying its single event. Duplicates are not checked, so a pair
        // added twice is listed twice.
        dispatchListForControlEvent(bit).pushBack(Invocation::create(target, action, static_cast<EventType>(1 << bit)));
    }
}

void Control::removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents) {
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        if (hasBit(controlEvents, bit)) removeTargetWithActionForControlEvent(target, action, bit);
    }
}

// A null target or action matches anything; with both null the event's whole list goes.
void Control::removeTargetWithActionForControlEvent(Ref* target, Handler action, int eventBit) {
    Vector<Invocation*>& list = dispatchListForControlEvent(eventBit);
    if (target == nullptr && action == nullptr) {
        list.clear();
        return;
    }
    for (auto it = list.begin(); it != list.end();) {
        bool targetMatches = target == nullptr || (*it)->getTarget() == target;
        bool actionMatches = action == nullptr || (*it)->getAction() == action;
        if (targetMatches && actionMatches) {
            it = list.erase(it);
        } else {
            ++it;
        }
    }
}

// Each event's list is walked over a retained copy, so an action may add or remove registrations
// (its own included) without breaking the walk; a registration removed during the send is not called.
void Control::sendActionsForControlEvents(EventType controlEvents) {
    // An action may drop the last outside reference to the control, so it is kept alive until the
    // loops are done.
    retain();
    for (int bit = 0; bit < kEventBitCount; ++bit) {
        if (!hasBit(controlEvents, bit)) continue;
        // Taken afresh for each bit: a registration added by an action waits for the next send of
        // the same event, but can still run for a later bit of this one.
        const Vector<Invocation*> snapshot = dispatchListForControlEvent(bit);
        for (Invocation* invocation : snapshot) {
            if (dispatchListForControlEvent(bit).contains(invocation)) invocation->invoke(this);
        }
    }
    release();
}

}  // namespace extension

NS_CC_END
