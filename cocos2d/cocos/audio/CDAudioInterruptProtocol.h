#pragma once

#include "base/Ref.h"

namespace CocosDenshion {

// Every audio object that can be muted and disabled as a whole: the sound engine, its sources, the long
// sound channels, the audio manager and interrupt groups.
class CDAudioInterruptProtocol : public cocos2d::Ref {
public:
    virtual bool mute() const = 0;
    virtual void setMute(bool muteValue) = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool enabledValue) = 0;
};

}  // namespace CocosDenshion
