#pragma once

#include <rapidjson/document.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "2d/MenuItem.h"
#include "2d/Scene.h"
#include "AdManager.h"
#include "LocalNotificationManager.h"
#include "StandInAds.h"
#include "UnityAdsWrapper.h"
#include "base/Director.h"
#include "support/ScopedEnv.h"

namespace gametest {

// One setting of the stand-in ads (CC_ADS, CC_ADS_LOAD_SECONDS, CC_EDITION...) for the life of the
// object; the old value is put back after.
using AdsSetting = cctest::ScopedEnv;

// The "Skip" or "Close" button of the stand-in ad on the running scene; null when none shows.
inline cocos2d::MenuItem* StandInAdButton() {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    cocos2d::Node* layer = scene != nullptr ? scene->getChildByName(StandInAds::kAdName) : nullptr;
    if (layer == nullptr) return nullptr;
    for (cocos2d::Node* child : layer->getChildren())
        if (auto* button = dynamic_cast<cocos2d::MenuItem*>(child->getChildByName(StandInAds::kButtonName)))
            return button;
    return nullptr;
}

// Every stand-in ad still on the running scene ends through its own button, which takes its layer off at
// once; left to go with the scene, a layer would wait for a frame that a finished test never runs.
inline void CloseStandInAds() {
    while (cocos2d::MenuItem* button = StandInAdButton()) {
        button->activate();
        // One that had already ended leaves at the next frame by itself.
        if (StandInAdButton() == button) return;
    }
}

// The desktop stand-in's rewarded videos for tests of the screens that offer them, as a logged-in player
// gets them: the video network switched on the way the pre-login configuration does it and started for
// the player, each video loading in no scheduler time (ready after the next two frames: a timer's first
// tick only starts it) and answering as CC_ADS says ("video=nofill": never ready). A video that plays
// covers the running scene with the stand-in's grey layer; one that cannot play shows nothing.
class StandInVideos {
public:
    // The video network of the pre-login configuration, 5 coins or 1 bomb a video, as the loopback server
    // pays them.
    static constexpr const char* kNotifications =
        R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}})";

    explicit StandInVideos(const char* answer = "complete")
        : _answer("CC_ADS", answer), _loadAtOnce("CC_ADS_LOAD_SECONDS", "0") {
        SwitchNetwork(true);
        AdManager::InitRewardAdProvider();
    }
    ~StandInVideos() {
        CloseStandInAds();
        AdManager::Reset();
        SwitchNetwork(false);
    }
    StandInVideos(const StandInVideos&) = delete;
    StandInVideos& operator=(const StandInVideos&) = delete;

    // The stand-in's full-screen layers on the running scene: 1 while a video plays, 0 when none does.
    static int Playing() {
        cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
        if (scene == nullptr) return 0;
        int layers = 0;
        for (cocos2d::Node* child : scene->getChildren()) layers += child->getName() == StandInAds::kAdName;
        return layers;
    }
    // The placement is loaded and waiting: the one a video just played from is loading again.
    static bool Ready(const char* placement) { return UnityAdsWrapper::IsAdReady(placement); }

private:
    static void SwitchNetwork(bool on) {
        rapidjson::Document configuration;
        configuration.Parse(on ? R"({"unity_ads_config": {"unity_ads_enabled": true}})"
                               : R"({"unity_ads_config": {"unity_ads_enabled": false}})");
        LocalNotificationManager::ParseNotificationJson(&configuration);
    }

    AdsSetting _answer;
    AdsSetting _loadAtOnce;
};

}  // namespace gametest
