/*
 * Plays one long sound from a single buffer and source that live in the player's private OpenAL
 * context. OpenAL calls act on whichever context is current, so each method that touches the
 * source first enters a ContextScope and leaves the earlier context current when it returns.
 * Starting and pausing set _playing, and the per-frame update compares that flag with the real
 * source state to notice an end, replay the sound while loops are left, or tell the delegate.
 */
#include "platform/linux/audio/CDAudioPlayer.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <vector>

#include "platform/linux/audio/CDOpenALSupport.h"

namespace CocosDenshion {

namespace {

// Makes the player's context current for the scope and gives the previous one back afterwards.
class ContextScope {
public:
    // The old context is read in the initializer, before the body replaces it; scopes can
    // therefore nest, each restoring what it found.
    explicit ContextScope(void* context) : _previous(alcGetCurrentContext()) {
        alcMakeContextCurrent(static_cast<ALCcontext*>(context));
    }
    ~ContextScope() { alcMakeContextCurrent(_previous); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;

private:
    ALCcontext* _previous;
};

// Anything but one channel counts as stereo, and anything but 8 bits as 16.
ALenum formatFor(const PcmData& pcm) {
    if (pcm.channels == 1) return pcm.bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return pcm.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

}  // namespace

CDAudioPlayer* CDAudioPlayer::create(const std::string& path) {
    ALCcontext* current = alcGetCurrentContext();
    ALCdevice* device = current ? alcGetContextsDevice(current) : nullptr;
    if (!device) return nullptr;
    PcmData pcm;
    if (!CDGetOpenALAudioData(path, &pcm)) return nullptr;

    // The device's own settings, which a loopback device needs repeated for every context.
    ALCint attributeCount = 0;
    // OpenAL attribute lists end with a zero. A size of 7 gives a vector of 8 zeros with 7
    // overwritten, so a terminator remains even when the device reports nothing.
    alcGetIntegerv(device, ALC_ATTRIBUTES_SIZE, 1, &attributeCount);
    std::vector<ALCint> attributes(static_cast<size_t>(attributeCount > 0 ? attributeCount : 0) + 1, 0);
    if (attributeCount > 0) alcGetIntegerv(device, ALC_ALL_ATTRIBUTES, attributeCount, attributes.data());

    auto* player = new CDAudioPlayer();
    player->_context = alcCreateContext(device, attributes.data());
    if (!player->_context) {
        delete player;
        return nullptr;
    }
    ContextScope scope(player->_context);
    // Clears any older error, so the single check below speaks only for the buffer and source
    // calls.
    alGetError();
    alGenBuffers(1, &player->_buffer);
    // OpenAL copies the samples, so the decoded data may go when create returns.
    alBufferData(player->_buffer, formatFor(pcm), pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size()), pcm.sampleRate);
    alGenSources(1, &player->_source);
    alSourcei(player->_source, AL_BUFFER, static_cast<ALint>(player->_buffer));
    if (alGetError() != AL_NO_ERROR) {
        delete player;
        return nullptr;
    }
    return player;
}

CDAudioPlayer::~CDAudioPlayer() {
    if (!_context) return;
    {
        // The inner block ends before the context is destroyed, which puts the previous context
        // back first. Source and buffer names mean something only in the context that made them.
        ContextScope scope(_context);
        if (_source) {
            alSourceStop(_source);
            // A buffer still attached to a source cannot be deleted, so it is detached first.
            alSourcei(_source, AL_BUFFER, 0);
            alDeleteSources(1, &_source);
        }
        if (_buffer) alDeleteBuffers(1, &_buffer);
    }
    alcDestroyContext(static_cast<ALCcontext*>(_context));
}

bool CDAudioPlayer::prepareToPlay() {
    return _context != nullptr;
}

bool CDAudioPlayer::play() {
    ContextScope scope(_context);
    // Starting from pause or after the end refills the count; a call while already playing leaves
    // it alone.
    if (!_playing) _loopsLeft = _numberOfLoops;
    alGetError();
    // Only endless repetition is left to OpenAL. With 2 loops, update restarts the source twice
    // and reports the end after the third pass.
    alSourcei(_source, AL_LOOPING, _numberOfLoops < 0 ? AL_TRUE : AL_FALSE);
    alSourcePlay(_source);
    _playing = alGetError() == AL_NO_ERROR;
    return _playing;
}

void CDAudioPlayer::pause() {
    ContextScope scope(_context);
    alSourcePause(_source);
    // With the flag down, update ignores the source and the delegate hears nothing of a pause or
    // stop.
    _playing = false;
}

void CDAudioPlayer::stop() {
    pause();
}

bool CDAudioPlayer::isPlaying() const {
    ContextScope scope(_context);
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

double CDAudioPlayer::currentTime() const {
    ContextScope scope(_context);
    ALfloat seconds = 0.0f;
    alGetSourcef(_source, AL_SEC_OFFSET, &seconds);
    return seconds;
}

void CDAudioPlayer::setCurrentTime(double seconds) {
    ContextScope scope(_context);
    ALint state = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &state);
    // A paused source would play on from its old place; a rewound one waits at the start.
    if (seconds == 0.0 && state != AL_PLAYING) {
        alSourceRewind(_source);
        return;
    }
    alSourcef(_source, AL_SEC_OFFSET, static_cast<ALfloat>(seconds));
}

void CDAudioPlayer::setVolume(float volume) {
    _volume = volume;
    ContextScope scope(_context);
    alSourcef(_source, AL_GAIN, volume);
}

void CDAudioPlayer::setNumberOfLoops(int64_t loops) {
    _numberOfLoops = loops;
    // The new count applies at once, even in the middle of a pass.
    _loopsLeft = loops;
    ContextScope scope(_context);
    alSourcei(_source, AL_LOOPING, loops < 0 ? AL_TRUE : AL_FALSE);
}

void CDAudioPlayer::update() {
    if (!_playing) return;
    ALint state = 0;
    {
        ContextScope scope(_context);
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED && _loopsLeft > 0) {
            --_loopsLeft;
            alSourcePlay(_source);
            return;
        }
    }
    if (state != AL_STOPPED) return;
    _playing = false;
    // The scope is closed and _playing is already false here, so the delegate runs in the caller's
    // context and may call play again.
    if (_delegate) _delegate->audioPlayerDidFinishPlaying(this, true);
}

}  // namespace CocosDenshion
