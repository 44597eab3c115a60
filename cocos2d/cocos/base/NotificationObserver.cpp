/*
 * Delivers one notification through a member-function pointer, and does nothing once the target
 * has been forgotten.
 */
#include "base/NotificationObserver.h"

NS_CC_BEGIN

NotificationObserver::NotificationObserver(Ref* target, SEL_CallFuncO selector, const std::string& name,
                                           Ref* sender)
    : _target(target), _selector(selector), _name(name), _sender(sender) {}

void NotificationObserver::performSelector(Ref* sender) {
    if (!_target) return;
    (_target->*_selector)(sender ? sender : _sender);
}

NS_CC_END
