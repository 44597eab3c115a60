#pragma once

#include "audio/CDAudioInterruptProtocol.h"
#include "base/Vector.h"

namespace CocosDenshion {

// Passes mute and enable changes on to every member; a new member takes the group's current values.
class CDAudioInterruptTargetGroup : public CDAudioInterruptProtocol {
public:
    CDAudioInterruptTargetGroup();

    void addAudioInterruptTarget(CDAudioInterruptProtocol* target);
    // Removes that very object.
    void removeAudioInterruptTarget(CDAudioInterruptProtocol* target);

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    bool mute_ = false;
    bool enabled_ = true;
    cocos2d::Vector<CDAudioInterruptProtocol*> children_;
};

}  // namespace CocosDenshion
