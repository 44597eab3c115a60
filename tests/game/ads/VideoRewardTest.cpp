// Rewarded videos end to end: the stand-in video network shows its grey layer for its scripted time,
// the loopback server confirms the completion (under the faults of a real connection), the client reads
// the balance back and the reward popup follows one second later on whatever scene runs by then.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "AdColonyRewardPopUp.h"
#include "AdManager.h"
#include "AdsFixture.h"
#include "CoinScreenController.h"
#include "CoinShopMenu.h"
#include "CoinShopScene.h"
#include "CurrencyManager.h"
#include "DrawingGuessResultScene.h"
#include "GameSettings.h"
#include "StandInAds.h"
#include "StandInVideoNetwork.h"
#include "TitleBar.h"
#include "UnityAdsBridge.h"
#include "UnityAdsWrapper.h"
#include "base/Director.h"
#include "game/ui/BaseMenu.h"
#include "game/ui/Popup.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

std::vector<std::string> LabelTexts(cocos2d::Node* node) {
    std::vector<std::string> texts;
    if (auto* label = dynamic_cast<cocos2d::Label*>(node)) texts.push_back(label->getString());
    for (cocos2d::Node* child : node->getChildren())
        for (const std::string& text : LabelTexts(child)) texts.push_back(text);
    return texts;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class VideoRewardTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        LogIn();
        ASSERT_TRUE(PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    }
};

struct CallbackFault {
    const char* name;
    std::vector<gameserver::FaultKind> faults;
    // The coins the player holds afterwards, and whether the popup shows.
    int coins;
};

class VideoRewardFaultTest : public VideoRewardTest, public ::testing::WithParamInterface<CallbackFault> {};

// A completed coin video: the server's confirmation goes again until the server answers it, through lost
// and cut replies and 500s; the player holds the coins once, the title bar's balance agrees, and "Coins!"
// shows 1.0 s after the confirmation.
TEST_P(VideoRewardFaultTest, TheRewardIsCreditedOnceOrNotAtAll) {
    for (const gameserver::FaultKind kind : GetParam().faults)
        server->GetFaults().Add({kind, 0, nullptr, "adnetwork/reward"});
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    ASSERT_NE(ShownAd(), nullptr);
    const bool credited = GetParam().coins > 0;
    if (!credited) {
        ASSERT_TRUE(PumpUntil(
            [] {
                return !AdManager::IsShowingAd() && !UnityAdsWrapper::IsAdReady("coin") &&
                       ShownAd() == nullptr;
            },
            600));
        PumpFrames(400);
        EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 0);
        EXPECT_EQ(RewardPopUp(), nullptr);
        EXPECT_TRUE(rewardRefreshes.empty());
        EXPECT_EQ(ServerCoins(), 0);
        EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 0);
        return;
    }
    ASSERT_TRUE(VideoCounted(1));
    PumpFrames(50);
    EXPECT_EQ(RewardPopUp(), nullptr) << "not before 1.0 s";
    PumpFrames(15);
    AdColonyRewardPopUp* popup = RewardPopUp();
    ASSERT_NE(popup, nullptr);
    const std::vector<std::string> texts = LabelTexts(popup);
    EXPECT_TRUE(Contains(texts, "Coins!"));
    EXPECT_TRUE(Contains(texts, "You earned 5 coins."));
    EXPECT_EQ(rewardRefreshes, std::vector<int>{0});
    EXPECT_EQ(ServerCoins(), GetParam().coins);
    EXPECT_TRUE(PumpUntil([] { return CurrencyManager::GetInstance()->getCoinCount() == GetParam().coins; }));
    PumpFrames(300);
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward", "coins"), 1);
    EXPECT_EQ(ServerCoins(), GetParam().coins);
}

using gameserver::FaultKind;

INSTANTIATE_TEST_SUITE_P(
    Faults, VideoRewardFaultTest,
    ::testing::Values(CallbackFault{"None", {}, 5},
                      CallbackFault{"ReplyDroppedAfterTheCredit", {FaultKind::CarryOutThenDropReply}, 5},
                      CallbackFault{"TwoServerErrors", {FaultKind::ServerError, FaultKind::ServerError}, 5},
                      CallbackFault{"ReplyCut", {FaultKind::TruncateBody}, 5},
                      CallbackFault{"FourServerErrors",
                                    {FaultKind::ServerError, FaultKind::ServerError, FaultKind::ServerError,
                                     FaultKind::ServerError},
                                    5},
                      CallbackFault{"EveryReplyLostAfterTheCredit",
                                    {FaultKind::CarryOutThenDropReply, FaultKind::CarryOutThenDropReply,
                                     FaultKind::CarryOutThenDropReply, FaultKind::CarryOutThenDropReply},
                                    5}),
    [](const ::testing::TestParamInfo<CallbackFault>& info) { return std::string(info.param.name); });

