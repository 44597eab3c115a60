/*
 * Fades a single sound source, leaving the engine's master gain alone. The base class calls these
 * overrides from modify, after init has checked the target's class.
 */
#pragma once

#include "audio/CDPropertyModifier.h"
#include "platform/CDSoundSource.h"

namespace CocosDenshion {

// Moves the gain of a CDSoundSource; stopping it means stop.
class CDSoundSourceFader : public CDPropertyModifier {
protected:
    // Lets create in the base class reach the protected constructor.
    friend class CDPropertyModifier;
    CDSoundSourceFader() = default;

    void _setTargetProperty(float value) override { static_cast<CDSoundSource*>(target_)->setGain(value); }
    float _getTargetProperty() override { return static_cast<CDSoundSource*>(target_)->gain(); }
    void _stopTarget() override { static_cast<CDSoundSource*>(target_)->stop(); }
    bool _allowableType(cocos2d::Ref* target) const override {
        return dynamic_cast<CDSoundSource*>(target) != nullptr;
    }
};

}  // namespace CocosDenshion
