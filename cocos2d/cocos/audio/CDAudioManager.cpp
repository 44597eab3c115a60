/*
 * Owns the sound engine and the long-audio channels and steers them through audio-session changes.
 * One shared instance is created under a lock, on the caller's thread or a background one, and is
 * announced on the main thread. The mode decides the session category and whether background music
 * may play; resigning, interruption and resumption then stop, restore or retry on that basis.
 * Channels are updated each frame once polling has started.
 */
#include "audio/CDAudioManager.h"

#include <mutex>
#include <thread>

#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "platform/CDAudioSession.h"
#include "platform/CDSoundEngine.h"

namespace CocosDenshion {

const char* const kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";

namespace {

constexpr int kActivationRetries = 10;
constexpr float kActivationRetryInterval = 0.5f;
constexpr int kChannelCount = 2;

// Guards the shared variables below. It is not recursive, so code that holds it must not call a
// function that locks it again.
std::mutex s_classLock;
CDAudioManager* s_sharedManager = nullptr;
int s_sharedManagerState = kAMStateUninitialised;
// Goes up with each manager created, so a caller can tell a new manager from an earlier one even
// if the address is the same.
unsigned s_sharedManagerSerial = 0;
int s_configuredMode = kAMM_FxPlusMusicIfNoOtherAudio;
bool s_configured = false;

}  // namespace

// Takes effect at the next creation; a manager that already exists keeps its mode.
void CDAudioManager::configure(int mode) {
    std::lock_guard<std::mutex> lock(s_classLock);
    s_configuredMode = mode;
    s_configured = true;
}

CDAudioManager* CDAudioManager::sharedManager() {
    return _sharedManager(true);
}

CDAudioManager* CDAudioManager::_sharedManager(bool onMainThread) {
    CDAudioManager* manager = nullptr;
    {
        // The constructor runs with the lock held, so two threads asking at once get the same
        // manager. For the same reason the constructor must not call the locking functions of this
        // class.
        std::lock_guard<std::mutex> lock(s_classLock);
        if (s_sharedManager) return s_sharedManager;
        manager = new CDAudioManager(s_configured ? s_configuredMode : kAMM_FxPlusMusicIfNoOtherAudio);
        s_sharedManager = manager;
        s_sharedManagerState = kAMStateInitialised;
        ++s_sharedManagerSerial;
    }
    // The notification centre belongs to the main thread.
    const auto announce = [manager] {
        // The announcement may run later than the creation, after end() has dropped the manager.
        // Comparing pointers avoids touching the object in that case.
        if (existingManager() != manager) return;
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            manager, CC_CALLFUNCO_SELECTOR(CDAudioManager::badAlContextHandler), kCDN_BadAlContext, nullptr);
        cocos2d::__NotificationCenter::getInstance()->postNotification(kCDN_AudioManagerInitialised);
    };
    // Done after the lock is released: existingManager locks it again, and an observer of the
    // notification may call sharedManager.
    if (onMainThread) {
        announce();
    } else {
        cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(announce);
    }
    return manager;
}

CDAudioManager* CDAudioManager::existingManager() {
    std::lock_guard<std::mutex> lock(s_classLock);
    return s_sharedManager;
}

void CDAudioManager::initAsynchronously(int mode) {
    {
        std::lock_guard<std::mutex> lock(s_classLock);
        // Only a call made before any creation has begun starts a thread; later calls return with
        // their mode ignored.
        if (s_sharedManagerState != kAMStateUninitialised) return;
        s_sharedManagerState = kAMStateInitialising;
        s_configuredMode = mode;
        s_configured = true;
    }
    // The scheduler is taken here, on the main thread, before the initialiser needs it.
    cocos2d::Director::getInstance()->getScheduler();
    // The thread is not joined. If sharedManager creates the manager first, the thread finds it
    // and returns without a second announcement.
    std::thread([] { _sharedManager(false); }).detach();
}

