/*
 * Fades a music channel: modify in the base class works out each value and hands it to these
 * overrides. Their casts rely on init having checked the target with _allowableType.
 */
#pragma once

#include "audio/CDLongAudioSource.h"
#include "audio/CDPropertyModifier.h"

namespace CocosDenshion {

// Moves the volume of a CDLongAudioSource; stopping it means pause.
class CDLongAudioSourceFader : public CDPropertyModifier {
protected:
    friend class CDPropertyModifier;
    CDLongAudioSourceFader() = default;

    void _setTargetProperty(float value) override {
        static_cast<CDLongAudioSource*>(target_)->setVolume(value);
    }
    float _getTargetProperty() override { return static_cast<CDLongAudioSource*>(target_)->volume(); }
    // A pause leaves stopped_ alone, so the channel can be resumed after the fade.
    void _stopTarget() override { static_cast<CDLongAudioSource*>(target_)->pause(); }
    bool _allowableType(cocos2d::Ref* target) const override {
        return dynamic_cast<CDLongAudioSource*>(target) != nullptr;
    }
};

}  // namespace CocosDenshion
