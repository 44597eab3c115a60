/*
 * Computes easing curves as stateless functions of normalised time. Where a formula misses an end
 * value, some curves pin that end with an exact comparison, and the bounce pair shares one helper.
 * Time is not clamped, so callers keep it within 0 to 1.
 */
#include "2d/TweenFunction.h"

#include <cmath>

NS_CC_BEGIN

namespace tweenfunc {

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = kPi * 2.0f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolic arcs. The thresholds compare in double precision, the offsets are floats.
float bounceTime(float time) {
    // Each arc ends at 1 where the next begins; the later ones dip to 0.75, 0.9375 and 0.984375.
    if (time < 1 / 2.75) return 7.5625f * time * time;
    if (time < 2 / 2.75) {
        time -= 1.5f / 2.75f;
        return 7.5625f * time * time + 0.75f;
    }
    if (time < 2.5 / 2.75) {
        time -= 2.25f / 2.75f;
        return 7.5625f * time * time + 0.9375f;
    }
    time -= 2.625f / 2.75f;
    return 7.5625f * time * time + 0.984375f;
}

}  // namespace

float sineEaseIn(float time) {
    return 1.0f - std::cos(time * kHalfPi);
}

float sineEaseOut(float time) {
    return std::sin(time * kHalfPi);
}

float quintEaseOut(float time) {
    time -= 1.0f;
    return time * time * time * time * time + 1.0f;
}

float expoEaseIn(float time) {
    return time == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (time - 1.0f)) - 0.001f;
}

float expoEaseOut(float time) {
    // The formula alone would end at 1 - 1/1024, so time 1 is pinned.
    return time == 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * time);
}

float elasticEaseIn(float time, float period) {
    if (time == 0.0f || time == 1.0f) return time;
    float s = period / 4.0f;
    float u = time - 1.0f;
    // The quarter-period shift makes the sine -1 at time 1, so the curve meets 1 there. The period
    // must not be 0.
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period);
}

float elasticEaseOut(float time, float period) {
    if (time == 0.0f || time == 1.0f) return time;
    float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * time) * std::sin((time - s) * kTwoPi / period) + 1.0f;
}

float backEaseIn(float time) {
    // Dips below 0 first: time 0.5 gives about -0.088.
    return time * time * ((kBackOvershoot + 1.0f) * time - kBackOvershoot);
}

float backEaseOut(float time) {
    float u = time - 1.0f;
    return u * u * ((kBackOvershoot + 1.0f) * u + kBackOvershoot) + 1.0f;
}

float bounceEaseIn(float time) {
    // The ease-out curve turned around in both time and value.
    return 1.0f - bounceTime(1.0f - time);
}

float bounceEaseOut(float time) {
    return bounceTime(time);
}

float easeOut(float time, float rate) {
    // Rate 2 turns 0.25 into 0.5; the rate must not be 0.
    return std::pow(time, 1.0f / rate);
}

}  // namespace tweenfunc

NS_CC_END
