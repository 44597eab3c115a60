/*
 * Starts a touch event with room reserved for MAX_TOUCHES fingers.
 */
#include "base/EventTouch.h"

NS_CC_BEGIN

EventTouch::EventTouch() : Event(Type::TOUCH) {
    _touches.reserve(MAX_TOUCHES);
}

NS_CC_END
