// The main screen the login leads to, in the free edition, as the launched game draws it: the banner
// comes on the scene the player sees (not on the start-up scene the login replaces), and the
// watch-to-earn handle shows once a coin video gets ready after the screen has appeared.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include "AdManager.h"
#include "LocalNotificationManager.h"
#include "MainScene.h"
#include "ScreenAuditFixture.h"
#include "StandInAds.h"
#include "StandInVideos.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "game/ui/CustomButton.h"
#include "game/view/GameView.h"

namespace gametest {
namespace {

class FirstMainScreenAds : public ScreenAuditFixture {
protected:
    void TearDown() override {
        CloseStandInAds();
        AdManager::Reset();
        rapidjson::Document off;
        off.Parse(R"({"unity_ads_config": {"unity_ads_enabled": false}})");
        LocalNotificationManager::ParseNotificationJson(&off);
        ScreenAuditFixture::TearDown();
    }
};

TEST_F(FirstMainScreenAds, ShowsTheBannerAndTheHandleOfAVideoReadyASecondLater) {
    AdsSetting edition("CC_EDITION", "free");
    AdsSetting answer("CC_ADS", "complete");
    AdsSetting loading("CC_ADS_LOAD_SECONDS", "1");
    LaunchAt({960, 640});
    // The login has led to the main screen before a frame switched to the game's scene.
    stepFrame();
    auto* main = dynamic_cast<MainScene*>(TopScreen());
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->getW2EButton(), nullptr);
    EXPECT_FALSE(main->getW2EButton()->isVisible()) << "no video is ready yet";

    // The video network comes on with the screen already shown; its first video loads a second later.
    rapidjson::Document on;
    on.Parse(R"({"unity_ads_config": {"unity_ads_enabled": true}})");
    LocalNotificationManager::ParseNotificationJson(&on);
    AdManager::InitRewardAdProvider();
    for (int frame = 0; frame < 120; ++frame) director()->getScheduler()->update(1.0f / 60);
    stepFrame();
    ASSERT_TRUE(AdManager::IsCoinAdAvailable());
    EXPECT_TRUE(main->getW2EButton()->isVisible()) << "the handle of the ready video";

    cocos2d::Scene* shown = director()->getRunningScene();
    ASSERT_EQ(shown, GameView::sharedView()->scene);
    cocos2d::Node* banner = shown->getChildByName(StandInAds::kBannerName);
    ASSERT_NE(banner, nullptr) << "the banner is on the scene the player sees";
    EXPECT_TRUE(banner->isVisible());
    // Drawn: the stand-in's grey at the middle of the window's bottom edge.
    const cctest::RgbaImage frame = Frame();
    const uint8_t* p = frame.at(frame.width / 2, frame.height - 3);
    EXPECT_EQ(p[0], 128);
    EXPECT_EQ(p[1], 128);
    EXPECT_EQ(p[2], 128);
}

}  // namespace
}  // namespace gametest
