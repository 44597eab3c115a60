/*
 * Creates, checks and clones listeners that follow fingers singly. The callbacks are assigned
 * after create, and onTouchBegan must be among them before registration.
 */
#include "base/EventListenerTouchOneByOne.h"

#include <new>

NS_CC_BEGIN

const std::string EventListenerTouchOneByOne::LISTENER_ID = "__cc_touch_one_by_one";

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener && listener->init()) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerTouchOneByOne::init() {
    return EventListener::init(Type::TOUCH_ONE_BY_ONE, LISTENER_ID, nullptr);
}

// The dispatcher calls the touch callbacks directly; the generic event callback stays empty.
bool EventListenerTouchOneByOne::checkAvailable() {
    // The other three callbacks cannot stand in for it: a touch is followed only once onTouchBegan
    // has returned true, so with onTouchMoved alone nothing would be heard.
    return static_cast<bool>(onTouchBegan);
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (!listener || !listener->init()) {
        delete listener;
        return nullptr;
    }
    listener->onTouchBegan = onTouchBegan;
    listener->onTouchMoved = onTouchMoved;
    listener->onTouchEnded = onTouchEnded;
    listener->onTouchCancelled = onTouchCancelled;
    // The clone also takes over the fingers being followed at this moment; the pointers are copied
    // without retaining the touches.
    listener->_claimedTouches = _claimedTouches;
    listener->_needSwallow = _needSwallow;
    listener->autorelease();
    return listener;
}

NS_CC_END
