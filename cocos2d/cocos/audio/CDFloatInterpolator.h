#pragma once

#include "base/Ref.h"

namespace CocosDenshion {

enum tCDInterpolationType { kIT_Linear = 0, kIT_SCurve = 1, kIT_Exponential = 2 };

// Maps a progress value t in 0..1 to a value between start and end along a curve.
class CDFloatInterpolator : public cocos2d::Ref {
public:
    CDFloatInterpolator(int type, float startVal, float endVal);

    float interpolate(float t);

    float start() const { return start_; }
    void setStart(float value) { start_ = value; }
    float end() const { return end_; }
    void setEnd(float value) { end_ = value; }
    int interpolationType() const { return interpolationType_; }
    void setInterpolationType(int type) { interpolationType_ = type; }

private:
    float start_;
    float end_;
    float lastValue_ = 0.0f;
    int interpolationType_;
};

}  // namespace CocosDenshion
