#pragma once

#include "base/Event.h"

NS_CC_BEGIN

// One accelerometer sample: the device's acceleration in units of gravity and when it was measured.
class Acceleration : public Ref {
public:
    double x = 0;
    double y = 0;
    double z = 0;
    double timestamp = 0;  // seconds
};

class EventAcceleration : public Event {
public:
    explicit EventAcceleration(const Acceleration& acc);

    // The sample is copied field by field: Ref itself cannot be copied.
    const Acceleration& getAcceleration() const { return _acc; }
    Acceleration* getAccelerationPtr() { return &_acc; }

private:
    Acceleration _acc;
};

NS_CC_END
