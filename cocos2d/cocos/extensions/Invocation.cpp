/*
 * Builds autoreleased records of a target, an action and an event, and calls the action through a
 * member function pointer when asked.
 */
#include "extensions/Invocation.h"

NS_CC_BEGIN

namespace extension {

Invocation* Invocation::create(Ref* target, Control::Handler action, Control::EventType controlEvent) {
    auto* invocation = new Invocation(target, action, controlEvent);
    // The pool takes over the reference made by new, so a caller that keeps the record must retain
    // it.
    invocation->autorelease();
    return invocation;
}

Invocation::Invocation(Ref* target, Control::Handler action, Control::EventType controlEvent)
    : _action(action), _target(target), _controlEvent(controlEvent) {}

void Invocation::invoke(Ref* sender) {
    // Calling through a null object or null member pointer is undefined, hence both tests.
    if (_target == nullptr || _action == nullptr) return;
    (_target->*_action)(sender, _controlEvent);
}

}  // namespace extension

NS_CC_END
