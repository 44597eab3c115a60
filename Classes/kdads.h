#pragma once

// The game's calls into the ad-mediation client: banner, interstitial between turns and launch ad. They
// forward to MoPubManager.
namespace kdads {

void ShowBanner();
void HideBanner();
void PreloadInterstitial();
void ShowInterstitial();
void PreloadPrestitial();
void ShowPrestitial();
bool IsShowingAd();

}  // namespace kdads
