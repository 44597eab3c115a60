#include "AdManager.h"

namespace {

bool bannerShown = false;

}  // namespace

void AdManager::ShowBanner() {
    bannerShown = true;
}

void AdManager::HideBanner() {
    bannerShown = false;
}

bool AdManager::IsBannerShown() {
    return bannerShown;
}

void AdManager::Reset() {
    bannerShown = false;
}
