#pragma once

#include <cstdint>
#include <string>

#include "audio/CDAudioInterruptProtocol.h"
#include "platform/CDAudioPlayer.h"

namespace CocosDenshion {

class CDLongAudioSource;

class CDLongAudioSourceDelegate {
public:
    virtual ~CDLongAudioSourceDelegate() = default;
    virtual void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) = 0;
    virtual void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) = 0;
};

enum tLongAudioSourceState { kLAS_Init = 0, kLAS_Loaded = 1 };

// One channel of long sound (music) played from a file by the platform's audio player.
class CDLongAudioSource : public CDAudioInterruptProtocol, public CDAudioPlayerDelegate {
public:
    CDLongAudioSource();
    ~CDLongAudioSource() override;

    // Loading the file already loaded only stops it and puts it back to the start.
    void load(const std::string& filePath);
    // Refused while disabled.
    void play();
    void stop();
    void pause();
    // Back to the start, playing.
    void rewind();
    // Plays on after a pause; nothing after a stop.
    void resume();
    bool isPlaying();

    float volume() const { return volume_; }
    void setVolume(float newVolume);
    int64_t numberOfLoops() const { return numberOfLoops_; }
    void setNumberOfLoops(int64_t loops);
    CDLongAudioSourceDelegate* delegate() const { return delegate_; }
    void setDelegate(CDLongAudioSourceDelegate* delegate) { delegate_ = delegate; }
    bool backgroundMusic() const { return backgroundMusic_; }
    void setBackgroundMusic(bool value) { backgroundMusic_ = value; }
    bool paused() const { return paused_; }
    bool stopped() const { return stopped_; }
    bool systemPaused() const { return systemPaused_; }
    void setSystemPaused(bool value) { systemPaused_ = value; }
    const std::string& audioSourceFilePath() const { return audioSourceFilePath_; }
    int state() const { return state_; }

    bool mute() const override { return mute_; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    // Disabling stops the sound and puts it back to the start.
    void setEnabled(bool enabledValue) override;

    // Lets the player notice the end of the sound; the audio manager calls it every frame.
    void update();

    void audioPlayerDidFinishPlaying(CDAudioPlayer* player, bool successfully) override;
    void audioPlayerBeginInterruption(CDAudioPlayer* player) override;
    void audioPlayerEndInterruption(CDAudioPlayer* player) override;

private:
    void _resetToStart();

    CDAudioPlayer* audioSourcePlayer_ = nullptr;
    std::string audioSourceFilePath_;
    int64_t numberOfLoops_ = 0;
    float volume_ = 1.0f;
    CDLongAudioSourceDelegate* delegate_ = nullptr;
    bool mute_ = false;
    bool enabled_ = true;
    bool backgroundMusic_ = false;
    bool paused_ = false;
    bool stopped_ = false;
    bool systemPaused_ = false;
    int state_ = kLAS_Init;
};

}  // namespace CocosDenshion
