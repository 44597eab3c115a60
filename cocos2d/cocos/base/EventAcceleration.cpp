/*
 * Builds an acceleration event that holds its own copy of a sample's readings.
 */
#include "base/EventAcceleration.h"

NS_CC_BEGIN

EventAcceleration::EventAcceleration(const Acceleration& acc) : Event(Type::ACCELERATION) {
    _acc.x = acc.x;
    _acc.y = acc.y;
    _acc.z = acc.z;
    _acc.timestamp = acc.timestamp;
}

NS_CC_END