int CDAudioManager::sharedManagerState() {
    std::lock_guard<std::mutex> lock(s_classLock);
    return s_sharedManagerState;
}

unsigned CDAudioManager::sharedManagerSerial() {
    std::lock_guard<std::mutex> lock(s_classLock);
    // Zero stands for no manager, since the count is raised before a new manager can be seen.
    return s_sharedManager ? s_sharedManagerSerial : 0;
}

void CDAudioManager::end() {
    CDAudioManager* manager = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_classLock);
        manager = s_sharedManager;
        s_sharedManager = nullptr;
        s_sharedManagerState = kAMStateUninitialised;
    }
    // Released outside the lock, so that anything the destructor sets off may call the locking
    // functions. Another holder's reference keeps the object alive past this point.
    CC_SAFE_RELEASE(manager);
}

CDAudioManager::CDAudioManager(int mode) {
    setMode(mode);
    soundEngine_ = new CDSoundEngine();
    for (int channel = 0; channel < kChannelCount; ++channel) {
        auto* source = new CDLongAudioSource();
        source->setBackgroundMusic(channel == kASC_Left);
        audioSourceChannels_.pushBack(source);
        // The vector holds its own reference, so this gives up the one from new and leaves the
        // vector as owner.
        source->release();
    }
    // The channel constant doubles as the index in the vector. No extra reference is taken, so
    // this pointer is valid only while the vector holds the source.
    backgroundMusic_ = audioSourceChannels_.at(kASC_Left);
    backgroundMusic_->setDelegate(this);
}

CDAudioManager::~CDAudioManager() {
    // Must come before the channels are cleared, because the music source belongs to them.
    stopBackgroundMusic();
    auto* scheduler =
        _polling || _activationRetriesLeft > 0 ? cocos2d::Director::getInstance()->getScheduler() : nullptr;
    // The per-frame callback captures this object, so it has to be gone before the object is.
    if (scheduler) scheduler->unscheduleAllForTarget(this);
    cocos2d::__NotificationCenter::getInstance()->removeObserver(this, kCDN_BadAlContext);
    audioSourceChannels_.clear();
    CC_SAFE_RELEASE(soundEngine_);
    audioSessionSetActive(false);
    CC_SAFE_RELEASE(backgroundMusicCompletionListener_);
}

void CDAudioManager::setMode(int mode) {
    _mode = mode;
    switch (mode) {
        case kAMM_FxOnly:
            _audioSessionCategory = kAudioSessionCategory_AmbientSound;
            willPlayBackgroundMusic_ = false;
            break;
        case kAMM_FxPlusMusic:
            _audioSessionCategory = kAudioSessionCategory_SoloAmbientSound;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMM_MediaPlayback:
            _audioSessionCategory = kAudioSessionCategory_MediaPlayback;
            willPlayBackgroundMusic_ = true;
            break;
        case kAMM_PlayAndRecord:
            _audioSessionCategory = kAudioSessionCategory_PlayAndRecord;
            willPlayBackgroundMusic_ = true;
            break;
        // Chosen for the automatic mode and any unknown value. If another application is playing,
        // the category becomes ambient and music is held back; otherwise music may play. The
        // answer is taken afresh at each call.
        default: {
            const bool otherAudio = isOtherAudioPlaying();
            _audioSessionCategory =
                otherAudio ? kAudioSessionCategory_AmbientSound : kAudioSessionCategory_SoloAmbientSound;
            willPlayBackgroundMusic_ = !otherAudio;
            break;
        }
    }
    audioSessionSetCategory(_audioSessionCategory);
}

bool CDAudioManager::audioSessionSetCategory(unsigned int category) {
    return CDAudioSession::getInstance()->setCategory(category);
}

bool CDAudioManager::audioSessionSetActive(bool active) {
    // The flag follows successful changes alone; after a refusal it still shows the last state
    // reached.
    if (!CDAudioSession::getInstance()->setActive(active)) return false;
    _audioSessionActive = active;
    return true;
}

