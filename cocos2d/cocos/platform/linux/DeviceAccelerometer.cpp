// Device's accelerometer on Linux: the machines this runs on have none. Turning it on or setting its
// interval reaches no hardware, and no acceleration event is ever produced.
#include "platform/Device.h"

NS_CC_BEGIN

void Device::setAccelerometerEnabled(bool isEnabled) {
    CC_UNUSED_PARAM(isEnabled);
}

void Device::setAccelerometerInterval(float interval) {
    CC_UNUSED_PARAM(interval);
}

NS_CC_END
