#pragma once

// Ads. This application shows none: the banner calls only remember whether a banner was asked for,
// so that the boards that ask for one can be checked.
class AdManager {
public:
    static void ShowBanner();
    static void HideBanner();
    static bool IsBannerShown();
    // Tests: no banner asked for.
    static void Reset();
};
