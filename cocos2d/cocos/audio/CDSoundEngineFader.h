/*
 * Fades the sound engine as a whole. It writes the same master gain as
 * SimpleAudioEngineImpl::setEffectsVolume, so a finished fade leaves the effects volume at its end
 * value.
 */
#pragma once

#include "audio/CDPropertyModifier.h"
#include "platform/CDSoundEngine.h"

namespace CocosDenshion {

// Moves the masterGain of a CDSoundEngine; stopping it means stopAllSounds.
class CDSoundEngineFader : public CDPropertyModifier {
protected:
    // The base class's create calls the protected constructor.
    friend class CDPropertyModifier;
    CDSoundEngineFader() = default;

    void _setTargetProperty(float value) override {
        static_cast<CDSoundEngine*>(target_)->setMasterGain(value);
    }
    float _getTargetProperty() override { return static_cast<CDSoundEngine*>(target_)->masterGain(); }
    void _stopTarget() override { static_cast<CDSoundEngine*>(target_)->stopAllSounds(); }
    bool _allowableType(cocos2d::Ref* target) const override {
        return dynamic_cast<CDSoundEngine*>(target) != nullptr;
    }
};

}  // namespace CocosDenshion
