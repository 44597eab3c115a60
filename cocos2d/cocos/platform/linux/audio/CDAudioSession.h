#pragma once

#include <string>

namespace CocosDenshion {

enum tCDAudioSessionCategory {
    kAudioSessionCategory_AmbientSound = 0,
    kAudioSessionCategory_SoloAmbientSound = 1,
    kAudioSessionCategory_MediaPlayback = 2,
    kAudioSessionCategory_PlayAndRecord = 3,
};

// Stand-in for a phone's audio session. Linux mixes every program's sound and has no session to
// configure, so the default answers succeed and report no other audio; a test installs its own.
class CDAudioSession {
public:
    static CDAudioSession* getInstance();
    // Replaces the shared session (not owned); null restores the default.
    static void setInstance(CDAudioSession* session);

    virtual ~CDAudioSession() = default;
    virtual bool setCategory(unsigned int /*category*/) { return true; }
    virtual bool setActive(bool /*active*/) { return true; }
    virtual bool isOtherAudioPlaying() const { return false; }
    // Empty when there is no output route.
    virtual std::string currentRoute() const { return "Default"; }
};

}  // namespace CocosDenshion
