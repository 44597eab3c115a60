#pragma once

// Where a full-screen ad is requested: around a turn of the two-player game, or in the timed mode.
enum AdSource : int { AD_SOURCE_DRAW_GUESS = 0, AD_SOURCE_BLITZ_QUIZ = 1 };
// Which ad client: 0 the interstitial network, 1 and 2 the video networks.
enum AdNetwork : int { AD_NETWORK_MOPUB = 0, AD_NETWORK_FUSE = 1, AD_NETWORK_ADCOLONY = 2 };
enum AdEvent : int { AD_EVENT_REQUESTED = 0, AD_EVENT_SHOWN = 1, AD_EVENT_CLICKED = 2 };

// Counts full-screen ad requests and impressions with the analytics tracker, while the remote
// configuration has switched it on. Main thread only.
class AdsTracker {
public:
    static void SetEnabled(bool enabled);
    static void SetShowMode(AdSource source);
    static void LogRequested(AdSource source, AdNetwork network);
    static void LogShown(AdNetwork network);
    static void Log(AdNetwork network, AdEvent event);
};
