/*
 * Computes values along a linear, S-shaped or exponential curve; from t = 1 on, the result is
 * exactly the end value, whatever the curve.
 */
#include "audio/CDFloatInterpolator.h"

#include <cmath>

namespace CocosDenshion {

CDFloatInterpolator::CDFloatInterpolator(int type, float startVal, float endVal)
    : start_(startVal), end_(endVal), interpolationType_(type) {}

float CDFloatInterpolator::interpolate(float t) {
    if (t >= 1.0f) return end_;
    const float delta = end_ - start_;
    switch (interpolationType_) {
        case kIT_Linear:
            lastValue_ = start_ + delta * t;
            break;
        case kIT_SCurve:
            lastValue_ = start_ + delta * (t * t * (3.0f - 2.0f * t));
            break;
        case kIT_Exponential:
            // Rising from 0 to 1, t = 0.5 gives 2^-5 - 0.001 = 0.03025. At t = 0 the formula would
            // fall just below the start, hence the separate case. Falling from 1 to 0, t = 0.5
            // gives 0.03125.
            if (end_ > start_) {
                lastValue_ =
                    t == 0.0f ? start_ : start_ + delta * (std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f);
            } else {
                lastValue_ = start_ + delta * (1.0f - std::pow(2.0f, -10.0f * t));
            }
            break;
        default:
            return 0.0f;
    }
    return lastValue_;
}

}  // namespace CocosDenshion
