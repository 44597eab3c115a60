/*
 * Forwards each ad request of the game to the shared MoPubManager and keeps no state, so callers
 * need not include the manager themselves.
 */
#include "kdads.h"

#include "MoPubManager.h"

namespace kdads {

void ShowBanner() {
    MoPubManager::getInstance()->displayBanner(true);
}

void HideBanner() {
    MoPubManager::getInstance()->displayBanner(false);
}

void PreloadInterstitial() {
    MoPubManager::getInstance()->PrecacheInterstitial();
}

void ShowInterstitial() {
    MoPubManager::getInstance()->ShowInterstitial();
}

void PreloadPrestitial() {
    MoPubManager::getInstance()->PrecachePrestitial();
}

void ShowPrestitial() {
    MoPubManager::getInstance()->ShowPrestitial();
}

bool IsShowingAd() {
    return MoPubManager::getInstance()->IsShowingAd();
}

// Read from a static function, so asking for the height does not fetch the manager instance.
float BannerHeight() {
    return MoPubManager::BannerSize().height;
}

}  // namespace kdads
