#pragma once

#include <vector>

#include "base/Event.h"

NS_CC_BEGIN

class Touch;

// One touch report of the GL view: the phase and the fingers it concerns.
class EventTouch : public Event {
public:
    // The GL view tracks at most this many fingers at once.
    static const int MAX_TOUCHES = 15;

    enum class EventCode { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELLED = 3 };

    EventTouch();

    EventCode getEventCode() const { return _eventCode; }
    void setEventCode(EventCode eventCode) { _eventCode = eventCode; }
    // The fingers are owned by the GL view and are not retained here.
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _eventCode = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

NS_CC_END
