#pragma once

#include <chrono>
#include <functional>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// The frame tick of the Linux build, standing in for the phone's display-link caller. There is no
// vertical sync to follow here, so the link is a timer of its own at a 60 Hz refresh rate: it fires
// on every interval-th refresh, on absolute deadlines, and a late tick does not make later ones
// bunch up (missed refreshes are skipped, as a display link skips them). Each tick calls the
// director's mainLoop with the GL view's context current.
//
//   DisplayLink::getInstance()->startMainLoop();   // Application::run does this
//   DisplayLink::run();                            // the program's run loop, until the link is destroyed
//
// Tests drive ticks themselves: setClock() with a fake clock, then tick(now) at chosen times.
class DisplayLink {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr int kRefreshRate = 60;

    // The shared instance, made on first use.
    static DisplayLink* getInstance();
    // Stops the link and forgets the shared instance; safe from inside a tick.
    static void destroy();
    static bool exists();
    // The run loop: sleeps until each deadline and ticks, until the link is destroyed or stopped.
    // afterTick, when given, runs after every tick that found the link still there.
    static void run(const std::function<void()>& afterTick = nullptr);

    // Replaces the link with a fresh one whose first tick is one interval from now.
    void startMainLoop();
    void stopMainLoop();
    // interval = seconds x 60, truncated; the link is made again with it.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    void setInterval(int interval) { _interval = interval; }

    // The application's active state; ticks are skipped while it is inactive.
    void appDidBecomeActive() { _isAppActive = true; }
    void appDidBecomeInactive() { _isAppActive = false; }
    bool isAppActive() const { return _isAppActive; }

    // Whether a link is installed and ticking.
    bool isRunning() const { return _linked; }
    std::chrono::steady_clock::time_point getNextDeadline() const { return _nextDeadline; }
    // Fires one tick when the deadline has passed at `now`; returns whether it fired.
    bool tick(std::chrono::steady_clock::time_point now);
    // The link's callback: one frame of the director, unless the application is inactive.
    void doCaller();

    void setClock(Clock clock);

private:
    DisplayLink() = default;
    std::chrono::steady_clock::time_point now() const;
    std::chrono::steady_clock::duration period() const;

    bool _linked = false;
    int _interval = 1;
    bool _isAppActive = true;
    std::chrono::steady_clock::time_point _nextDeadline;
    Clock _clock;
    bool _ticking = false;
    bool _destroyAfterTick = false;
};

NS_CC_END
