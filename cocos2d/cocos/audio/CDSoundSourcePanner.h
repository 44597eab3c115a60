/*
 * Shifts a single sound source between the stereo sides as the base class's modify is called. The
 * sound plays on at the end value unless stopTargetWhenComplete was set.
 */
#pragma once

#include "audio/CDPropertyModifier.h"
#include "platform/CDSoundSource.h"

namespace CocosDenshion {

// Moves the pan of a CDSoundSource; stopping it means stop.
class CDSoundSourcePanner : public CDPropertyModifier {
protected:
    // Needed by create, which constructs the object in the base class.
    friend class CDPropertyModifier;
    CDSoundSourcePanner() = default;

    void _setTargetProperty(float value) override { static_cast<CDSoundSource*>(target_)->setPan(value); }
    float _getTargetProperty() override { return static_cast<CDSoundSource*>(target_)->pan(); }
    void _stopTarget() override { static_cast<CDSoundSource*>(target_)->stop(); }
    bool _allowableType(cocos2d::Ref* target) const override {
        return dynamic_cast<CDSoundSource*>(target) != nullptr;
    }
};

}  // namespace CocosDenshion
