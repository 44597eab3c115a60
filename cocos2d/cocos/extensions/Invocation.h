#pragma once

#include "extensions/Control.h"

NS_CC_BEGIN

namespace extension {

// One registration of a control: the action called on the target for one event bit. The target is
// not retained.
class Invocation : public Ref {
public:
    static Invocation* create(Ref* target, Control::Handler action, Control::EventType controlEvent);

    // Calls the action on the target with the sender and this registration's event; nothing when
    // either is missing.
    void invoke(Ref* sender);

    Control::Handler getAction() const { return _action; }
    Ref* getTarget() const { return _target; }
    Control::EventType getControlEvent() const { return _controlEvent; }

private:
    Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent);

    Control::Handler _action;
    Ref* _target;
    Control::EventType _controlEvent;
};

}  // namespace extension

NS_CC_END
