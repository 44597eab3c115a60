// The watch-to-earn bubble on the guess result scene the timed board hands over to after a right guess,
// with the stand-in video network serving the coin video and the loopback server confirming it, at
// several window sizes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "AdManager.h"
#include "DrawingGuessResultScene.h"
#include "HomeFixture.h"
#include "StandInAds.h"
#include "UnityAdsWrapper.h"
#include "Watch2EarnBubbleButton.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/view/screens/gameboard/PageTear.h"

namespace gametest {
namespace {

class WatchToEarnBubbleTest : public HomeFixture {
protected:
    WatchToEarnBubbleTest() {
        adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS", "complete"));
        adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS_LOAD_SECONDS", nullptr));
        adsEnv.push_back(std::make_unique<ScopedEnv>("CC_ADS_SECONDS", nullptr));
    }
    // Coin videos of 5 coins, offered after a timed guess.
    void Configure(gameserver::Options& options) override {
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5},)"
            R"( "adcolony_control_data": {"adcolony_blitz_quiz_reward": true}})";
    }
    void TearDown() override {
        cocos2d::Director* director = cocos2d::Director::getInstance();
        while (director->getRunningScene() != scene() && director->getRunningScene() != nullptr) {
            director->popScene();
            stepFrame();
        }
        HomeFixture::TearDown();
        adsEnv.clear();
    }

    // The board's tear ends in the result scene; no game is active in the timed mode. The director
    // switches scenes in its frame.
    void ShowResult(int code) {
        PageTear::Finish(Main(), code, 1);
        Frames(2);
        ASSERT_NE(dynamic_cast<DrawingGuessResultScene*>(Running()), nullptr);
    }
    static cocos2d::Scene* Running() { return cocos2d::Director::getInstance()->getRunningScene(); }
    static Watch2EarnBubbleButton* Bubble() {
        cocos2d::Scene* running = Running();
        if (running == nullptr) return nullptr;
        for (cocos2d::Node* child : running->getChildren()) {
            if (auto* bubble = dynamic_cast<Watch2EarnBubbleButton*>(child)) return bubble;
        }
        return nullptr;
    }
    // Coin rewards the server confirmed, by the place the video was started from.
    static std::vector<std::string> RewardedFrom() {
        std::vector<std::string> sources;
        for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
            if (call.counter == "unity_ads" && call.kingdom == "success_reward" && call.phylum == "coins")
                sources.push_back(call.family);
        }
        return sources;
    }

    std::vector<std::unique_ptr<ScopedEnv>> adsEnv;
};

TEST_P(WatchToEarnBubbleTest, ATappedBubblePlaysTheCoinVideoOnceAndGoes) {
    LogIn();
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    ShowResult(PageTear::kCorrectGuessCode);
    ASSERT_TRUE(PumpUntil([] { return Bubble() != nullptr && Bubble()->getDisplayedOpacity() == 255; }, 600));
    Watch2EarnBubbleButton* bubble = Bubble();
    EXPECT_EQ(bubble->getLocalZOrder(), 3);
    const cocos2d::Vec2 at = CentreOf(bubble);
    const cocos2d::Rect window(cocos2d::Director::getInstance()->getVisibleOrigin(),
                               cocos2d::Director::getInstance()->getVisibleSize());
    ASSERT_TRUE(window.containsPoint(at));
    TapAt(at);
    EXPECT_EQ(Bubble(), nullptr);
    EXPECT_NE(Running()->getChildByName(StandInAds::kAdName), nullptr);
    TapAt(at);
    // The video runs its three seconds; the server confirms the reward.
    ASSERT_TRUE(PumpUntil([] { return !RewardedFrom().empty(); }, 1200));
    PumpFrames(120);
    EXPECT_EQ(RewardedFrom(), (std::vector<std::string>{"weekly_challenge_winlose_screen"}));
}

TEST_P(WatchToEarnBubbleTest, ABubbleWhoseVideoWentPlaysNothingAndStillGoes) {
    LogIn();
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    ShowResult(PageTear::kCorrectGuessCode);
    ASSERT_TRUE(PumpUntil([] { return Bubble() != nullptr && Bubble()->getDisplayedOpacity() == 255; }, 600));
    UnityAdsWrapper::Reset();
    ASSERT_FALSE(AdManager::IsCoinAdAvailable());
    TapAt(CentreOf(Bubble()));
    EXPECT_EQ(Bubble(), nullptr);
    PumpFrames(300);
    EXPECT_EQ(Running()->getChildByName(StandInAds::kAdName), nullptr);
    EXPECT_TRUE(RewardedFrom().empty());
}

TEST_P(WatchToEarnBubbleTest, AWrongGuessOffersNoBubble) {
    LogIn();
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    ShowResult(PageTear::kFailedGuessCode);
    PumpFrames(600);
    EXPECT_EQ(Bubble(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Windows, WatchToEarnBubbleTest, ::testing::ValuesIn(kHomeWindows),
                         [](const ::testing::TestParamInfo<HomeWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
