/*
 * Adapts a typed acceleration callback to the generic event callback kept by the base class.
 * Cloning goes through create again, so the copy gets its own wrapper.
 */
#include "base/EventListenerAcceleration.h"

#include <new>

NS_CC_BEGIN

const std::string EventListenerAcceleration::LISTENER_ID = "__cc_acceleration";

EventListenerAcceleration* EventListenerAcceleration::create(
    const std::function<void(Acceleration*, Event*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerAcceleration();
    if (listener && listener->init(callback)) {
        // The creation reference is handed to the autorelease pool, so whoever wants to keep the
        // listener must retain or register it.
        listener->autorelease();
        return listener;
    }
    delete listener;
    return nullptr;
}

bool EventListenerAcceleration::init(const std::function<void(Acceleration*, Event*)>& callback) {
    onAccelerationEvent = callback;
    auto listener = [this](Event* event) {
        auto* accelerationEvent = static_cast<EventAcceleration*>(event);
        // An empty callback can get this far, because checkAvailable accepts every listener of
        // this kind.
        if (onAccelerationEvent) onAccelerationEvent(accelerationEvent->getAccelerationPtr(), event);
    };
    return EventListener::init(Type::ACCELERATION, LISTENER_ID, listener);
}

EventListenerAcceleration* EventListenerAcceleration::clone() {
    return create(onAccelerationEvent);
}

NS_CC_END
