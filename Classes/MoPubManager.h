#pragma once

#include <memory>

#include "math/Size.h"

namespace cocos2d {
class Node;
}

// The ad-mediation client's side of the banner, the interstitial and the launch ad, over the stand-in
// ads (StandInAds): the banner is the grey node "StandInBanner", 320 x 50 device points (728 x 90 on a
// tablet) at the bottom centre of the running scene, and the full-screen ads are the stand-in's grey layer.
class MoPubManager {
public:
    static MoPubManager* getInstance();

    // Shows the banner (made on first use, one node for the run) or hides it; true either way.
    bool displayBanner(bool show);
    // A new interstitial replaces the one before and starts loading.
    void PrecacheInterstitial();
    // Shows the loaded interstitial; one not loaded is not shown and not retried.
    void ShowInterstitial();
    // A new launch ad replaces the one before and starts loading.
    void PrecachePrestitial();
    // Shows the launch ad now if loaded, else as soon as it loads; each load shows once.
    void ShowPrestitial();
    // True while the launch ad or the interstitial is on screen.
    bool IsShowingAd() const;

    // The banner node; null before the first show.
    cocos2d::Node* GetBanner() const;
    // The banner's size in design points on this window: the ad sizes are the device's points, which a
    // phone has 320 of and a tablet 768 of across its short side.
    static cocos2d::Size BannerSize();
    // Tests: no banner, no ads loaded or shown.
    static void Reset();

private:
    struct FullScreenAd;
    MoPubManager();
    void startBanner();
    void hideBanner();
    std::shared_ptr<FullScreenAd> load(const char* kind);
    static void present(const std::shared_ptr<FullScreenAd>& ad);

    cocos2d::Node* _banner = nullptr;
    int _bannerLoad = 0;
    std::shared_ptr<FullScreenAd> _interstitial;
    std::shared_ptr<FullScreenAd> _prestitial;
};
