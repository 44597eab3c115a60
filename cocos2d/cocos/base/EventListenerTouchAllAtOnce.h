#pragma once

#include <functional>
#include <vector>

#include "base/EventListener.h"

NS_CC_BEGIN

class Touch;

// Hears every touch report whole: all the fingers of the report that no one-by-one listener swallowed.
class EventListenerTouchAllAtOnce : public EventListener {
public:
    static const std::string LISTENER_ID;

    using TouchesCallback = std::function<void(const std::vector<Touch*>&, Event*)>;

    static EventListenerTouchAllAtOnce* create();

    ~EventListenerTouchAllAtOnce() override = default;

    EventListenerTouchAllAtOnce* clone() override;
    bool checkAvailable() override;

    TouchesCallback onTouchesBegan;
    TouchesCallback onTouchesMoved;
    TouchesCallback onTouchesEnded;
    TouchesCallback onTouchesCancelled;

protected:
    EventListenerTouchAllAtOnce() = default;
    bool init();
};

NS_CC_END
