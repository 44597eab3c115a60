/*
 * Plays one long sound through a CDAudioPlayer that this class owns and replaces when load gets
 * another file. Volume, mute and loop count are kept here as well as in the player, so they can be
 * set before a file is loaded and carry over to the next player. The player's end-of-sound
 * callback is passed on to the delegate.
 */
#include "audio/CDLongAudioSource.h"

#include "audio/CDAudioManager.h"
#include "audio/CDUtilities.h"

namespace CocosDenshion {

CDLongAudioSource::CDLongAudioSource() = default;

CDLongAudioSource::~CDLongAudioSource() {
    delete audioSourcePlayer_;
}

void CDLongAudioSource::load(const std::string& filePath) {
    if (state_ == kLAS_Loaded && filePath == audioSourceFilePath_) {
        _resetToStart();
    } else {
        delete audioSourcePlayer_;
        audioSourcePlayer_ = nullptr;
        audioSourceFilePath_ = filePath;
        audioSourcePlayer_ = CDAudioPlayer::create(CDUtilities::fullPathFromRelativePath(filePath));
        if (audioSourcePlayer_) {
            audioSourcePlayer_->prepareToPlay();
            audioSourcePlayer_->setDelegate(this);
            // The delegate is told before volume and loops are applied below, so values it sets on
            // this source here still reach the new player.
            if (delegate_) delegate_->cdAudioSourceFileDidChange(this);
        }
    }
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setVolume(mute_ ? 0.0f : volume_);
        audioSourcePlayer_->setNumberOfLoops(numberOfLoops_);
    }
    state_ = kLAS_Loaded;
}

// Stopped at the start, not playing: restarting is left to the next play.
void CDLongAudioSource::_resetToStart() {
    pause();
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0.0);
}

void CDLongAudioSource::play() {
    if (!enabled_) return;
    systemPaused_ = false;
    paused_ = false;
    stopped_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

void CDLongAudioSource::stop() {
    paused_ = false;
    // This flag is what makes a later resume do nothing; play and rewind clear it.
    stopped_ = true;
    if (audioSourcePlayer_) audioSourcePlayer_->stop();
}

void CDLongAudioSource::pause() {
    paused_ = true;
    // Leaves stopped_ as it was, so a pause after a stop does not make resume work again.
    if (audioSourcePlayer_) audioSourcePlayer_->pause();
}

void CDLongAudioSource::rewind() {
    paused_ = false;
    if (audioSourcePlayer_) {
        audioSourcePlayer_->setCurrentTime(0.0);
        audioSourcePlayer_->play();
    }
    stopped_ = false;
}

void CDLongAudioSource::resume() {
    if (stopped_) return;
    paused_ = false;
    if (audioSourcePlayer_) audioSourcePlayer_->play();
}

bool CDLongAudioSource::isPlaying() {
    if (state_ == kLAS_Init || !audioSourcePlayer_) return false;
    return audioSourcePlayer_->isPlaying();
}

void CDLongAudioSource::setVolume(float newVolume) {
    // Remembered even while muted: with volume 0.8, mute, setVolume(0.3) and unmute, the player
    // goes from 0 to 0.3.
    volume_ = newVolume;
    if (state_ == kLAS_Loaded && !mute_ && audioSourcePlayer_) audioSourcePlayer_->setVolume(newVolume);
}

void CDLongAudioSource::setNumberOfLoops(int64_t loops) {
    if (audioSourcePlayer_) audioSourcePlayer_->setNumberOfLoops(loops);
    numberOfLoops_ = loops;
}

void CDLongAudioSource::setMute(bool muteValue) {
    if (muteValue == mute_) return;
    if (audioSourcePlayer_) audioSourcePlayer_->setVolume(muteValue ? 0.0f : volume_);
    mute_ = muteValue;
}

void CDLongAudioSource::setEnabled(bool enabledValue) {
    if (enabledValue == enabled_) return;
    enabled_ = enabledValue;
    // Enabling starts nothing by itself; it only lets play through again.
    if (enabled_) return;
    // Stopped rather than paused, so that resuming cannot bring it back while disabled.
    stop();
    if (audioSourcePlayer_) audioSourcePlayer_->setCurrentTime(0.0);
}

void CDLongAudioSource::update() {
    if (audioSourcePlayer_) audioSourcePlayer_->update();
}

void CDLongAudioSource::audioPlayerDidFinishPlaying(CDAudioPlayer*, bool) {
    if (delegate_) delegate_->cdAudioSourceDidFinishPlaying(this);
}

void CDLongAudioSource::audioPlayerBeginInterruption(CDAudioPlayer*) {}

void CDLongAudioSource::audioPlayerEndInterruption(CDAudioPlayer* player) {
    // Asks for the existing manager, so that the end of an interruption never creates one.
    // Background music stays silent when the manager has ruled music out; other channels play
    // again.
    CDAudioManager* manager = CDAudioManager::existingManager();
    if (backgroundMusic_ && manager && !manager->willPlayBackgroundMusic()) return;
    player->play();
}

}  // namespace CocosDenshion
