#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/MoviePlayerNative.h"
#include "ui/VideoPlayer.h"

NS_CC_BEGIN

// The engine's side of the platform movie player: one player per source, in a view over the GL view
// at a frame in view points, reporting playing, paused, stopped and completed to the video player
// that owns it.
class UIVideoViewWrapperIos : public MoviePlayerNative::Observer {
public:
    using Factory = std::function<std::unique_ptr<MoviePlayerNative>(int sourceType, const std::string& url)>;
    // setURL sources.
    static constexpr int kSourceLocalFile = 0;
    static constexpr int kSourceNetworkURL = 1;

    explicit UIVideoViewWrapperIos(experimental::ui::VideoPlayer* videoPlayer,
                                   Factory factory = createMoviePlayerNative);
    ~UIVideoViewWrapperIos() override;
    UIVideoViewWrapperIos(const UIVideoViewWrapperIos&) = delete;
    UIVideoViewWrapperIos& operator=(const UIVideoViewWrapperIos&) = delete;

    MoviePlayerNative* getMoviePlayer() const { return _moviePlayer.get(); }

    void setFrame(int left, int top, int width, int height);
    void setFullScreenEnabled(bool enabled);
    bool isFullScreenEnabled() const;
    void setURL(int source, const std::string& url);
    void seekTo(float seconds);
    void setVisible(bool visible);
    void setKeepRatioEnabled(bool enabled);
    void play();
    void pause();
    void stop();
    void resume();

    void videoFinished() override;
    void playStateChange() override;

private:
    void dismantlePlayer();
    void report(experimental::ui::VideoPlayer::EventType event);
    Rect storedFrame() const;

    int _left = 0;
    int _top = 0;
    int _width = 0;
    int _height = 0;
    bool _keepRatioEnabled = false;
    experimental::ui::VideoPlayer* _videoPlayer = nullptr;
    std::unique_ptr<MoviePlayerNative> _moviePlayer;
    Factory _factory;
};

NS_CC_END
