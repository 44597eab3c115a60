/*
 * Drives a property of a retained target: the caller passes the progress to modify, which gets the
 * value from the interpolator and hands it to the subclass. init must have succeeded before any
 * other call, since the interpolator is created there.
 */
#include "audio/CDPropertyModifier.h"

#include "platform/PlatformMacros.h"

namespace CocosDenshion {

CDPropertyModifier::~CDPropertyModifier() {
    // Both are still null when init refused the target.
    CC_SAFE_RELEASE(target_);
    CC_SAFE_RELEASE(interpolator_);
}

bool CDPropertyModifier::init(cocos2d::Ref* target, int interpolationType, float startVal, float endVal) {
    if (!target || !_allowableType(target)) return false;
    target->retain();
    target_ = target;
    startValue_ = startVal;
    endValue_ = endVal;
    interpolator_ = new CDFloatInterpolator(interpolationType, startVal, endVal);
    return true;
}

void CDPropertyModifier::modify(float t) {
    if (t < 1.0f) {
        _setTargetProperty(interpolator_->interpolate(t));
        return;
    }
    _setTargetProperty(endValue_);
    if (stopTargetWhenComplete_) _stopTarget();
}

void CDPropertyModifier::setStartValue(float value) {
    // Kept twice: the getter reads this copy, the curve reads the interpolator's.
    startValue_ = value;
    interpolator_->setStart(value);
}

void CDPropertyModifier::setEndValue(float value) {
    endValue_ = value;
    interpolator_->setEnd(value);
}

}  // namespace CocosDenshion
