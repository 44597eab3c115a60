/*
 * Plays short sounds by sharing a limited set of OpenAL sources among many loaded buffers. A load
 * decodes the file and uploads it to the slot numbered by the sound id; playSound then checks the
 * id, takes a source from the requested group, attaches the buffer and returns the source's OpenAL
 * name as the handle for stopping or pausing. Loader threads and the main thread share the buffer
 * slots, which _bufferLoadLock guards, and the process-wide current context. The loaders are
 * joined before the destructor takes any of this apart.
 */
#include "platform/linux/audio/CDSoundEngine.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "audio/CDUtilities.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "platform/linux/audio/CDOpenALSupport.h"
#include "platform/linux/audio/CDSoundSource.h"

namespace CocosDenshion {

const char* const kCDN_BadAlContext = "kCDN_BadAlContext";
const char* const kCDN_AsynchLoadComplete = "kCDN_AsynchLoadComplete";

namespace {

// Read while an engine is being constructed, so a change reaches only engines made afterwards.
int s_mixerSampleRate = CD_SAMPLE_RATE_DEFAULT;
bool s_mixerSampleRateSet = false;
bool s_useLoopbackDevice = false;

ALCdevice* asDevice(void* device) {
    return static_cast<ALCdevice*>(device);
}
ALCcontext* asContext(void* context) {
    return static_cast<ALCcontext*>(context);
}

bool pathExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// OpenAL picks ALSA on Linux and does not fall back when there is no sound card, so a machine with
// neither a sound card nor a sound server gets the null backend, which plays into nowhere. This must
// happen before the first OpenAL call; a configured backend is left alone.
void chooseBackendForHeadlessMachine() {
    if (std::getenv("ALSOFT_DRIVERS") || std::getenv("PULSE_SERVER") || pathExists("/dev/snd")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // A PulseAudio socket in the runtime directory shows a sound server even when no variable
    // names one.
    if (runtime && pathExists(std::string(runtime) + "/pulse/native")) return;
    setenv("ALSOFT_DRIVERS", "null", 0);
}

// The choice is made as the program loads, while it has one thread. Made when the sounds are first
// opened, it would change the environment while the network thread may be reading it (libcurl looks
// its proxies up there), and a variable added then can move the table under that read.
[[maybe_unused]] const bool s_backendChosen = (chooseBackendForHeadlessMachine(), true);

ALCdevice* openLoopbackDevice(int sampleRate, std::vector<ALCint>* attributes) {
    // The loopback functions belong to an extension and have to be looked up by name. If this one
    // is absent, the result is null and the attributes stay as they were.
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return nullptr;
    *attributes = {ALC_FORMAT_CHANNELS_SOFT,
                   ALC_STEREO_SOFT,
                   ALC_FORMAT_TYPE_SOFT,
                   ALC_SHORT_SOFT,
                   ALC_FREQUENCY,
                   sampleRate,
                   0};
    return open(nullptr);
}

// The mono or stereo, 8 or 16-bit format of decoded sound; 0 for any other layout.
ALenum formatFor(const PcmData& pcm) {
    if (pcm.channels == 1) return pcm.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return pcm.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

void CDSoundEngine::setMixerSampleRate(int sampleRate) {
    s_mixerSampleRateSet = true;
    s_mixerSampleRate = sampleRate;
}

void CDSoundEngine::setUseLoopbackDevice(bool useLoopback) {
    s_useLoopbackDevice = useLoopback;
}

CDSoundEngine::CDSoundEngine() {
    // The slots must exist before _initOpenAL, which generates one buffer name for each.
    _buffers.resize(static_cast<size_t>(_bufferTotal));
    if (!_initOpenAL()) return;
    // Until the caller defines groups, group 0 holds every usable source.
    std::vector<int> everySource = {sourceTotal_};
    defineSourceGroups(everySource);
    functioning_ = true;
    _preMuteGain = masterGain();
    mute_ = false;
    enabled_ = true;
    _testGetGain();
}

CDSoundEngine::~CDSoundEngine() {
    // Loaders use this object and its context, so they must finish before anything is released.
    _joinLoaders();
    if (!_device) return;
    if (_context) {
        // Another context may be current by now, and the names below belong to this one.
        alcMakeContextCurrent(asContext(_context));
        stopAllSounds();
        _sourceGroups.clear();
        for (auto& source : _sources) {
            if (!source.usable) continue;
            // Sources let go of their buffers first, because OpenAL refuses to delete a buffer in
            // use. For the same kind of reason the context goes before the device, which cannot be
            // closed while it still has contexts.
            alSourcei(source.sourceId, AL_BUFFER, 0);
            alDeleteSources(1, &source.sourceId);
        }
        for (auto& buffer : _buffers) alDeleteBuffers(1, &buffer.bufferId);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(asContext(_context));
    }
    alcCloseDevice(asDevice(_device));
}

bool CDSoundEngine::_initOpenAL() {
    // A rate is used only if one was set explicitly; otherwise the default applies.
    _mixerSampleRate = s_mixerSampleRateSet ? s_mixerSampleRate : CD_SAMPLE_RATE_DEFAULT;
    _loopback = s_useLoopbackDevice;
    std::vector<ALCint> attributes = {ALC_FREQUENCY, _mixerSampleRate, 0};
    if (_loopback) {
        _device = openLoopbackDevice(_mixerSampleRate, &attributes);
    } else {
        _device = alcOpenDevice(nullptr);
    }
    if (!_device) {
        cocos2d::log("CDSoundEngine: no audio device could be opened");
        return false;
    }
    _context = alcCreateContext(asDevice(_device), attributes.data());
    if (_context) {
        alcMakeContextCurrent(asContext(_context));
        for (auto& buffer : _buffers) {
            alGetError();
            alGenBuffers(1, &buffer.bufferId);
            buffer.bufferState = alGetError() == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
        }
        // After the first failure no further source is tried, so the usable ones form an unbroken
        // run from index 0. If the fifth call fails, indexes 0 to 3 are usable. The loops that run
        // up to sourceTotal_ and the group numbering depend on this.
        bool creating = true;
        for (auto& source : _sources) {
            if (creating) {
                alGetError();
                alGenSources(1, &source.sourceId);
                creating = alGetError() == AL_NO_ERROR;
            }
            source.usable = creating;
            if (!creating) continue;
            alSourcei(source.sourceId, AL_BUFFER, 0);
            ++sourceTotal_;
        }
    }
    alGetError();
    return true;
}

void CDSoundEngine::_testGetGain() {
    if (sourceTotal_ == 0) return;
    const ALuint source = _sources[0].sourceId;
    // Writing 0 first makes sure that 0.7 can only be read back if the second write took effect.
    // The comparison is exact because the same float should return. Source 0 keeps this gain until
    // playSound or a sound source sets its own.
    alSourcef(source, AL_GAIN, 0.0f);
    alSourcef(source, AL_GAIN, 0.7f);
    ALfloat gain = 0.0f;
    alGetSourcef(source, AL_GAIN, &gain);
    getGainWorks_ = gain == 0.7f;
}

float CDSoundEngine::masterGain() const {
    // The listener's gain is 0 while muted, so the value to be restored is reported instead.
    if (mute_) return _preMuteGain;
    ALfloat gain = 0.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

void CDSoundEngine::setMasterGain(float newGainValue) {
    if (mute_) {
        // A change made while muted is only remembered. With a gain of 0.8, muting, setting 0.5
        // and unmuting ends at 0.5.
        _preMuteGain = newGainValue;
        return;
    }
    alListenerf(AL_GAIN, newGainValue);
}

void CDSoundEngine::setMute(bool newMuteValue) {
    if (newMuteValue == mute_) return;
    if (newMuteValue) {
        // Must come before mute_ is set, or masterGain would return the old _preMuteGain instead
        // of asking the listener.
        _preMuteGain = masterGain();
        mute_ = true;
        alListenerf(AL_GAIN, 0.0f);
        return;
    }
    // Must come before setMasterGain, which would otherwise only store the value and leave the
    // listener silent.
    mute_ = false;
    setMasterGain(_preMuteGain);
}

void CDSoundEngine::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling again restarts nothing; while disabled, playSound answers CD_MUTE.
    if (!enabled_) stopAllSounds();
}

bool CDSoundEngine::loadBuffer(int soundId, const std::string& filePath) {
    PcmData pcm;
    // Decoding happens before the lock is taken, so a slow file on a loader thread does not hold
    // up playSound, which waits only for the upload.
    const bool decoded = CDGetOpenALAudioData(CDUtilities::fullPathFromRelativePath(filePath), &pcm);
    // Null data makes the slot CD_BS_FAILED, so the id is refused when played.
    if (!decoded) return loadBufferFromData(soundId, nullptr, 0, 0, 0);
    return loadBufferFromData(soundId, pcm.samples.data(), formatFor(pcm),
                              static_cast<int>(pcm.samples.size()), pcm.sampleRate);
}

bool CDSoundEngine::loadBufferFromData(int soundId, const void* soundData, int format, int size, int freq) {
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    if (soundId < 0 || !functioning_) return false;
    if (soundId >= _bufferTotal) {
        // Slots grow in whole steps of CD_BUFFERS_INCREMENT, rounded up. With 100 slots and a step
        // of 50, id 170 is 71 short, so 100 are added.
        const int missing = soundId - _bufferTotal + 1;
        const int increment =
            ((missing + CD_BUFFERS_INCREMENT - 1) / CD_BUFFERS_INCREMENT) * CD_BUFFERS_INCREMENT;
        if (!_resizeBuffers(increment)) return false;
    }
    // Taken only after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    BufferSlot& slot = _buffers[static_cast<size_t>(soundId)];
    if (!soundData) {
        slot.bufferState = CD_BS_FAILED;
        return false;
    }
    // A slot in use is emptied first, since OpenAL refuses new data for a buffer attached to a
    // source; a failed slot gets another try at a buffer name. The lock is already held and is not
    // recursive, hence the variant that does not take it.
    if (slot.bufferState != CD_BS_EMPTY && !_unloadBufferLocked(soundId)) return false;
    alGetError();
    // An empty sound still needs a valid (if silent) buffer: OpenAL wants a pointer even for no bytes.
    static const char kNoSamples[4] = {};
    // OpenAL keeps its own copy, so the caller's samples are free to go afterwards.
    alBufferData(slot.bufferId, format, size > 0 ? soundData : kNoSamples, size, freq);
    lastErrorCode_ = alGetError();
    if (lastErrorCode_ != AL_NO_ERROR) {
        slot.bufferState = CD_BS_FAILED;
        return false;
    }
    slot.format = format;
    slot.sizeInBytes = size;
    slot.frequencyInHertz = freq;
    slot.bufferState = CD_BS_LOADED;
    return true;
}

bool CDSoundEngine::_resizeBuffers(int increment) {
    const size_t oldTotal = _buffers.size();
    _buffers.resize(oldTotal + static_cast<size_t>(increment));
    // Only the added slots get names. Those already there keep theirs, so sounds playing from them
    // are not disturbed.
    for (size_t i = oldTotal; i < _buffers.size(); ++i) {
        alGetError();
        alGenBuffers(1, &_buffers[i].bufferId);
        _buffers[i].bufferState = alGetError() == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
    }
    _bufferTotal = static_cast<int>(_buffers.size());
    return true;
}

bool CDSoundEngine::unloadBuffer(int soundId) {
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    return _unloadBufferLocked(soundId);
}

// The caller must hold _bufferLoadLock. The sound id stays valid for a new load, but the OpenAL
// name behind it may change.
bool CDSoundEngine::_unloadBufferLocked(int soundId) {
    if (soundId < 0 || soundId >= _bufferTotal) return false;
    BufferSlot& slot = _buffers[static_cast<size_t>(soundId)];
    for (auto& source : _sources) {
        // Finds the users of the buffer by the name recorded when it was attached; one source left
        // holding it would make the deletion fail.
        if (!source.usable || source.attachedBufferId != slot.bufferId) continue;
        alSourceStop(source.sourceId);
        alSourcei(source.sourceId, AL_BUFFER, 0);
        source.attachedBufferId = 0;
    }
    alGetError();
    alDeleteBuffers(1, &slot.bufferId);
    alGenBuffers(1, &slot.bufferId);
    // One check covers both the deletion and the new name.
    lastErrorCode_ = alGetError();
    slot.bufferState = lastErrorCode_ == AL_NO_ERROR ? CD_BS_EMPTY : CD_BS_FAILED;
    return slot.bufferState == CD_BS_EMPTY;
}

bool CDSoundEngine::validateBufferId(int soundId) const {
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    return soundId >= 0 && soundId < _bufferTotal &&
           _buffers[static_cast<size_t>(soundId)].bufferState == CD_BS_LOADED;
}

float CDSoundEngine::bufferDurationInSeconds(int soundId) const {
    // This call takes and frees the lock before the next line takes it again; holding it across
    // both would deadlock.
    if (!validateBufferId(soundId)) return -1.0f;
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    const BufferSlot& slot = _buffers[static_cast<size_t>(soundId)];
    // This is the length at one byte per frame, and the cases divide it by the real frame size.
    // For 176400 bytes of 16-bit stereo at 44100 Hz it is 4, and a quarter of that gives 1 second.
    const float seconds = static_cast<float>(slot.sizeInBytes) / static_cast<float>(slot.frequencyInHertz);
    switch (slot.format) {
        case AL_FORMAT_MONO8:
            return seconds;
        case AL_FORMAT_MONO16:
        case AL_FORMAT_STEREO8:
            return seconds * 0.5f;
        case AL_FORMAT_STEREO16:
            return seconds * 0.25f;
        default:
            return 0.0f;
    }
}

int CDSoundEngine::bufferSizeInBytes(int soundId) const {
    if (!validateBufferId(soundId)) return -1;
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    return _buffers[static_cast<size_t>(soundId)].sizeInBytes;
}

int CDSoundEngine::bufferFrequencyInHertz(int soundId) const {
    if (!validateBufferId(soundId)) return -1;
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    return _buffers[static_cast<size_t>(soundId)].frequencyInHertz;
}

int CDSoundEngine::bufferTotal() const {
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    return _bufferTotal;
}

void CDSoundEngine::loadBuffersAsynchronously(const std::vector<CDBufferLoadRequest>& loadRequests) {
    std::lock_guard<std::mutex> lock(_asynchLoadLock);
    asynchLoadProgress_ = 0.0f;
    // Observers live on the main thread, where the notification centre is used.
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // The loader reaches OpenAL through the context current for the process, as the main thread does.
    _loaders.emplace_back([this, loadRequests, scheduler] {
        // The requests are captured by value, so the caller's vector need not outlive the call.
        // The engine is captured as a bare pointer and must stay alive, which the join in the
        // destructor ensures.
        asynchLoadProgress_ = 0.0f;
        // Four requests add 0.25 each. A failed load counts as progress too, since its result is
        // not looked at, and the final 1.0 makes up for rounding.
        const float step = loadRequests.empty() ? 1.0f : 1.0f / static_cast<float>(loadRequests.size());
        for (const auto& request : loadRequests) {
            loadBuffer(request.soundId, request.filePath);
            asynchLoadProgress_ = asynchLoadProgress_ + step;
        }
        asynchLoadProgress_ = 1.0f;
        // The post is handed to the cocos thread, because observers must not be called from the
        // loader.
        scheduler->performFunctionInCocosThread(
            [] { cocos2d::__NotificationCenter::getInstance()->postNotification(kCDN_AsynchLoadComplete); });
    });
}

void CDSoundEngine::_joinLoaders() {
    // Held throughout so that no loader is added during the wait. The loaders never take this
    // lock, so joining them under it cannot deadlock.
    std::lock_guard<std::mutex> lock(_asynchLoadLock);
    for (auto& loader : _loaders) loader.join();
    _loaders.clear();
}

bool CDSoundEngine::_validSourceGroup(int sourceGroupId) const {
    return sourceGroupId >= 0 && sourceGroupId < static_cast<int>(_sourceGroups.size());
}

bool CDSoundEngine::_sourceIsPlaying(unsigned int sourceId) const {
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

// Sounds take the group's sources in rotation; when all are busy the oldest is stopped and taken, except
// in a non-interruptible group. Locked sources are never taken.
int CDSoundEngine::_getSourceIndexForSourceGroup(int sourceGroupId) {
    if (!_validSourceGroup(sourceGroupId)) return -1;
    SourceGroup& group = _sourceGroups[static_cast<size_t>(sourceGroupId)];
    const int total = group.totalSources;
    // Visits each position once, starting where the last search left off: with 4 sources and
    // startIndex 3 the order is 3, 0, 1, 2. An empty group skips the loop, so there is no modulo
    // by zero.
    for (int step = 0; step < total; ++step) {
        const int position = (group.startIndex + step) % total;
        const int status = group.sourceStatuses[static_cast<size_t>(position)];
        // A status is the source index shifted left by one, with the lock in the lowest bit:
        // source 5 is 10 when free and 11 when locked.
        if (status & 1) continue;
        const int sourceIndex = status >> 1;
        // Only a non-interruptible group asks whether the source is idle. In other groups the next
        // unlocked one is taken even while playing, and playSound stops it.
        if (group.nonInterruptible && _sourceIsPlaying(_sources[sourceIndex].sourceId)) continue;
        group.currentIndex = position;
        group.startIndex = (position + 1) % total;
        return sourceIndex;
    }
    return -1;
}

unsigned int CDSoundEngine::_bufferNameForSound(int soundId) const {
    // A loader may be resizing the slots at this moment, so even reading a name needs the lock.
    std::lock_guard<std::mutex> lock(_bufferLoadLock);
    if (soundId < 0 || soundId >= _bufferTotal) return 0;
    return _buffers[static_cast<size_t>(soundId)].bufferId;
}

unsigned int CDSoundEngine::playSound(int soundId, int sourceGroupId, float pitch, float pan, float gain,
                                      bool loop) {
    // A disabled engine, an unloaded sound or a disabled group gives CD_MUTE; an unknown group or
    // one with no source to spare gives CD_NO_SOURCE. All of this is settled before any source is
    // touched.
    if (!enabled_ || !functioning_ || !validateBufferId(soundId)) return CD_MUTE;
    if (!_validSourceGroup(sourceGroupId)) return CD_NO_SOURCE;
    if (_sourceGroups[static_cast<size_t>(sourceGroupId)].disabled) return CD_MUTE;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0) return CD_NO_SOURCE;

    const ALuint source = _sources[sourceIndex].sourceId;
    const ALuint buffer = _bufferNameForSound(soundId);
    alGetError();
    // OpenAL does not let a playing source change its buffer.
    if (_sourceIsPlaying(source)) alSourceStop(source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcef(source, AL_PITCH, pitch);
    alSourcei(source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(source, AL_GAIN, gain);
    // Pan is the source's x position, negative to the left with the default listener. OpenAL
    // positions mono sounds this way, while stereo ones normally keep their own channels.
    alSource3f(source, AL_POSITION, pan, 0.0f, 0.0f);
    // Drops errors from the settings above, so the check below judges only the start of playing.
    alGetError();
    alSourcePlay(source);
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) {
        // Recorded so that unloading the sound can find this source and stop it.
        _sources[sourceIndex].attachedBufferId = buffer;
        return source;
    }
    lastErrorCode_ = error;
    // A lost context is announced to observers, as it makes every later OpenAL call fail too.
    if (!hasCurrentContext()) _postBadContext();
    return CD_NO_SOURCE;
}

void CDSoundEngine::_postBadContext() {
    cocos2d::__NotificationCenter::getInstance()->postNotification(kCDN_BadAlContext);
}

void CDSoundEngine::stopSound(unsigned int sourceId) {
    if (functioning_) alSourceStop(sourceId);
}

void CDSoundEngine::pauseSound(unsigned int sourceId) {
    if (functioning_) alSourcePause(sourceId);
}

void CDSoundEngine::resumeSound(unsigned int sourceId) {
    if (!functioning_) return;
    ALint state = 0;
    alGetSourcei(sourceId, AL_SOURCE_STATE, &state);
    // Playing a stopped source would start it over, and so would playing one already running; only
    // a paused one continues from its place.
    if (state == AL_PAUSED) alSourcePlay(sourceId);
}

void CDSoundEngine::stopAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) stopSound(_sources[i].sourceId);
}

void CDSoundEngine::pauseAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) pauseSound(_sources[i].sourceId);
}

void CDSoundEngine::resumeAllSounds() {
    for (int i = 0; i < sourceTotal_; ++i) resumeSound(_sources[i].sourceId);
}

void CDSoundEngine::stopSourceGroup(int sourceGroupId) {
    if (!_validSourceGroup(sourceGroupId)) return;
    for (int status : _sourceGroups[static_cast<size_t>(sourceGroupId)].sourceStatuses) {
        // The shift drops the lock bit, so locked sources are stopped as well.
        stopSound(_sources[status >> 1].sourceId);
    }
}

CDSoundSource* CDSoundEngine::soundSourceForSound(int soundId, int sourceGroupId) {
    if (!functioning_) return nullptr;
    const int sourceIndex = _getSourceIndexForSourceGroup(sourceGroupId);
    if (sourceIndex < 0) return nullptr;
    auto* result = new CDSoundSource(_sources[sourceIndex].sourceId, sourceIndex, this);
    // From here on the group's rotation passes this source over, leaving it to the returned
    // object.
    _lockSource(sourceIndex, true);
    if (!result->setSoundId(soundId)) {
        // The object is not yet in the autorelease pool, so this gives up the only reference.
        result->release();
        return nullptr;
    }
    result->setPitch(1.0f);
    result->setPan(0.0f);
    result->setGain(1.0f);
    result->setLooping(false);
    // The caller must retain the object to keep it beyond the current pool.
    result->autorelease();
    return result;
}

void CDSoundEngine::_lockSource(int sourceIndex, bool lock) {
    // Only the index is known, not its group, so all groups are searched. Locking twice is the
    // same as locking once.
    for (auto& group : _sourceGroups) {
        for (int& status : group.sourceStatuses) {
            if ((status >> 1) != sourceIndex) continue;
            status = lock ? (status | 1) : (status & ~1);
        }
    }
}

void CDSoundEngine::_setAttachedBuffer(int sourceIndex, unsigned int bufferName) {
    // A buffer attached outside playSound has to be recorded here, or _unloadBufferLocked would
    // not find the source.
    if (sourceIndex >= 0 && sourceIndex < CD_SOURCE_LIMIT)
        _sources[sourceIndex].attachedBufferId = bufferName;
}

bool CDSoundEngine::defineSourceGroups(const std::vector<int>& sourceGroupDefinitions) {
    return defineSourceGroups(sourceGroupDefinitions.data(), static_cast<int>(sourceGroupDefinitions.size()));
}

bool CDSoundEngine::defineSourceGroups(const int* definitions, int total) {
    int needed = 0;
    // A negative size counts as zero, but its group still takes a number, so later groups keep
    // their ids.
    for (int i = 0; i < total; ++i) needed += definitions[i] > 0 ? definitions[i] : 0;
    // Refused before anything changes: the old groups remain and their sounds play on.
    if (needed > sourceTotal_) return false;
    stopAllSounds();
    _sourceGroups.assign(static_cast<size_t>(total), SourceGroup());
    // Groups take consecutive sources. Sizes 4 and 2 give group 0 the indexes 0 to 3, stored as 0,
    // 2, 4 and 6, and group 1 the indexes 4 and 5, stored as 8 and 10. Sources left over belong to
    // no group.
    int nextSource = 0;
    for (int i = 0; i < total; ++i) {
        SourceGroup& group = _sourceGroups[static_cast<size_t>(i)];
        group.totalSources = definitions[i] > 0 ? definitions[i] : 0;
        for (int member = 0; member < group.totalSources; ++member)
            group.sourceStatuses.push_back(nextSource++ << 1);
    }
    return true;
}

void CDSoundEngine::setSourceGroupNonInterruptible(int sourceGroupId, bool isNonInterruptible) {
    if (_validSourceGroup(sourceGroupId))
        _sourceGroups[static_cast<size_t>(sourceGroupId)].nonInterruptible = isNonInterruptible;
}

void CDSoundEngine::setSourceGroupEnabled(int sourceGroupId, bool enabledValue) {
    if (!_validSourceGroup(sourceGroupId)) return;
    _sourceGroups[static_cast<size_t>(sourceGroupId)].disabled = !enabledValue;
    if (!enabledValue) stopSourceGroup(sourceGroupId);
}

bool CDSoundEngine::sourceGroupEnabled(int sourceGroupId) const {
    return _validSourceGroup(sourceGroupId) && !_sourceGroups[static_cast<size_t>(sourceGroupId)].disabled;
}

bool CDSoundEngine::hasCurrentContext() {
    // True for any current context, not just this engine's.
    return alcGetCurrentContext() != nullptr;
}

void CDSoundEngine::clearCurrentContext() {
    alcMakeContextCurrent(nullptr);
}

void CDSoundEngine::makeContextCurrent() {
    if (_context) alcMakeContextCurrent(asContext(_context));
}

bool CDSoundEngine::renderSamples(int16_t* out, int frames) {
    if (!_loopback || !_device) return false;
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(asDevice(_device), "alcRenderSamplesSOFT"));
    if (!render) return false;
    // The loopback context was created as 16-bit stereo, so the output needs room for two values
    // per frame: 512 frames fill 1024. Sound advances only as far as it is rendered here.
    render(asDevice(_device), out, frames);
    return true;
}

}  // namespace CocosDenshion
