#pragma once

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Easing curves from [0, 1] onto values that start at 0 and end at 1 (overshooting in between for
// the back and elastic curves), in single precision.
namespace tweenfunc {

float sineEaseIn(float time);
float sineEaseOut(float time);
float quintEaseOut(float time);
// Ends at 0.999, not 1.
float expoEaseIn(float time);
float expoEaseOut(float time);
float elasticEaseIn(float time, float period);
float elasticEaseOut(float time, float period);
float backEaseIn(float time);
float backEaseOut(float time);
float bounceEaseIn(float time);
float bounceEaseOut(float time);
float easeOut(float time, float rate);

}  // namespace tweenfunc

NS_CC_END
