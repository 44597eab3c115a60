#pragma once

#include <string>

class IUnityAdsListener;
class StandInVideoNetwork;

// The first rewarded-video network: its client is this build's stand-in network "unity"
// (StandInVideoNetwork), whose notices reach the listener through UnityAdsBridge.
class UnityAdsWrapper {
public:
    // Keeps the player id (the server id of every show) and the listener, and (re)initialises the
    // client. Always true.
    static bool Init(const std::string& userId, bool testMode, IUnityAdsListener* listener);
    static bool IsAdReady(const std::string& placement);
    // Shows a ready placement; one not ready shows nothing and nobody is told.
    static void ShowAd(const std::string& placement);
    static IUnityAdsListener* GetListener();
    // The client, for tests.
    static StandInVideoNetwork& Client();
    // Tests: no player, no listener, the client not initialised.
    static void Reset();
};
