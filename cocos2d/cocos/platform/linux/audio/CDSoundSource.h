#pragma once

#include "audio/CDAudioInterruptProtocol.h"

namespace CocosDenshion {

class CDSoundEngine;

// One OpenAL source reserved for one caller (CDSoundEngine::soundSourceForSound); the engine's rotation
// leaves it alone until this object is released. Every operation records the OpenAL error in lastError.
class CDSoundSource : public CDAudioInterruptProtocol {
public:
    CDSoundSource(unsigned int sourceId, int sourceIndex, CDSoundEngine* engine);
    ~CDSoundSource() override;

    float pitch();
    void setPitch(float pitchValue);
    float gain();
    // While muted the value is kept for unmuting.
    void setGain(float gainValue);
    float pan();
    void setPan(float panValue);
    bool looping();
    void setLooping(bool loopingValue);
    bool isPlaying();
    int soundId() const { return _soundId; }
    // Attaches another sound's buffer, stopping the source first if it plays.
    bool setSoundId(int soundId);
    float durationInSeconds() const;
    int lastError() const { return lastError_; }

    // Refused while disabled.
    bool play();
    bool stop();
    bool pause();
    bool rewind();

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

private:
    bool _recordError();

    int lastError_ = 0;
    unsigned int _sourceId;
    int _sourceIndex;
    CDSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool enabled_ = true;
    bool mute_ = false;
};

}  // namespace CocosDenshion
