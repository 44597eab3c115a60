#pragma once

#include <string>

namespace CocosDenshion {

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

// The platform side of SimpleAudioEngine: music through the audio manager's channel 0, effects through
// the sound engine in source group 0, with the buffer manager mapping each effect file to one buffer.
class SimpleAudioEngineImpl {
public:
    static SimpleAudioEngineImpl* sharedEngine();
    // Ends the audio manager and forgets the singleton.
    static void end();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);

    unsigned int playEffect(const std::string& filePath, bool loop);
    // The source playing the effect, or CD_MUTE / CD_NO_SOURCE.
    unsigned int playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(unsigned int soundId);
    void pauseEffect(unsigned int soundId);
    void resumeEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);
    // A source of the caller's own with the file's sound on it, or null.
    CDSoundSource* soundSourceForFile(const std::string& filePath);

    bool mute() const { return mute_; }
    void setMute(bool muteValue);
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabledValue);

private:
    SimpleAudioEngineImpl();
    ~SimpleAudioEngineImpl();
    SimpleAudioEngineImpl(const SimpleAudioEngineImpl&) = delete;
    SimpleAudioEngineImpl& operator=(const SimpleAudioEngineImpl&) = delete;
    static void forgetLocked();

    bool mute_ = false;
    bool enabled_ = true;
};

}  // namespace CocosDenshion
