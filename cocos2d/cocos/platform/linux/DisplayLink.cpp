#include "platform/linux/DisplayLink.h"

#include <thread>

#include "base/Director.h"
#include "platform/GLView.h"
#include "platform/linux/GLSurfaceView.h"

NS_CC_BEGIN

namespace {

DisplayLink* s_sharedDisplayLink = nullptr;

}  // namespace

DisplayLink* DisplayLink::getInstance() {
    if (s_sharedDisplayLink == nullptr) s_sharedDisplayLink = new DisplayLink();
    return s_sharedDisplayLink;
}

bool DisplayLink::exists() {
    return s_sharedDisplayLink != nullptr;
}

void DisplayLink::destroy() {
    DisplayLink* link = s_sharedDisplayLink;
    if (link == nullptr) return;
    link->stopMainLoop();
    s_sharedDisplayLink = nullptr;
    // The director's purge ends the link from inside its own tick; the tick deletes it on return.
    if (link->_ticking) {
        link->_destroyAfterTick = true;
        return;
    }
    delete link;
}

void DisplayLink::setClock(Clock clock) {
    _clock = std::move(clock);
}

std::chrono::steady_clock::time_point DisplayLink::now() const {
    return _clock ? _clock() : std::chrono::steady_clock::now();
}

std::chrono::steady_clock::duration DisplayLink::period() const {
    // Frame intervals below one refresh are not honoured by a display link; it keeps to every refresh.
    const int refreshes = _interval < 1 ? 1 : _interval;
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(refreshes) / kRefreshRate));
}

void DisplayLink::startMainLoop() {
    stopMainLoop();
    _linked = true;
    _nextDeadline = now() + period();
}

void DisplayLink::stopMainLoop() {
    _linked = false;
}

void DisplayLink::setAnimationInterval(double seconds) {
    stopMainLoop();
    _interval = static_cast<int>(seconds * kRefreshRate);
    startMainLoop();
}

bool DisplayLink::tick(std::chrono::steady_clock::time_point now) {
    if (!_linked || now < _nextDeadline) return false;
    // Deadlines stay on the refresh grid; refreshes missed while late are skipped, not made up, and
    // counted rather than stepped over one by one (a process stopped for days has missed millions).
    const auto step = period();
    _nextDeadline += step * ((now - _nextDeadline) / step + 1);
    _ticking = true;
    doCaller();
    _ticking = false;
    if (_destroyAfterTick) delete this;
    return true;
}

void DisplayLink::doCaller() {
    if (!_isAppActive) return;
    Director* director = Director::getInstance();
    GLView* glView = director->getOpenGLView();
    if (glView) {
        auto* surface = static_cast<GLSurfaceView*>(glView->getEAGLView());
        if (surface) surface->makeCurrent();
    }
    director->mainLoop();
}

void DisplayLink::run(const std::function<void()>& afterTick) {
    while (s_sharedDisplayLink != nullptr && s_sharedDisplayLink->isRunning()) {
        DisplayLink* link = s_sharedDisplayLink;
        std::this_thread::sleep_until(link->getNextDeadline());
        Director* director = Director::getInstance();
        const unsigned int framesBefore = director->getTotalFrames();
        link->tick(link->now());
        // The purge at the end of the program destroys the link together with the director.
        if (s_sharedDisplayLink == nullptr) return;
        GLView* glView = director->getOpenGLView();
        if (glView) {
            // A phone delivers input whether or not frames are drawn; here the window is only
            // heard when polled, so a tick that drew nothing polls it itself.
            if (director->getTotalFrames() == framesBefore) glView->pollEvents();
            if (glView->windowShouldClose()) director->end();
        }
        if (afterTick) afterTick();
    }
}

NS_CC_END
