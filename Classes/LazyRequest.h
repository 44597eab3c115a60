#pragma once

#include <functional>
#include <string>

namespace cocos2d {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace cocos2d

// A receiver of lazy-request answers; userData is always null.
class ILazyRequestCallBack {
public:
    virtual ~ILazyRequestCallBack() = default;
    virtual void LazyReqCallback(cocos2d::network::HttpClient* client,
                                 cocos2d::network::HttpResponse* response, void* userData) = 0;
};

// Higher goes first.
using _LazyPriority = int;

// Low-priority GET requests (pictures) sent behind the game-server traffic: they wait in a priority
// queue, go out at most two at a time, only while the game-server transport has nothing outstanding,
// and not at all while paused (from start-up until the player's records are loaded). Main thread only.
class LazyRequest {
public:
    static constexpr int kMaxInFlight = 2;

    // Calls into other parts of the game, plugged in at start-up; until then they do nothing.
    struct Links {
        // Each time the queue may send; the first call reports the start-up timings.
        std::function<void()> fireTracking;
    };
    static Links& GetLinks();

    static void Get(std::string url, std::string tag, ILazyRequestCallBack* callback, void* userData,
                    _LazyPriority priority);
    static void setPause(bool paused);
    static void resumeLoading();
    static void processQueue();
    // Sends one GET now; returns the next handle of this queue's own counter.
    static int fireRequest(std::string url, std::string tag, ILazyRequestCallBack* callback,
                           const void* userData);
    static void onHttpRequestCompleted(cocos2d::network::HttpClient* client,
                                       cocos2d::network::HttpResponse* response);

    static int GetPendingRequests();
    static size_t GetQueuedRequests();
    // Back to the start-up state: paused, nothing queued. For tests; only when nothing is in flight.
    static void Reset();
};
