/*
 * Forms the public face of the audio code and holds no sound state of its own. Each call turns
 * file names into full paths, clamps the two volumes, and forwards to the SimpleAudioEngineImpl
 * singleton, which is created on first use. Ending the audio drops that implementation but not the
 * object returned by getInstance, so pointers to it stay valid and the next call starts the audio
 * again.
 */
#include "audio/SimpleAudioEngine.h"

#include <algorithm>
#include <new>
#include <string>

#include "audio/SimpleAudioEngineImpl.h"
#include "platform/FileUtils.h"

namespace CocosDenshion {

namespace {

SimpleAudioEngine* s_instance = nullptr;

std::string fullPath(const char* filePath) {
    // A null name is looked up as an empty one, because a std::string cannot be built from a null
    // pointer.
    return cocos2d::FileUtils::getInstance()->fullPathForFilename(filePath ? filePath : "");
}

// For example, 1.5 becomes 1.0 and -0.2 becomes 0.0.
float clampVolume(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

// Fetched anew for every call: sharedEngine deletes and replaces its instance when the audio
// manager was ended, so a stored pointer could dangle.
SimpleAudioEngineImpl* impl() {
    return SimpleAudioEngineImpl::sharedEngine();
}

}  // namespace

void SimpleAudioEngine::end() {
    SimpleAudioEngineImpl::end();
}

SimpleAudioEngine* SimpleAudioEngine::getInstance() {
    // When memory runs out this returns null instead of throwing, and the next call tries again.
    if (!s_instance) s_instance = new (std::nothrow) SimpleAudioEngine();
    return s_instance;
}

SimpleAudioEngine::~SimpleAudioEngine() = default;

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath) {
    impl()->preloadBackgroundMusic(fullPath(filePath));
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop) {
    impl()->playBackgroundMusic(fullPath(filePath), loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool) {
    impl()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic() {
    impl()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic() {
    impl()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic() {
    impl()->rewindBackgroundMusic();
}

bool SimpleAudioEngine::willPlayBackgroundMusic() {
    return impl()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying() {
    return impl()->isBackgroundMusicPlaying();
}

float SimpleAudioEngine::getBackgroundMusicVolume() {
    return impl()->backgroundMusicVolume();
}

void SimpleAudioEngine::setBackgroundMusicVolume(float volume) {
    impl()->setBackgroundMusicVolume(clampVolume(volume));
}

float SimpleAudioEngine::getEffectsVolume() {
    return impl()->effectsVolume();
}

void SimpleAudioEngine::setEffectsVolume(float volume) {
    impl()->setEffectsVolume(clampVolume(volume));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan,
                                           float gain) {
    // Pitch, pan and gain go through as given; only the two overall volumes are clamped in this
    // class.
    return impl()->playEffect(fullPath(filePath), loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId) {
    impl()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects() {
    impl()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId) {
    impl()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects() {
    impl()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId) {
    impl()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects() {
    impl()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath) {
    impl()->preloadEffect(fullPath(filePath));
}

void SimpleAudioEngine::unloadEffect(const char* filePath) {
    // The name must resolve to the same full path as when it was loaded, since the buffers are
    // keyed by that path.
    impl()->unloadEffect(fullPath(filePath));
}

}  // namespace CocosDenshion