// A video whose reward the client grants itself as well ("unity_ads_reward_locally"), under the
// completion's id: the network's confirmation and the client's grant name one completion, which the
// server pays once, whoever asks first and however many replies to the confirmation were lost after
// its credit. The popup names the video's reward and the counts shown end at the server's.
struct LocalGrantCase {
    const char* name;
    bool bombVideo;
    int lostReplies;
};

class RewardedLocallyVideoTest : public AdsFixture, public ::testing::WithParamInterface<LocalGrantCase> {
protected:
    RewardedLocallyVideoTest() : AdsFixture(kVideoAdsRewardedLocally) {}
    void SetUp() override {
        AdsFixture::SetUp();
        LogIn();
        ASSERT_TRUE(
            PumpUntil([] { return AdManager::IsCoinAdAvailable() && AdManager::IsBombAdAvailable(); }, 240));
    }
};

TEST_P(RewardedLocallyVideoTest, TheVideoIsPaidOnceAndTheCountShownIsTheServers) {
    const LocalGrantCase& video = GetParam();
    const long long coinsBefore = ServerCoins();
    const int bombsBefore = ServerBombs();
    for (int lost = 0; lost < video.lostReplies; ++lost)
        server->GetFaults().Add({FaultKind::CarryOutThenDropReply, 0, nullptr, "adnetwork/reward"});
    if (video.bombVideo)
        AdManager::PlayBombRewardAd("bomb_shop");
    else
        AdManager::PlayCoinRewardAd("coin_shop");
    ASSERT_TRUE(VideoCounted(1));
    PumpFrames(65);
    AdColonyRewardPopUp* popup = RewardPopUp();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(Contains(LabelTexts(popup), video.bombVideo ? "You earned 1 bombs." : "You earned 5 coins."));
    PumpFrames(300);
    CurrencyManager* shown = CurrencyManager::GetInstance();
    EXPECT_EQ(ServerCoins(), coinsBefore + (video.bombVideo ? 0 : 5));
    EXPECT_EQ(ServerBombs(), bombsBefore + (video.bombVideo ? 1 : 0));
    EXPECT_EQ(shown->getCoinCount(), ServerCoins());
    EXPECT_EQ(shown->getBombCount(), ServerBombs());
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 1);
}

INSTANTIATE_TEST_SUITE_P(Videos, RewardedLocallyVideoTest,
                         ::testing::Values(LocalGrantCase{"Coins", false, 0},
                                           LocalGrantCase{"CoinsEveryConfirmationReplyLost", false, 4},
                                           LocalGrantCase{"Bombs", true, 0},
                                           LocalGrantCase{"BombsEveryConfirmationReplyLost", true, 4}),
                         [](const ::testing::TestParamInfo<LocalGrantCase>& info) {
                             return info.param.name;
                         });

// The coin shop's video button tapped twice a tenth of a second apart: the video covers the screen at
// Z 1000 and takes every touch until it goes, so one video plays and the server credits it once.
TEST_F(VideoRewardTest, TheShopsVideoButtonTappedTwiceInATenthOfASecondPlaysOneVideo) {
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
    ScreenManager::sharedManager()->registerScreen(ScreenID::COIN_SHOP, &CoinShopScene::createScreen);
    Board()->setController(GameboardModel::STATE_COIN_SHOP, new CoinScreenController());
    const cocos2d::Vec2 plus = CentreOf(Main()->getTitleBar()->getCoinPlusButton());
    Tap(plus.x, plus.y);
    ASSERT_TRUE(Settled());
    auto* shop = dynamic_cast<CoinShopScene*>(TopScreen());
    ASSERT_NE(shop, nullptr);
    // The video's row comes first.
    cocos2d::Node* videoButton = nullptr;
    for (cocos2d::Node* item : shop->getCoinMenu()->getMenu()->getChildren())
        for (cocos2d::Node* row : item->getChildren())
            if (cocos2d::Node* found = row->getChildByName(BaseMenu::kButtonChildName); found && !videoButton)
                videoButton = found;
    ASSERT_NE(videoButton, nullptr);
    const cocos2d::Vec2 at = CentreOf(videoButton);
    Tap(at.x, at.y);
    PumpFrames(6);
    Tap(at.x, at.y);
    cocos2d::Node* ad = ShownAd();
    ASSERT_NE(ad, nullptr);
    EXPECT_EQ(ad->getLocalZOrder(), StandInAds::kZOrder);
    int ads = 0;
    for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
        ads += child->getName() == StandInAds::kAdName;
    EXPECT_EQ(ads, 1);
    ASSERT_TRUE(VideoCounted(1));
    PumpFrames(300);
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 1);
    EXPECT_EQ(ServerCoins(), 5);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 5);
}

