#pragma once

#include "audio/CDFloatInterpolator.h"

namespace CocosDenshion {

// Moves one audio property of its target from a start to an end value as the caller drives the
// progress from 0 to 1. The subclasses name the property; this base class changes nothing.
class CDPropertyModifier : public cocos2d::Ref {
public:
    // Retains the target; null when the target is not of the class the modifier works on.
    template <typename Modifier>
    static Modifier* create(cocos2d::Ref* target, int interpolationType, float startVal, float endVal) {
        auto* modifier = new Modifier();
        if (!modifier->init(target, interpolationType, startVal, endVal)) {
            modifier->release();
            return nullptr;
        }
        modifier->autorelease();
        return modifier;
    }

    ~CDPropertyModifier() override;

    bool init(cocos2d::Ref* target, int interpolationType, float startVal, float endVal);
    void modify(float t);

    float startValue() const { return startValue_; }
    void setStartValue(float value);
    float endValue() const { return endValue_; }
    void setEndValue(float value);
    int interpolationType() const { return interpolator_->interpolationType(); }
    void setInterpolationType(int type) { interpolator_->setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return stopTargetWhenComplete_; }
    void setStopTargetWhenComplete(bool value) { stopTargetWhenComplete_ = value; }

protected:
    CDPropertyModifier() = default;

    virtual void _setTargetProperty(float) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}
    virtual bool _allowableType(cocos2d::Ref*) const { return true; }

    CDFloatInterpolator* interpolator_ = nullptr;
    float startValue_ = 0.0f;
    float endValue_ = 0.0f;
    cocos2d::Ref* target_ = nullptr;
    bool stopTargetWhenComplete_ = false;
};

}  // namespace CocosDenshion