bool CDAudioManager::isOtherAudioPlaying() const {
    return CDAudioSession::getInstance()->isOtherAudioPlaying();
}

bool CDAudioManager::isDeviceMuted() const {
    return CDAudioSession::getInstance()->currentRoute().empty();
}

void CDAudioManager::preloadBackgroundMusic(const std::string& filePath) {
    backgroundMusic_->load(filePath);
}

void CDAudioManager::playBackgroundMusic(const std::string& filePath, bool loop) {
    backgroundMusic_->load(filePath);
    // -1 repeats without end and 0 plays once. The file and loop count are set even when the mode
    // or mute then prevents playing.
    backgroundMusic_->setNumberOfLoops(loop ? -1 : 0);
    if (!willPlayBackgroundMusic_ || _mute) return;
    _startPolling();
    backgroundMusic_->play();
}

void CDAudioManager::stopBackgroundMusic() {
    backgroundMusic_->stop();
}

void CDAudioManager::pauseBackgroundMusic() {
    backgroundMusic_->pause();
}

void CDAudioManager::resumeBackgroundMusic() {
    // Music that was stopped rather than paused is left alone here, as is music held back by the
    // mode or by mute.
    if (!willPlayBackgroundMusic_ || _mute || !backgroundMusic_->paused()) return;
    _startPolling();
    backgroundMusic_->resume();
}

void CDAudioManager::rewindBackgroundMusic() {
    _startPolling();
    backgroundMusic_->rewind();
}

bool CDAudioManager::isBackgroundMusicPlaying() {
    return backgroundMusic_->isPlaying();
}

CDLongAudioSource* CDAudioManager::audioSourceForChannel(int channel) {
    // An index outside the vector gives null, which audioSourceLoad passes on to its caller.
    if (channel < 0 || channel >= audioSourceChannels_.size()) return nullptr;
    return audioSourceChannels_.at(channel);
}

CDLongAudioSource* CDAudioManager::audioSourceLoad(const std::string& filePath, int channel) {
    CDLongAudioSource* source = audioSourceForChannel(channel);
    if (!source) return nullptr;
    // The caller may play the returned source directly, without passing through this class again,
    // so polling has to be running already.
    _startPolling();
    source->load(filePath);
    return source;
}

void CDAudioManager::setBackgroundMusicCompletionListener(cocos2d::Ref* listener,
                                                          cocos2d::SEL_CallFunc selector) {
    // Retaining first keeps the listener alive when the same object is set again and this was its
    // last reference.
    CC_SAFE_RETAIN(listener);
    CC_SAFE_RELEASE(backgroundMusicCompletionListener_);
    backgroundMusicCompletionListener_ = listener;
    backgroundMusicCompletionSelector_ = selector;
}

void CDAudioManager::cdAudioSourceDidFinishPlaying(CDLongAudioSource*) {
    if (!backgroundMusicCompletionSelector_ || !backgroundMusicCompletionListener_) return;
    (backgroundMusicCompletionListener_->*backgroundMusicCompletionSelector_)();
}

void CDAudioManager::cdAudioSourceFileDidChange(CDLongAudioSource*) {}

void CDAudioManager::setMute(bool muteValue) {
    // The stored flag also makes playBackgroundMusic and resumeBackgroundMusic return without
    // playing.
    if (muteValue == _mute) return;
    _mute = muteValue;
    soundEngine_->setMute(muteValue);
    for (auto* channel : audioSourceChannels_) channel->setMute(muteValue);
}

void CDAudioManager::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    soundEngine_->setEnabled(enabledValue);
    for (auto* channel : audioSourceChannels_) channel->setEnabled(enabledValue);
}

// Linux has no application-state notifications to observe: the application shell calls the handlers.
void CDAudioManager::setResignBehavior(int resignBehavior, bool autoHandle) {
    _resignBehavior = resignBehavior;
    if (autoHandle) _isObservingAppEvents = true;
}