// The server pays twenty videos a player a day: once the day's twentieth is confirmed, the coin video
// is no longer offered and asking for it plays nothing.
TEST_F(VideoRewardTest, AfterTheDaysTwentiethPaidVideoTheCoinVideoIsNotOffered) {
    ScopedEnv quickVideos("CC_ADS_SECONDS", "0.1");
    ScopedEnv quickLoads("CC_ADS_LOAD_SECONDS", "0.1");
    for (int video = 1; video <= 20; ++video) {
        ASSERT_TRUE(
            PumpUntil([] { return AdManager::IsCoinAdAvailable() && !AdManager::IsShowingAd(); }, 600));
        AdManager::PlayCoinRewardAd("coin_shop");
        ASSERT_TRUE(VideoCounted(video));
    }
    PumpFrames(120);
    EXPECT_FALSE(AdManager::IsCoinAdAvailable());
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    EXPECT_EQ(ShownAd(), nullptr);
    EXPECT_EQ(ServerCoins(), 100);
}

// The day's count is kept across launches: after the twentieth paid video, a relaunch (the memory gone,
// the settings read back from the device) still offers no coin video.
TEST_F(VideoRewardTest, AfterTheDaysTwentiethPaidVideoARelaunchOffersNoCoinVideo) {
    ScopedEnv quickVideos("CC_ADS_SECONDS", "0.1");
    ScopedEnv quickLoads("CC_ADS_LOAD_SECONDS", "0.1");
    for (int video = 1; video <= 20; ++video) {
        ASSERT_TRUE(
            PumpUntil([] { return AdManager::IsCoinAdAvailable() && !AdManager::IsShowingAd(); }, 600));
        AdManager::PlayCoinRewardAd("coin_shop");
        ASSERT_TRUE(VideoCounted(video));
    }
    PumpFrames(120);
    AdManager::Reset();
    GameSettings::LoadAllSettingsFromLocalStore();
    PumpFrames(240);
    EXPECT_FALSE(AdManager::IsCoinAdAvailable());
    EXPECT_EQ(ServerCoins(), 100);
}

// The server counted the day's twenty videos elsewhere (another device): the one this device plays is
// refused as past the day's paid ones, and from then on no coin video is offered.
TEST_F(VideoRewardTest, TheServersLimitAnswerEndsTheDaysCoinVideos) {
    httplib::Client network("127.0.0.1", port);
    const httplib::Headers key = {{"Authorization", std::string("Bearer ") + StandInVideoNetwork::kNetworkKey}};
    for (int video = 1; video <= 20; ++video) {
        const std::string body = R"({"network":"unity","placement":"coin","server_id":")" + std::to_string(a.userId) +
                                 R"(","completion_id":"elsewhere-)" + std::to_string(video) + R"("})";
        ASSERT_TRUE(network.Post("/adnetwork/reward", key, body, "application/json")) << video;
    }
    ASSERT_TRUE(AdManager::IsCoinAdAvailable());
    AdManager::PlayCoinRewardAd("coin_shop");
    ASSERT_TRUE(PumpUntil([] { return !AdManager::IsCoinAdAvailable(); }, 1200));
    PumpFrames(240);
    EXPECT_FALSE(AdManager::IsCoinAdAvailable());
    EXPECT_EQ(ServerCoins(), 100);
}

// A scene change half a second after the finish: the popup and the refresh come on the new scene, once.
TEST_F(VideoRewardTest, ASceneChangeAfterTheFinishStillShowsThePopupOnTheNewScene) {
    AdManager::PlayCoinRewardAd("coin_shop");
    ASSERT_TRUE(VideoCounted(1));
    PumpFrames(30);
    cocos2d::Scene* next = cocos2d::Scene::create();
    cocos2d::Director::getInstance()->pushScene(next);
    for (int frame = 0; frame < 40; ++frame) stepFrame();
    EXPECT_EQ(cocos2d::Director::getInstance()->getRunningScene(), next);
    EXPECT_NE(RewardPopUp(), nullptr);
    EXPECT_EQ(rewardRefreshes, std::vector<int>{0});
    cocos2d::Director::getInstance()->popScene();
    stepFrame();
}

