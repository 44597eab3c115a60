/*
 * Connects the public audio interface to the shared audio manager for music and to the sound
 * engine, through a cache of loaded buffers, for effects. The working pointers are globals that
 * the constructor fills and forgetLocked clears, so they are valid as long as the singleton exists
 * and its manager has not been ended. Callers therefore go through sharedEngine each time, which
 * compares the manager's serial and rebuilds the whole set when it has changed.
 */
#include "audio/SimpleAudioEngineImpl.h"

#include <mutex>

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "base/Macros.h"
#include "platform/CDSoundEngine.h"
#include "platform/CDSoundSource.h"

namespace CocosDenshion {

namespace {

// Held while the singleton and the pointers below are created or dropped.
std::mutex s_classLock;
SimpleAudioEngineImpl* s_sharedEngine = nullptr;
// Borrowed, like soundEngine below; bufferManager is the one object here that this code creates
// and must release.
CDAudioManager* am = nullptr;
CDSoundEngine* soundEngine = nullptr;
CDBufferManager* bufferManager = nullptr;
unsigned managerSerial = 0;  // of the manager `am` points to

constexpr int kEffectsSourceGroup = 0;

}  // namespace

// Forgets the facade's state without touching the manager, which may already be gone.
void SimpleAudioEngineImpl::forgetLocked() {
    // The caller must hold s_classLock, which is not recursive and so cannot be taken again here.
    // Releasing the buffer manager also gives up the reference it took on the sound engine.
    am = nullptr;
    CC_SAFE_RELEASE_NULL(bufferManager);
    soundEngine = nullptr;
    delete s_sharedEngine;
    s_sharedEngine = nullptr;
}

SimpleAudioEngineImpl* SimpleAudioEngineImpl::sharedEngine() {
    std::lock_guard<std::mutex> lock(s_classLock);
    // The manager can be ended on its own (CDAudioManager::end); the facade then starts over with a new
    // one instead of calling into the freed one.
    if (s_sharedEngine && CDAudioManager::sharedManagerSerial() != managerSerial) forgetLocked();
    // The constructor runs with the lock held, so it must not call sharedEngine itself.
    if (!s_sharedEngine) s_sharedEngine = new SimpleAudioEngineImpl();
    return s_sharedEngine;
}

void SimpleAudioEngineImpl::end() {
    std::lock_guard<std::mutex> lock(s_classLock);
    // The buffer manager still retains the sound engine at this point, so the engine outlives the
    // manager's end and goes away in forgetLocked at the earliest.
    CDAudioManager::end();
    forgetLocked();
}

SimpleAudioEngineImpl::SimpleAudioEngineImpl() {
    CCASSERT(s_sharedEngine == nullptr, "Attempted to allocate a second instance of a singleton.");
    am = CDAudioManager::sharedManager();
    // Read after sharedManager, which may just have created the manager and raised the count. An
    // earlier reading would be out of date, and the next sharedEngine call would throw this
    // instance away.
    managerSerial = CDAudioManager::sharedManagerSerial();
    soundEngine = am->soundEngine();
    bufferManager = new CDBufferManager(soundEngine);
}

SimpleAudioEngineImpl::~SimpleAudioEngineImpl() = default;

void SimpleAudioEngineImpl::preloadBackgroundMusic(const std::string& filePath) {
    am->preloadBackgroundMusic(filePath);
}

void SimpleAudioEngineImpl::playBackgroundMusic(const std::string& filePath) {
    am->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngineImpl::playBackgroundMusic(const std::string& filePath, bool loop) {
    am->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngineImpl::stopBackgroundMusic() {
    am->stopBackgroundMusic();
}

void SimpleAudioEngineImpl::pauseBackgroundMusic() {
    am->pauseBackgroundMusic();
}

void SimpleAudioEngineImpl::resumeBackgroundMusic() {
    am->resumeBackgroundMusic();
}

void SimpleAudioEngineImpl::rewindBackgroundMusic() {
    am->rewindBackgroundMusic();
}

bool SimpleAudioEngineImpl::isBackgroundMusicPlaying() {
    return am->isBackgroundMusicPlaying();
}

bool SimpleAudioEngineImpl::willPlayBackgroundMusic() {
    return am->willPlayBackgroundMusic();
}

float SimpleAudioEngineImpl::backgroundMusicVolume() {
    return am->backgroundMusic()->volume();
}

void SimpleAudioEngineImpl::setBackgroundMusicVolume(float volume) {
    // Set on the channel itself, which remembers it, so it also holds for music loaded later.
    am->backgroundMusic()->setVolume(volume);
}

float SimpleAudioEngineImpl::effectsVolume() {
    return soundEngine->masterGain();
}

void SimpleAudioEngineImpl::setEffectsVolume(float volume) {
    // One gain for the whole engine, separate from the gain passed to playEffect for a single
    // effect.
    soundEngine->setMasterGain(volume);
}

unsigned int SimpleAudioEngineImpl::playEffect(const std::string& filePath, bool loop) {
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

unsigned int SimpleAudioEngineImpl::playEffect(const std::string& filePath, bool loop, float pitch, float pan,
                                               float gain) {
    // This id names the file's buffer. The id returned to the caller comes from playSound, and
    // that is the one stopEffect, pauseEffect and resumeEffect take. A file not preloaded is
    // loaded here, during the call.
    const int soundId = bufferManager->bufferForFile(filePath, true);
    if (soundId == -1) return CD_MUTE;
    return soundEngine->playSound(soundId, kEffectsSourceGroup, pitch, pan, gain, loop);
}

void SimpleAudioEngineImpl::stopEffect(unsigned int soundId) {
    soundEngine->stopSound(soundId);
}

void SimpleAudioEngineImpl::pauseEffect(unsigned int soundId) {
    soundEngine->pauseSound(soundId);
}

void SimpleAudioEngineImpl::resumeEffect(unsigned int soundId) {
    soundEngine->resumeSound(soundId);
}

void SimpleAudioEngineImpl::pauseAllEffects() {
    soundEngine->pauseAllSounds();
}

void SimpleAudioEngineImpl::resumeAllEffects() {
    soundEngine->resumeAllSounds();
}

void SimpleAudioEngineImpl::stopAllEffects() {
    soundEngine->stopAllSounds();
}

void SimpleAudioEngineImpl::preloadEffect(const std::string& filePath) {
    // The result is dropped: a file that fails to load is simply tried again when it is played.
    bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioEngineImpl::unloadEffect(const std::string& filePath) {
    // Does nothing for a file that is not loaded. Afterwards the buffer id may go to another file,
    // while playing this one again loads it anew.
    bufferManager->releaseBufferForFile(filePath);
}

CDSoundSource* SimpleAudioEngineImpl::soundSourceForFile(const std::string& filePath) {
    const int soundId = bufferManager->bufferForFile(filePath, true);
    // Null means the file could not be loaded. The source is asked for in the same group that
    // playEffect uses.
    if (soundId == -1) return nullptr;
    return soundEngine->soundSourceForSound(soundId, kEffectsSourceGroup);
}

void SimpleAudioEngineImpl::setMute(bool muteValue) {
    // A repeated value stops here, so the manager is called only when the setting changes.
    if (muteValue == mute_) return;
    mute_ = muteValue;
    am->setMute(muteValue);
}

void SimpleAudioEngineImpl::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // The manager passes this on to the engine and the music channels.
    am->setEnabled(enabledValue);
}

}  // namespace CocosDenshion
