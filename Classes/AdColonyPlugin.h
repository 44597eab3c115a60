#pragma once

#include <string>

class IAdColonyListener;
class StandInVideoNetwork;

// The plug-in host's video network: its client is this build's stand-in network "adcolony"
// (StandInVideoNetwork) with the ads "coin", "bomb", "Word" and the unrewarded "video". Notices reach the
// listener on the main thread, after the timers of the next frame.
class AdColonyPlugin {
public:
    static constexpr int kStatusReady = 3;

    static void Init();
    static void SetListener(IAdColonyListener* listener);
    // The player id the reward callback names.
    static void SetCustomID(const std::string& id);
    // kStatusReady when the ad can be shown; 0 otherwise and before Init.
    static int GetStatus(const std::string& adName);
    static void Show(const std::string& adName);
    static bool IsVideoRunning();
    static StandInVideoNetwork& Client();
    // Tests: no listener, the client not initialised.
    static void Reset();
};
