/*
 * Declares the listener for acceleration events; its instances share one listener id.
 */
#pragma once

#include <functional>

#include "base/EventAcceleration.h"
#include "base/EventListener.h"

NS_CC_BEGIN

class EventListenerAcceleration : public EventListener {
public:
    static const std::string LISTENER_ID;

    static EventListenerAcceleration* create(const std::function<void(Acceleration*, Event*)>& callback);

    EventListenerAcceleration* clone() override;
    /* True even with an empty callback: such a listener can be registered and its wrapper then
       does nothing. */
    bool checkAvailable() override { return true; }

protected:
    EventListenerAcceleration() = default;
    bool init(const std::function<void(Acceleration*, Event*)>& callback);

    std::function<void(Acceleration*, Event*)> onAccelerationEvent;
};

NS_CC_END
