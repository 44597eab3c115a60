#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FreeCategoryRewardPlayedEvent.h"
#include "MainScreenFixture.h"
#include "RefreshCoinsAnimationEvent.h"
#include "RefreshRewardAdEvent.h"

class AdColonyRewardPopUp;

namespace gametest {

// Player A logged in on the loopback server, on the real main screen, with the ads configuration the
// test names (the "notifications" object of the pre-login document) and the stand-in ads answering as
// CC_ADS says. The screens' ad events are counted.
class AdsFixture : public MainScreenFixture {
protected:
    // The video network in charge, 5 coins or 1 bomb a video.
    static constexpr const char* kVideoAds =
        R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}})";
    // The same, the client granting each video's reward itself too.
    static constexpr const char* kVideoAdsRewardedLocally =
        R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_reward_locally": true,
            "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}})";

    explicit AdsFixture(std::string notifications = kVideoAds, const char* ads = "complete",
                        const char* edition = "paid");
    void Configure(gameserver::Options& options) override;
    void SetUp() override;
    void TearDown() override;

    void OnRewardRefresh(RefreshRewardAdEvent* event) { rewardRefreshes.push_back(event->value); }
    void OnCoinsAnimation(RefreshCoinsAnimationEvent* event) {
        coinAnimations.emplace_back(event->text, event->amount);
    }
    void OnCategoryReward(FreeCategoryRewardPlayedEvent*) { ++categoryEvents; }

    // The reward popup on the running scene; null when none.
    static AdColonyRewardPopUp* RewardPopUp();
    // The stand-in's full-screen ad on the running scene; null when none.
    static cocos2d::Node* ShownAd();
    // The player's coins and bombs as the server holds them.
    long long ServerCoins();
    int ServerBombs();
    // Frames until the video finished and was counted (or the limit).
    bool VideoCounted(int count);

    std::string notifications;
    std::vector<std::unique_ptr<ScopedEnv>> adsEnv;
    std::vector<int> rewardRefreshes;
    std::vector<std::pair<std::string, int>> coinAnimations;
    int categoryEvents = 0;
};

}  // namespace gametest