// On the guess result scene the coins are animated there at once, without a popup.
TEST_F(VideoRewardTest, OnTheGuessResultSceneTheCoinsAreAnimatedWithoutAPopup) {
    DrawingGuessResultScene* result =
        DrawingGuessResultScene::createScene(DrawingGuessResultScene::kSuccessCode);
    ASSERT_NE(result, nullptr);
    cocos2d::Director::getInstance()->pushScene(result);
    stepFrame();
    ASSERT_EQ(cocos2d::Director::getInstance()->getRunningScene(), result);
    AdManager::PlayCoinRewardAd("weekly_challenge_winlose_screen");
    ASSERT_TRUE(VideoCounted(1));
    EXPECT_EQ(coinAnimations, (std::vector<std::pair<std::string, int>>{{"Bonus coins", 5}}));
    PumpFrames(120);
    EXPECT_EQ(RewardPopUp(), nullptr);
    EXPECT_TRUE(rewardRefreshes.empty());
    cocos2d::Director::getInstance()->popScene();
    stepFrame();
}

// The video's "Skip" ends it unrewarded: nothing credited, counted or shown.
TEST_F(VideoRewardTest, ASkippedVideoGivesNothing) {
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    ASSERT_NE(ShownAd(), nullptr);
    cocos2d::Node* skip = nullptr;
    for (cocos2d::Node* child : ShownAd()->getChildren())
        if (cocos2d::Node* button = child->getChildByName(StandInAds::kButtonName)) skip = button;
    ASSERT_NE(skip, nullptr);
    const cocos2d::Vec2 centre = CentreOf(skip);
    Tap(centre.x, centre.y);
    EXPECT_EQ(ShownAd(), nullptr);
    PumpFrames(300);
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 0);
    EXPECT_EQ(RewardPopUp(), nullptr);
    EXPECT_EQ(ServerCoins(), 0);
}

// A video whose scene goes away ends unrewarded, and the next video plays.
TEST_F(VideoRewardTest, AVideoLeavingWithItsSceneEndsAndTheNextOnePlays) {
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    ASSERT_NE(ShownAd(), nullptr);
    cocos2d::Scene* next = cocos2d::Scene::create();
    cocos2d::Director::getInstance()->pushScene(next);
    stepFrame();
    cocos2d::Director::getInstance()->popScene();
    stepFrame();
    stepFrame();
    EXPECT_EQ(ShownAd(), nullptr);
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsCoinAdAvailable(); }, 240));
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    EXPECT_NE(ShownAd(), nullptr);
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 0);
}

// A finish notice the client gives on another thread reaches the game at the next frame, on the main
// thread.
TEST_F(VideoRewardTest, ANoticeFromAWorkerArrivesOnTheMainThreadAtTheNextFrame) {
    const int before = categoryEvents;
    AdManager::PlayWordRewardAd();
    EXPECT_EQ(categoryEvents, before) << "the word video is on screen";
    ASSERT_NE(ShownAd(), nullptr);
    std::thread finisher([] { UnityAdsBridge::PlacementFinished("word", 1); });
    finisher.join();
    EXPECT_EQ(categoryEvents, before) << "not on the worker";
    stepFrame();
    EXPECT_EQ(categoryEvents, before + 1);
}

class SkippedOrFailedVideoTest : public AdsFixture, public ::testing::WithParamInterface<const char*> {
protected:
    SkippedOrFailedVideoTest() : AdsFixture(kVideoAds, GetParam()) {}
};

// A video the network skips or fails gives nothing; a word video tells the word screen once either way.
TEST_P(SkippedOrFailedVideoTest, GivesNothingAndAWordVideoTellsTheWordScreenOnce) {
    LogIn();
    ASSERT_TRUE(
        PumpUntil([] { return AdManager::IsWordAdAvailable() && AdManager::IsCoinAdAvailable(); }, 240));
    AdManager::PlayCoinRewardAd("coin_shop");
    PumpFrames(400);
    AdManager::PlayWordRewardAd();
    PumpFrames(400);
    EXPECT_EQ(categoryEvents, 1);
    EXPECT_EQ(LoggedCount("unity_ads", "success_reward"), 0);
    EXPECT_EQ(RewardPopUp(), nullptr);
    EXPECT_EQ(ServerCoins(), 0);
}

INSTANTIATE_TEST_SUITE_P(Answers, SkippedOrFailedVideoTest, ::testing::Values("skip", "fail"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// No video to show: the word screen is told at once rather than left waiting with its menu off.
class NoFillVideoTest : public AdsFixture {
protected:
    NoFillVideoTest() : AdsFixture(kVideoAds, "video=nofill") {}
};

TEST_F(NoFillVideoTest, AWordVideoNeverReadyTellsTheWordScreenAtOnce) {
    LogIn();
    PumpFrames(120);
    EXPECT_FALSE(AdManager::IsWordAdAvailable());
    AdManager::PlayWordRewardAd();
    EXPECT_EQ(categoryEvents, 1);
    PumpFrames(60);
    EXPECT_EQ(categoryEvents, 1);
}

}  // namespace
}  // namespace gametest
