#pragma once

#include <memory>
#include <string>

#include "math/Rect.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The platform's movie player as the video view sees it: one player per source, with a view laid
// over the GL view, and two notifications (playback finished, playback state changed) delivered to
// its observers on the main thread.
class MoviePlayerNative {
public:
    enum class PlaybackState { STOPPED = 0, PLAYING = 1, PAUSED = 2, INTERRUPTED = 3, SEEKING_FORWARD = 4,
                               SEEKING_BACKWARD = 5 };
    // Movie source types: a file, or a network stream.
    static constexpr int kSourceFile = 1;
    static constexpr int kSourceStreaming = 2;
    // Scaling modes.
    static constexpr int kScalingAspectFit = 1;
    static constexpr int kScalingFill = 3;
    static constexpr int kControlStyleEmbedded = 1;

    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void videoFinished() = 0;
        virtual void playStateChange() = 0;
    };

    virtual ~MoviePlayerNative() = default;

    virtual void addObserver(Observer* observer) = 0;
    virtual void removeObserver(Observer* observer) = 0;

    virtual PlaybackState getPlaybackState() const = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void setCurrentPlaybackTime(float seconds) = 0;
    virtual void setFullscreen(bool fullscreen, bool animated) = 0;
    virtual bool isFullscreen() const = 0;
    virtual void setScalingMode(int mode) = 0;
    virtual void setAllowsAirPlay(bool allows) = 0;
    virtual void setControlStyle(int style) = 0;

    // The player's view.
    virtual void setViewFrame(const Rect& frame) = 0;
    virtual void setViewHidden(bool hidden) = 0;
    virtual void setViewUserInteractionEnabled(bool enabled) = 0;
    // The background view, the view and each of the view's direct subviews.
    virtual void clearViewBackgrounds() = 0;
    // parentView: the platform view of the engine's GL view (null where it has none).
    virtual void addViewTo(void* parentView) = 0;
    virtual void removeViewFromSuperview() = 0;
};

// A player for a network URL (kSourceStreaming) or a file path (kSourceFile); null where the platform
// has no movie player.
std::unique_ptr<MoviePlayerNative> createMoviePlayerNative(int sourceType, const std::string& location);

NS_CC_END
