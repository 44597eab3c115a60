#pragma once

#include <map>

#include "2d/Layer.h"
#include "base/Vector.h"

NS_CC_BEGIN

namespace extension {

class Invocation;

// A touch control: a layer with a swallowing one-by-one touch listener, a small state and, per
// control event, an ordered list of target/action pairs called when the event happens. Targets are
// not retained: a target removes its registrations before it goes away.
class Control : public Layer {
public:
    // One bit per event; a set of events is their bitwise or.
    enum class EventType {
        TOUCH_DOWN = 1 << 0,
        DRAG_INSIDE = 1 << 1,
        DRAG_OUTSIDE = 1 << 2,
        DRAG_ENTER = 1 << 3,
        DRAG_EXIT = 1 << 4,
        TOUCH_UP_INSIDE = 1 << 5,
        TOUCH_UP_OUTSIDE = 1 << 6,
        TOUCH_CANCEL = 1 << 7,
        VALUE_CHANGED = 1 << 8,  // registrable and sendable; no control here sends it
    };

    // Also the key of the per-state tables of buttons.
    enum class State { NORMAL = 1, HIGH_LIGHTED = 2, DISABLED = 4, SELECTED = 8 };

    using Handler = void (Ref::*)(Ref*, EventType);

    // The number of event bits that registration and sending look at.
    static constexpr int kEventBitCount = 9;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void setSelected(bool selected);
    virtual bool isSelected() const;
    virtual void setHighlighted(bool highlighted);
    virtual bool isHighlighted() const;
    virtual void needsLayout();
    virtual void sendActionsForControlEvents(EventType controlEvents);
    virtual void addTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents);
    virtual void removeTargetWithActionForControlEvents(Ref* target, Handler action, EventType controlEvents);
    virtual Vec2 getTouchLocation(Touch* touch);
    virtual bool isTouchInside(Touch* touch);
    virtual State getState() const;

    void setOpacityModifyRGB(bool opacityModifyRGB) override;
    bool isOpacityModifyRGB() const override;
    bool init() override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // False when any ancestor up to the root is hidden.
    bool hasVisibleParents() const;

protected:
    Control() = default;
    ~Control() override;

    void removeTargetWithActionForControlEvent(Ref* target, Handler action, int eventBit);
    Vector<Invocation*>& dispatchListForControlEvent(int eventBit);

    bool _enabled = false;
    bool _selected = false;
    bool _highlighted = false;
    std::map<int, Vector<Invocation*>> _dispatchTable;
    bool _isOpacityModifyRGB = false;
    State _state = State::NORMAL;
};

constexpr Control::EventType operator|(Control::EventType a, Control::EventType b) {
    return static_cast<Control::EventType>(static_cast<int>(a) | static_cast<int>(b));
}

}  // namespace extension

NS_CC_END

#define cccontrol_selector(_SELECTOR) static_cast<cocos2d::extension::Control::Handler>(&_SELECTOR)

// Users of a control's dispatch table need the whole registration type.
#include "extensions/Invocation.h"
