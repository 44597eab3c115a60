/*
 * Drives one OpenAL source for a single caller while its slot in the engine stays locked. Pitch,
 * pan and looping live in OpenAL itself, and _recordError keeps the outcome of the calls in
 * lastError_. Mute, the enabled flag and the sound id are kept here, because an OpenAL source has
 * no such settings. The engine is retained for the life of the object, which needs its slot table,
 * its buffers and its bad-context notice.
 */
#include "platform/linux/audio/CDSoundSource.h"

#include <AL/al.h>

#include "platform/linux/audio/CDSoundEngine.h"

namespace CocosDenshion {

CDSoundSource::CDSoundSource(unsigned int sourceId, int sourceIndex, CDSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine) {
    _engine->retain();
}

CDSoundSource::~CDSoundSource() {
    // Unlocking comes first because the release may drop the last reference to the engine.
    _engine->_lockSource(_sourceIndex, false);
    _engine->release();
}

bool CDSoundSource::_recordError() {
    // alGetError also clears the error it returns, so a second read would report success.
    lastError_ = alGetError();
    return lastError_ == AL_NO_ERROR;
}

float CDSoundSource::pitch() {
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _recordError();
    return value;
}

void CDSoundSource::setPitch(float pitchValue) {
    alSourcef(_sourceId, AL_PITCH, pitchValue);
    _recordError();
}

float CDSoundSource::gain() {
    if (mute_) return _preMuteGain;
    ALfloat value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _recordError();
    return value;
}

void CDSoundSource::setGain(float gainValue) {
    if (mute_) {
        _preMuteGain = gainValue;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gainValue);
    _recordError();
}

float CDSoundSource::pan() {
    ALfloat x = 0.0f;
    ALfloat y = 0.0f;
    ALfloat z = 0.0f;
    alGetSource3f(_sourceId, AL_POSITION, &x, &y, &z);
    _recordError();
    return x;
}

void CDSoundSource::setPan(float panValue) {
    alSource3f(_sourceId, AL_POSITION, panValue, 0.0f, 0.0f);
    _recordError();
}

bool CDSoundSource::looping() {
    ALint value = AL_FALSE;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    _recordError();
    return value == AL_TRUE;
}

void CDSoundSource::setLooping(bool loopingValue) {
    alSourcei(_sourceId, AL_LOOPING, loopingValue ? AL_TRUE : AL_FALSE);
    _recordError();
}

bool CDSoundSource::isPlaying() {
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _recordError();
    return state == AL_PLAYING;
}

bool CDSoundSource::setSoundId(int soundId) {
    if (!_engine->validateBufferId(soundId)) return false;
    alGetError();
    // OpenAL refuses a new buffer on a source that is playing.
    if (isPlaying()) alSourceStop(_sourceId);
    const unsigned int buffer = _engine->_bufferNameForSound(soundId);
    alSourcei(_sourceId, AL_BUFFER, static_cast<ALint>(buffer));
    // On failure the old sound id and the engine's record of the attached buffer stay as they
    // were.
    if (!_recordError()) return false;
    _engine->_setAttachedBuffer(_sourceIndex, buffer);
    _soundId = soundId;
    return true;
}

float CDSoundSource::durationInSeconds() const {
    return _engine->bufferDurationInSeconds(_soundId);
}

bool CDSoundSource::play() {
    if (!enabled_) return false;
    // Drops an error left by earlier calls, which would make a successful play look failed.
    alGetError();
    alSourcePlay(_sourceId);
    const bool played = _recordError();
    if (!played && !CDSoundEngine::hasCurrentContext()) _engine->_postBadContext();
    return played;
}

bool CDSoundSource::stop() {
    alSourceStop(_sourceId);
    return _recordError();
}

bool CDSoundSource::pause() {
    alSourcePause(_sourceId);
    return _recordError();
}

bool CDSoundSource::rewind() {
    alSourceRewind(_sourceId);
    return _recordError();
}

void CDSoundSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (muteValue) {
        // Read before mute_ is set, while gain() still asks OpenAL. A gain of 0.8 is kept here and
        // OpenAL gets 0; setGain(0.5) while muted changes only the kept value, so unmuting applies
        // 0.5.
        _preMuteGain = gain();
        alSourcef(_sourceId, AL_GAIN, 0.0f);
        mute_ = true;
    } else {
        mute_ = false;
        alSourcef(_sourceId, AL_GAIN, _preMuteGain);
    }
    _recordError();
}

void CDSoundSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    if (!enabled_) stop();
}

}  // namespace CocosDenshion
