/*
 * Drives a native movie player made by a factory, replacing it whenever setURL is called. The
 * frame and the keep-ratio choice live in the wrapper, so they can be set before a player exists
 * and carry over to the next one; other controls do nothing without a player. Native notifications
 * arrive through playStateChange and videoFinished and go to the owning video player as integer
 * event codes. A source has to be set before play can have an effect.
 */
#include "ui/UIVideoViewWrapperIos.h"

#include <utility>

#include "base/Director.h"
#include "platform/GLView.h"

NS_CC_BEGIN

using experimental::ui::VideoPlayer;

UIVideoViewWrapperIos::UIVideoViewWrapperIos(VideoPlayer* videoPlayer, Factory factory)
    : _videoPlayer(videoPlayer), _factory(std::move(factory)) {}

UIVideoViewWrapperIos::~UIVideoViewWrapperIos() {
    dismantlePlayer();
    _videoPlayer = nullptr;
}

// Does nothing without a player, so both setURL and the destructor can call it unconditionally.
void UIVideoViewWrapperIos::dismantlePlayer() {
    if (!_moviePlayer) return;
    // Observing stops first, so that stopping the player reports nothing to an owner going away.
    _moviePlayer->removeObserver(this);
    _moviePlayer->stop();
    _moviePlayer->removeViewFromSuperview();
    _moviePlayer.reset();
}

Rect UIVideoViewWrapperIos::storedFrame() const {
    return Rect(static_cast<float>(_left), static_cast<float>(_top), static_cast<float>(_width),
                static_cast<float>(_height));
}

// Stored even without a player; play applies the stored frame later.
void UIVideoViewWrapperIos::setFrame(int left, int top, int width, int height) {
    _left = left;
    _top = top;
    _width = width;
    _height = height;
    if (_moviePlayer) _moviePlayer->setViewFrame(storedFrame());
}

void UIVideoViewWrapperIos::setFullScreenEnabled(bool enabled) {
    if (_moviePlayer) _moviePlayer->setFullscreen(enabled, true);
}

bool UIVideoViewWrapperIos::isFullScreenEnabled() const {
    return _moviePlayer && _moviePlayer->isFullscreen();
}

// The old player is gone before the new one is requested, so a missing factory or a failed
// creation leaves the wrapper without a player. Full-screen and hidden settings made on the old
// player are not carried over.
void UIVideoViewWrapperIos::setURL(int source, const std::string& url) {
    dismantlePlayer();
    if (!_factory) return;
    // Any source value other than kSourceNetworkURL is treated as a local file.
    if (source == kSourceNetworkURL)
        _moviePlayer = _factory(MoviePlayerNative::kSourceStreaming, url);
    else
        _moviePlayer = _factory(MoviePlayerNative::kSourceFile, url);
    if (!_moviePlayer) return;

    _moviePlayer->setAllowsAirPlay(false);
    _moviePlayer->setControlStyle(MoviePlayerNative::kControlStyleEmbedded);
    _moviePlayer->setViewUserInteractionEnabled(true);
    _moviePlayer->clearViewBackgrounds();
    _moviePlayer->setScalingMode(_keepRatioEnabled ? MoviePlayerNative::kScalingAspectFit
                                                   : MoviePlayerNative::kScalingFill);
    GLView* view = Director::getInstance()->getOpenGLView();
    _moviePlayer->addViewTo(view ? view->getEAGLView() : nullptr);
    // Observing starts after the setup, so state changes caused by the calls above are not
    // reported.
    _moviePlayer->addObserver(this);
}

void UIVideoViewWrapperIos::seekTo(float seconds) {
    if (_moviePlayer) _moviePlayer->setCurrentPlaybackTime(seconds);
}

void UIVideoViewWrapperIos::setVisible(bool visible) {
    if (_moviePlayer) _moviePlayer->setViewHidden(!visible);
}

void UIVideoViewWrapperIos::setKeepRatioEnabled(bool enabled) {
    _keepRatioEnabled = enabled;
    if (_moviePlayer)
        _moviePlayer->setScalingMode(enabled ? MoviePlayerNative::kScalingAspectFit : MoviePlayerNative::kScalingFill);
}

void UIVideoViewWrapperIos::play() {
    if (!_moviePlayer) return;
    // setURL does not position the new view, so a frame stored earlier is applied here before
    // playback starts.
    _moviePlayer->setViewFrame(storedFrame());
    _moviePlayer->play();
}

void UIVideoViewWrapperIos::pause() {
    if (_moviePlayer) _moviePlayer->pause();
}

void UIVideoViewWrapperIos::stop() {
    if (_moviePlayer) _moviePlayer->stop();
}

// Restricted to the paused state, so a stopped player is not started again by resume.
void UIVideoViewWrapperIos::resume() {
    if (_moviePlayer && _moviePlayer->getPlaybackState() == MoviePlayerNative::PlaybackState::PAUSED)
        _moviePlayer->play();
}

void UIVideoViewWrapperIos::report(VideoPlayer::EventType event) {
    if (_videoPlayer) _videoPlayer->onPlayEvent(static_cast<int>(event));
}

// Maps the native state to an event for the owner; states other than these three are dropped.
void UIVideoViewWrapperIos::playStateChange() {
    if (!_moviePlayer) return;
    switch (_moviePlayer->getPlaybackState()) {
        case MoviePlayerNative::PlaybackState::STOPPED: report(VideoPlayer::EventType::STOPPED); break;
        case MoviePlayerNative::PlaybackState::PLAYING: report(VideoPlayer::EventType::PLAYING); break;
        case MoviePlayerNative::PlaybackState::PAUSED: report(VideoPlayer::EventType::PAUSED); break;
        default: break;
    }
}

void UIVideoViewWrapperIos::videoFinished() {
    // A finish caused by stopping was already reported as stopped.
    if (_moviePlayer && _moviePlayer->getPlaybackState() != MoviePlayerNative::PlaybackState::STOPPED)
        report(VideoPlayer::EventType::COMPLETED);
}

NS_CC_END
