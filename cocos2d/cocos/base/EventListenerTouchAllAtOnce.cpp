/*
 * Creates, checks and clones listeners that take touches as a group. The four phase callbacks are
 * public and start empty, to be assigned between create and registration.
 */
#include "base/EventListenerTouchAllAtOnce.h"

#include <new>

NS_CC_BEGIN

const std::string EventListenerTouchAllAtOnce::LISTENER_ID = "__cc_touch_all_at_once";

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchAllAtOnce::init() {
    // No generic callback is set, so the inherited checkAvailable would refuse this listener; the
    // override below looks at the touch callbacks instead.
    return EventListener::init(Type::TOUCH_ALL_AT_ONCE, LISTENER_ID, nullptr);
}

bool EventListenerTouchAllAtOnce::checkAvailable() {
    // One phase is enough: a listener with only onTouchesEnded is available.
    return onTouchesBegan || onTouchesMoved || onTouchesEnded || onTouchesCancelled;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::clone() {
    auto* listener = new (std::nothrow) EventListenerTouchAllAtOnce();
    if (!listener || !listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->onTouchesBegan = onTouchesBegan;
    listener->onTouchesMoved = onTouchesMoved;
    listener->onTouchesEnded = onTouchesEnded;
    listener->onTouchesCancelled = onTouchesCancelled;
    listener->autorelease();
    return listener;
}

NS_CC_END
