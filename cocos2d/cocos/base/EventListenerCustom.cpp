/*
 * Wraps a callback taking EventCustom in the generic one of the base class and files the listener
 * under the event name given to create.
 */
#include "base/EventListenerCustom.h"

#include <new>

#include "base/EventCustom.h"

NS_CC_BEGIN

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom();
    if (listener && listener->init(eventName, callback)) {
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerCustom::init(const ListenerID& listenerId,
                               const std::function<void(EventCustom*)>& callback) {
    _onCustomEvent = callback;
    // The wrapper captures this listener's address, so it is valid only for this object and as
    // long as it lives.
    auto listener = [this](Event* event) {
        if (_onCustomEvent) _onCustomEvent(static_cast<EventCustom*>(event));
    };
    return EventListener::init(Type::CUSTOM, listenerId, listener);
}

bool EventListenerCustom::checkAvailable() {
    // After init the base test passes even for an empty callback, since the wrapper itself is
    // non-empty; the second test catches that case.
    return EventListener::checkAvailable() && _onCustomEvent;
}

EventListenerCustom* EventListenerCustom::clone() {
    return create(_listenerID, _onCustomEvent);
}

NS_CC_END
