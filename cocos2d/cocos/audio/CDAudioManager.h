#pragma once

#include <string>

#include "audio/CDAudioInterruptProtocol.h"
#include "audio/CDLongAudioSource.h"
#include "base/Vector.h"

namespace CocosDenshion {

class CDSoundEngine;

enum tAudioManagerMode {
    kAMM_FxOnly = 0,                     // effects only; music never plays
    kAMM_FxPlusMusic = 1,                // effects and music
    kAMM_FxPlusMusicIfNoOtherAudio = 2,  // music only when no other program plays audio
    kAMM_MediaPlayback = 3,
    kAMM_PlayAndRecord = 4,
};

enum tAudioManagerState { kAMStateUninitialised = 0, kAMStateInitialising = 1, kAMStateInitialised = 2 };

enum tAudioManagerResignBehavior { kAMRBDoNothing = 0, kAMRBStopPlay = 1, kAMRBStop = 2 };

enum tAudioSourceChannel { kASC_Left = 0, kASC_Right = 1 };

// Posted on the main thread once the shared manager exists.
extern const char* const kCDN_AudioManagerInitialised;

// The process-wide owner of audio: sets the audio session up for a mode, creates the sound engine and
// two long-sound channels (channel 0 is the background music), fans mute and enable out to all of them,
// and recovers from audio interruptions and a lost OpenAL context.
class CDAudioManager : public CDAudioInterruptProtocol, public CDLongAudioSourceDelegate {
public:
    // The mode the manager is created with; only effective before it exists.
    static void configure(int mode);
    static CDAudioManager* sharedManager();

    // The manager if it exists, without creating it.
    static CDAudioManager* existingManager();
    // Creates the manager on a thread of its own.
    static void initAsynchronously(int mode);
    static int sharedManagerState();
    // Counts the managers created so far, so that a holder of an earlier one can tell it was ended even
    // when a new one took the same address.
    static unsigned sharedManagerSerial();
    static void end();

    CDSoundEngine* soundEngine() const { return soundEngine_; }
    CDLongAudioSource* backgroundMusic() const { return backgroundMusic_; }
    bool willPlayBackgroundMusic() const { return willPlayBackgroundMusic_; }
    int mode() const { return _mode; }

    void setMode(int mode);
    bool audioSessionSetCategory(unsigned int category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying() const;
    bool isDeviceMuted() const;

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    CDLongAudioSource* audioSourceForChannel(int channel);
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
    void setBackgroundMusicCompletionListener(cocos2d::Ref* listener, cocos2d::SEL_CallFunc selector);

    bool mute() const override { return _mute; }
    void setMute(bool muteValue) override;
    bool enabled() const override { return enabled_; }
    void setEnabled(bool enabledValue) override;

    void setResignBehavior(int resignBehavior, bool autoHandle);
    // The application shell calls these when the application loses and regains the foreground.
    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();

    void audioSessionInterrupted();
    // Activation that fails is tried again every 0.5 s, up to 10 more times, on the scheduler rather
    // than by sleeping; the OpenAL context comes back once activation succeeds or the tries run out.
    void audioSessionResumed();

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;
    void cdAudioSourceFileDidChange(CDLongAudioSource* audioSource) override;

    // The channels' players notice the end of their sound here, once per frame.
    void update(float dt);

private:
    static CDAudioManager* _sharedManager(bool onMainThread);

    explicit CDAudioManager(int mode);
    ~CDAudioManager() override;

    void badAlContextHandler(cocos2d::Ref* sender);
    void _retryActivation(float dt);
    void _restoreContext();
    void _startPolling();

    CDSoundEngine* soundEngine_ = nullptr;
    CDLongAudioSource* backgroundMusic_ = nullptr;
    cocos2d::Vector<CDLongAudioSource*> audioSourceChannels_;
    unsigned int _audioSessionCategory = 0;
    int _mode = kAMM_FxPlusMusicIfNoOtherAudio;
    cocos2d::SEL_CallFunc backgroundMusicCompletionSelector_ = nullptr;
    cocos2d::Ref* backgroundMusicCompletionListener_ = nullptr;
    bool willPlayBackgroundMusic_ = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool enabled_ = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = kAMRBDoNothing;
    int _activationRetriesLeft = 0;
    bool _polling = false;
};

}  // namespace CocosDenshion
