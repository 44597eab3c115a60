#pragma once

namespace CocosDenshion {

// The engine's one audio interface: short effects from files and one background-music track. File names
// are looked up through the search paths; a name that is not found plays nothing.
class SimpleAudioEngine {
public:
    static SimpleAudioEngine* getInstance();
    // Stops every sound and closes the audio device; a later use opens it again.
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // The flag is not used.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    // Clamped to 0.0 to 1.0.
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    // Clamped to 0.0 to 1.0.
    virtual void setEffectsVolume(float volume);
    // The effect's id for the calls below: the source playing it, or 0xFEEDBAB when nothing plays and
    // 0xFEEDFAC when no source could be taken.
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f,
                                    float pan = 0.0f, float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);

    virtual ~SimpleAudioEngine();

protected:
    SimpleAudioEngine() = default;
};

}  // namespace CocosDenshion