void CDAudioManager::applicationWillResignActive() {
    _resigned = true;
    audioSessionSetCategory(kAudioSessionCategory_AmbientSound);
    if (_resignBehavior == kAMRBStop) {
        for (auto* channel : audioSourceChannels_) channel->stop();
        return;
    }
    if (_resignBehavior != kAMRBStopPlay) return;
    for (auto* channel : audioSourceChannels_) {
        // Recorded before the stop, while isPlaying still tells the truth. Writing false for
        // silent channels also wipes a mark left from an earlier resign.
        channel->setSystemPaused(channel->isPlaying());
        channel->stop();
    }
}

void CDAudioManager::applicationDidBecomeActive() {
    if (!_resigned) return;
    _resigned = false;
    // Replaces the ambient category set on resigning. In the automatic mode this can also change
    // whether music may play, which is why the flag is tested after it.
    setMode(_mode);
    if (_resignBehavior != kAMRBStopPlay || !willPlayBackgroundMusic_) return;
    // The channels were stopped on resigning, and resume() leaves stopped channels alone: play() picks
    // them up where they stopped.
    for (auto* channel : audioSourceChannels_) {
        if (!channel->systemPaused()) continue;
        channel->play();
        channel->setSystemPaused(false);
    }
}

void CDAudioManager::applicationWillTerminate() {
    stopBackgroundMusic();
}

void CDAudioManager::audioSessionInterrupted() {
    if (_interrupted) return;
    _interrupted = true;
    // Retries left over from an earlier resumption would otherwise switch the session back on
    // during this interruption.
    if (_activationRetriesLeft > 0) {
        _activationRetriesLeft = 0;
        cocos2d::Director::getInstance()->getScheduler()->unschedule(
            CC_SCHEDULE_SELECTOR(CDAudioManager::_retryActivation), this);
    }
    audioSessionSetActive(false);
    if (CDSoundEngine::hasCurrentContext()) CDSoundEngine::clearCurrentContext();
}

void CDAudioManager::audioSessionResumed() {
    if (!_interrupted) return;
    _interrupted = false;
    // The usual case; the timer below is needed only when the session refuses to become active.
    if (audioSessionSetActive(true)) {
        _restoreContext();
        return;
    }
    _activationRetriesLeft = kActivationRetries;
    // The scheduler's repeat count excludes the first run, so 9 repeats make 10 tries, from 0.5 to
    // 5 seconds after this call.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        CC_SCHEDULE_SELECTOR(CDAudioManager::_retryActivation), this, kActivationRetryInterval,
        kActivationRetries - 1, kActivationRetryInterval, false);
}

void CDAudioManager::_retryActivation(float) {
    if (_activationRetriesLeft <= 0) return;
    --_activationRetriesLeft;
    const bool active = audioSessionSetActive(true);
    if (!active && _activationRetriesLeft > 0) return;
    _activationRetriesLeft = 0;
    // Success on the third try leaves 7 runs scheduled, so the timer has to be removed explicitly.
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(CDAudioManager::_retryActivation), this);
    _restoreContext();
}

void CDAudioManager::_restoreContext() {
    // A context that is already current is left in place.
    if (!CDSoundEngine::hasCurrentContext()) soundEngine_->makeContextCurrent();
}

void CDAudioManager::badAlContextHandler(cocos2d::Ref*) {
    // During an interruption with no current context, this report is handled as the end of that
    // interruption; at other times it is ignored.
    if (_interrupted && !CDSoundEngine::hasCurrentContext()) audioSessionResumed();
}

void CDAudioManager::_startPolling() {
    // The flag keeps the callback from being scheduled twice, which would update each channel
    // twice a frame. Polling then goes on until the destructor removes it.
    if (_polling) return;
    _polling = true;
    cocos2d::Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { update(dt); }, this,
                                                                       0, false);
}

void CDAudioManager::update(float) {
    // Covers all channels, not just the music, since sources handed out by audioSourceLoad rely on
    // the same polling.
    for (auto* channel : audioSourceChannels_) channel->update();
}

}  // namespace CocosDenshion
