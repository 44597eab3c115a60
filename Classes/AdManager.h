#pragma once

#include <string>

#include "AdsTracker.h"

// When the game may show a banner, an interstitial between turns, the launch ad or a rewarded video,
// and what happens at the end of a video: the reward refreshed from the server (or granted here when
// the configuration says so), counted, announced by the reward popup one second later (or by the coin
// animation on the guess result scene) and told to the screens. Banners and full-screen ads exist only in
// the free edition; rewarded videos in both. Main thread only: the video networks' notices arrive there.
class AdManager {
public:
    static void ShowBanner();
    static void HideBanner();
    // The last banner call asked for a banner (in either edition).
    static bool IsBannerShown();
    // The room in design points a banner takes at the window's bottom: none in the paid edition.
    static float BannerRoom();

    static bool CanShowInterstitial();
    static void ShowInterstitial(AdSource source);
    static void PreloadInterstitial(AdSource source);
    static void PreloadPrestitial();
    static void ShowPrestitial();
    // The launch-ad rule; the user record is updated when it answers true.
    static bool CanShowPrestitial();
    static bool IsShowingAd();

    // Initialises the enabled video networks for the logged-in player.
    static void InitRewardAdProvider();
    static bool isAdColonyEnabled();
    static bool IsVideoAdAvailable();
    static bool IsCoinAdAvailable();
    static bool IsBombAdAvailable();
    static bool IsWordAdAvailable();
    static void PlayCoinRewardAd(const std::string& source);
    static void PlayBombRewardAd(const std::string& source);
    static void PlayWordRewardAd();
    static void PlayVideoAd();
    // The ad after a sent turn: the video between turns when its rule says so, else the interstitial.
    static void ShowTurnAd();

    // The interstitial-video rule between turns; it counts turns in the user record.
    static bool canShowAdColonyVideo();
    // The free-bomb video rule of the guessing board.
    static bool canShowW2EDelayedGuessAd();
    static void setShowW2EDelayedGuessAdSeen();
    static int getAdColonyGuessDelay();

    static void ShowRewardPopUp(const std::string& rewardName, int amount);
    static void SetAdsTracker(bool enabled);

    // The end of a video, as the networks' listeners report it.
    static void OnUnityAdFinish(const std::string& placement, bool completed);
    static void OnAdColonyReward(const std::string& currencyName, int amount, bool success);
    static void OnAdColonyFinished();

    // Tests: no banner asked for, no video pending, networks and ads back to their start.
    static void Reset();
};
