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
// The banner's height in design points on this window.
float BannerHeight();

}  // namespace kdads
