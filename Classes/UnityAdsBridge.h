#pragma once

#include <string>

// Hands the video client's notifications to the listener given to UnityAdsWrapper::Init. The client may
// notify on any thread: each notice reaches the listener on the main thread, after the timers of the next
// frame. Notices that find no listener are dropped.
class UnityAdsBridge {
public:
    static void PlacementReady(const std::string& placement);
    static void PlacementStarted(const std::string& placement);
    // Finish state 2 is a completed video; 0 (error) and 1 (skipped) are not.
    static void PlacementFinished(const std::string& placement, int finishState);
    static void Errored(const std::string& message);
};
