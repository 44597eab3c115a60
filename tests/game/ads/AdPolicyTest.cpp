// When the free edition shows its banner, interstitials and launch ad, and when a video between turns or
// on the guessing board may come, on the real login and user record: the rules by login count, turn
// count, cool-downs and stamps, the paid edition, and the stand-in ads themselves.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <climits>
#include <string>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "AdColonyRewardPopUp.h"
#include "AdManager.h"
#include "AdsFixture.h"
#include "CoinScreenController.h"
#include "CoinShopScene.h"
#include "DisplaySettings.h"
#include "FreeBombPopup.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LocalNotificationManager.h"
#include "MainScene.h"
#include "MoPubManager.h"
#include "RecentlyJoinedFriendsData.h"
#include "StandInAds.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/ui/Popup.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// Both video networks on, the video between turns every 10 turns after two days, the free bomb after 20 s.
constexpr const char* kAllAds = R"({
  "adcolony_control_flag_new_1": 1,
  "adcolony_control_data": {"adcolony_interstitial_enabled": 1, "adcolony_guess_delay": 20, "adcolony_guess_cap": 60},
  "unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}
})";

class FreeEditionTest : public AdsFixture {
protected:
    explicit FreeEditionTest(const char* ads = "complete", const char* edition = "free")
        : AdsFixture(kAllAds, ads, edition) {}
    void SetUp() override {
        AdsFixture::SetUp();
        LogIn();
        now = kServerNow;
        YondelServer::SetClock([this] { return now; });
    }
    void Reconfigure(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        LocalNotificationManager::ParseNotificationJson(&document);
    }
    static UserData* User() { return UserManager::GetInstance()->GetLocalUserData(); }
    // What the login does after a completed login: the check, then the count.
    static bool LaunchAdAtLogin() {
        const bool shown = AdManager::CanShowPrestitial();
        GameSettings::SetTimesLoggedIn(GameSettings::GetTimesLoggedIn() + 1);
        return shown;
    }
    static int AdsOnScene() {
        int ads = 0;
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
            ads += child->getName() == StandInAds::kAdName;
        return ads;
    }

    long long now = 0;
};

// The login the fixture made was the first: logins 2 and 3 show no launch ad, the 4th one, the 5th none
// (cool-down), one again a day later.
TEST_F(FreeEditionTest, TheLaunchAdComesFromTheFourthLoginOnceADay) {
    ASSERT_EQ(GameSettings::GetTimesLoggedIn(), 1);
    EXPECT_FALSE(LaunchAdAtLogin());
    EXPECT_FALSE(LaunchAdAtLogin());
    EXPECT_TRUE(LaunchAdAtLogin());
    EXPECT_FALSE(LaunchAdAtLogin());
    now += 86399;
    EXPECT_FALSE(LaunchAdAtLogin());
    now += 1;
    EXPECT_TRUE(LaunchAdAtLogin());
}

TEST_F(FreeEditionTest, ASessionCapOfThreeShowsTwoLaunchAdsBeforeTheCoolDown) {
    Reconfigure(R"({"prestitial_ad_data": {"prestitial_cool_session": 3}, "daily_login_delay": 0})");
    EXPECT_TRUE(LaunchAdAtLogin());
    EXPECT_TRUE(LaunchAdAtLogin());
    EXPECT_FALSE(LaunchAdAtLogin());
}

struct FutureStamp {
    const char* name;
    long long ahead;
    bool shown;
};

class FutureStampTest : public FreeEditionTest, public ::testing::WithParamInterface<FutureStamp> {};

// A stamp a little ahead of the server's clock counts as just seen; one far ahead as never set.
TEST_P(FutureStampTest, DecidesTheLaunchAd) {
    Reconfigure(R"({"daily_login_delay": 0})");
    const long long stampedAt = now + GetParam().ahead;
    now = stampedAt;
    User()->UpdatePrestitialSeen();
    now = kServerNow;
    EXPECT_EQ(LaunchAdAtLogin(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Stamps, FutureStampTest,
                         ::testing::Values(FutureStamp{"ThousandSecondsAhead", 1000, false},
                                           FutureStamp{"MillionSecondsAhead", 1000000, true}),
                         [](const ::testing::TestParamInfo<FutureStamp>& info) {
                             return std::string(info.param.name);
                         });

// Turn count 10: ten sends count up, the eleventh plays the video and starts again; within the delay
// nothing is counted. The count and stamp are the user record's.
TEST_F(FreeEditionTest, TheVideoBetweenTurnsComesAfterTenCountedTurns) {
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsVideoAdAvailable(); }, 240));
    for (int call = 1; call <= 10; ++call) EXPECT_FALSE(AdManager::canShowAdColonyVideo()) << call;
    EXPECT_EQ(User()->GetInterstitialTurnsCount(), 10);
    EXPECT_TRUE(AdManager::canShowAdColonyVideo());
    EXPECT_EQ(User()->GetInterstitialTurnsCount(), 0);
    EXPECT_EQ(User()->GetLastInterstitialVideoSeen(), static_cast<int>(now));
    now += 172799;
    EXPECT_FALSE(AdManager::canShowAdColonyVideo());
    EXPECT_EQ(User()->GetInterstitialTurnsCount(), 0) << "not counted within the delay";
}

// After a send the turn's ad is the video when its rule says so.
TEST_F(FreeEditionTest, ASentTurnPlaysTheVideoWhenItsRuleSaysSo) {
    Reconfigure(
        R"({"adcolony_control_data": {"adcolony_interstitial_turncount": 0, "adcolony_interstitial_delay": 0}})");
    AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsVideoAdAvailable(); }, 240));
    AdManager::ShowTurnAd();
    stepFrame();
    EXPECT_TRUE(AdManager::IsShowingAd());
    EXPECT_FALSE(MoPubManager::getInstance()->IsShowingAd()) << "the video, not the interstitial";
    EXPECT_EQ(AdsOnScene(), 1);
}

// No video to play: the interstitial; while ads are turned off, neither.
class NoVideoTest : public FreeEditionTest {
protected:
    NoVideoTest() : FreeEditionTest("video=nofill") {}
};

TEST_F(NoVideoTest, ASentTurnShowsTheInterstitialAndNothingWhileAdsAreOff) {
    Reconfigure(
        R"({"adcolony_control_data": {"adcolony_interstitial_turncount": 0, "adcolony_interstitial_delay": 0}})");
    auto* record = IncrementalFeatureManager::GetInstance()->FindLocalRecord<RecentlyJoinedFriendsData>();
    ASSERT_NE(record, nullptr);
    AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
    PumpFrames(70);
    record->SetTimeWhenNoAdsEnd(static_cast<int>(now) + 86400);
    AdManager::ShowTurnAd();
    stepFrame();
    EXPECT_EQ(AdsOnScene(), 0) << "ads are off";
    record->SetTimeWhenNoAdsEnd(0);
    AdManager::ShowTurnAd();
    stepFrame();
    EXPECT_TRUE(MoPubManager::getInstance()->IsShowingAd());
    EXPECT_EQ(AdsOnScene(), 1);
}

// The free-bomb video on the guessing board: never with delay 0; with cap 60, 59 s after the last one
// no, 60 s yes.
TEST_F(FreeEditionTest, TheGuessVideoWaitsForItsCap) {
    AdManager::setShowW2EDelayedGuessAdSeen();
    now += 59;
    EXPECT_FALSE(AdManager::canShowW2EDelayedGuessAd());
    now += 1;
    EXPECT_TRUE(AdManager::canShowW2EDelayedGuessAd());
    EXPECT_EQ(AdManager::getAdColonyGuessDelay(), 20);
    Reconfigure(R"({"adcolony_control_data": {"adcolony_guess_delay": 0}})");
    now += 100000;
    EXPECT_FALSE(AdManager::canShowW2EDelayedGuessAd());
}

// Yes on the guessing board's free-bomb offer plays the bomb video and notes the guess video as seen, so
// the next offer waits for the cap.
TEST_F(FreeEditionTest, YesOnTheFreeBombOfferPlaysTheBombVideoAndStartsTheCap) {
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsBombAdAvailable(); }, 240));
    ASSERT_TRUE(AdManager::canShowW2EDelayedGuessAd());
    FreeBombPopup* popup = FreeBombPopup::create();
    ASSERT_NE(popup, nullptr);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(popup, FreeBombPopup::kZOrder,
                                                                  FreeBombPopup::kTag);
    // The card zooms in for a tenth of a second.
    PumpFrames(8);
    const cocos2d::Vec2 yes = CentreOf(popup->getPopupBuilder()->GetYesButton());
    Tap(yes.x, yes.y);
    EXPECT_EQ(AdsOnScene(), 1);
    EXPECT_FALSE(AdManager::IsBombAdAvailable()) << "the bomb video plays";
    EXPECT_EQ(User()->GetLastW2EVideoSeen(), static_cast<int>(now));
    EXPECT_FALSE(AdManager::canShowW2EDelayedGuessAd());
}

// The launch ad asked for before it loaded shows when it loads; asked again, nothing until the next
// preload. IsShowingAd follows it on screen.
TEST_F(FreeEditionTest, ALaunchAdAskedForBeforeItsLoadShowsOnLoadOnce) {
    EXPECT_FALSE(AdManager::IsShowingAd());
    AdManager::PreloadPrestitial();
    AdManager::ShowPrestitial();
    stepFrame();
    EXPECT_FALSE(AdManager::IsShowingAd());
    ASSERT_TRUE(PumpUntil([] { return AdManager::IsShowingAd(); }, 120));
    EXPECT_EQ(AdsOnScene(), 1);
    ASSERT_TRUE(PumpUntil([] { return !AdManager::IsShowingAd(); }, 400));
    EXPECT_EQ(AdsOnScene(), 0);
    AdManager::ShowPrestitial();
    PumpFrames(120);
    EXPECT_FALSE(AdManager::IsShowingAd());
}

// The banner: one node, 320 x 50 centred at the bottom; the second show adds nothing.
TEST_F(FreeEditionTest, TheBannerIsOneNodeCentredAtTheBottom) {
    AdManager::ShowBanner();
    AdManager::ShowBanner();
    PumpFrames(70);
    cocos2d::Node* banner = MoPubManager::getInstance()->GetBanner();
    ASSERT_NE(banner, nullptr);
    int banners = 0;
    for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
        banners += child->getName() == StandInAds::kBannerName;
    EXPECT_EQ(banners, 1);
    EXPECT_TRUE(banner->isVisible());
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const cocos2d::Vec2 origin = cocos2d::Director::getInstance()->getVisibleOrigin();
    EXPECT_FLOAT_EQ(banner->getPositionX(), origin.x + (visible.width - 320) / 2);
    EXPECT_FLOAT_EQ(banner->getPositionY(), origin.y);
    EXPECT_EQ(banner->getContentSize(), cocos2d::Size(320, 50));
    AdManager::HideBanner();
    EXPECT_EQ(banner->getParent(), nullptr);
}

// A tablet's banner is 728 x 90 of the device's points, of which a tablet screen has 768 across its short
// side: it takes the same share of the window whatever the window's pixels and the design's points.
TEST_F(FreeEditionTest, ATabletsBannerIs728By90DevicePoints) {
    // The main screen asked for the phone's banner already.
    MoPubManager::Reset();
    const bool wasTablet = DisplaySettings::isIPad;
    DisplaySettings::isIPad = true;
    AdManager::ShowBanner();
    DisplaySettings::isIPad = wasTablet;
    cocos2d::Node* banner = MoPubManager::getInstance()->GetBanner();
    ASSERT_NE(banner, nullptr);
    const cocos2d::Size frame = cocos2d::Director::getInstance()->getOpenGLView()->getFrameSize();
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    const float shortSide = std::min(frame.width, frame.height);
    EXPECT_NEAR(banner->getContentSize().width / visible.width, 728 / (768 * frame.width / shortSide), 1e-3);
    EXPECT_NEAR(banner->getContentSize().height / visible.height, 90 / (768 * frame.height / shortSide), 1e-3);
    EXPECT_LE(banner->getContentSize().width, visible.width) << "the banner lies inside the window";
    EXPECT_FLOAT_EQ(banner->getPositionX(), cocos2d::Director::getInstance()->getVisibleOrigin().x +
                                                (visible.width - banner->getContentSize().width) / 2);
}

class FailedBannerTest : public FreeEditionTest {
protected:
    FailedBannerTest() : FreeEditionTest("banner=fail") {}
};

TEST_F(FailedBannerTest, ABannerThatFailsToLoadIsTakenOffTheScreen) {
    AdManager::ShowBanner();
    PumpFrames(70);
    ASSERT_NE(MoPubManager::getInstance()->GetBanner(), nullptr);
    EXPECT_EQ(MoPubManager::getInstance()->GetBanner()->getParent(), nullptr);
}

// The paid edition: no banner, interstitial or launch ad, and their rules say no; videos still play.
class PaidEditionTest : public FreeEditionTest {
protected:
    PaidEditionTest() : FreeEditionTest("complete", "paid") {}
};

TEST_F(PaidEditionTest, ShowsNoBannerOrFullScreenAdButVideos) {
    Reconfigure(
        R"({"daily_login_delay": 0, "adcolony_control_data": {"adcolony_interstitial_turncount": 0}})");
    AdManager::ShowBanner();
    AdManager::PreloadInterstitial(AD_SOURCE_DRAW_GUESS);
    AdManager::PreloadPrestitial();
    AdManager::ShowPrestitial();
    PumpFrames(90);
    AdManager::ShowInterstitial(AD_SOURCE_DRAW_GUESS);
    stepFrame();
    EXPECT_EQ(MoPubManager::getInstance()->GetBanner(), nullptr);
    EXPECT_EQ(AdsOnScene(), 0);
    EXPECT_FALSE(AdManager::CanShowPrestitial());
    EXPECT_FALSE(AdManager::canShowAdColonyVideo());
    ASSERT_TRUE(AdManager::IsCoinAdAvailable());
    AdManager::PlayCoinRewardAd("coin_shop");
    stepFrame();
    EXPECT_EQ(AdsOnScene(), 1);
}

// The reward popup of a bomb video: its texts, its place, taps outside it swallowed, okay closes it.
TEST_F(FreeEditionTest, TheBombRewardPopupTellsItsAmountAndOnlyOkayClosesIt) {
    // The coin "+" under the popup would open the coin shop.
    cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
    ScreenManager::sharedManager()->registerScreen(ScreenID::COIN_SHOP, &CoinShopScene::createScreen);
    Board()->setController(GameboardModel::STATE_COIN_SHOP, new CoinScreenController());
    AdManager::ShowRewardPopUp("bombs", 3);
    auto* popup = dynamic_cast<AdColonyRewardPopUp*>(
        cocos2d::Director::getInstance()->getRunningScene()->getChildByTag(10));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 5);
    EXPECT_TRUE(HasText(popup, "Bombs!"));
    EXPECT_TRUE(HasText(popup, "You earned 3 bombs."));
    EXPECT_FLOAT_EQ(popup->getPopupBuilder()->GetPopup()->getPositionY(), -80);
    stepFrame();
    const GameboardModel::State before = Board()->getState();
    const cocos2d::Vec2 coinPlus = CentreOf(Main()->getTitleBar()->getCoinPlusButton());
    Tap(coinPlus.x, coinPlus.y);
    PumpFrames(10);
    EXPECT_EQ(Board()->getState(), before) << "the tap went to the popup";
    EXPECT_EQ(RewardPopUp(), popup);
    cocos2d::Node* okay = nullptr;
    for (cocos2d::Node* row : popup->getPopupBuilder()->GetPopup()->getChildren())
        if (static_cast<int>(reinterpret_cast<intptr_t>(row->getUserData())) == popup->getOkayTag())
            okay = row;
    ASSERT_NE(okay, nullptr);
    const cocos2d::Vec2 centre = CentreOf(okay->getChildren().at(0));
    Tap(centre.x, centre.y);
    EXPECT_EQ(RewardPopUp(), nullptr);
}

// Ad keys of the wrong kind or out of range keep their defaults.
struct HostileKey {
    const char* name;
    const char* json;
};

class HostileKeyTest : public ::testing::TestWithParam<HostileKey> {
protected:
    void TearDown() override { LocalNotificationManager::Reset(); }
};

TEST_P(HostileKeyTest, KeepsTheDefaults) {
    LocalNotificationManager::Reset();
    rapidjson::Document document;
    document.Parse(GetParam().json);
    LocalNotificationManager::ParseNotificationJson(&document);
    EXPECT_EQ(LocalNotificationManager::PrestitialCapTime(), 86400u);
    EXPECT_EQ(LocalNotificationManager::PrestitialSessionCap(), 1u);
    EXPECT_EQ(LocalNotificationManager::GetDailyLoginDelay(), 3u);
    EXPECT_EQ(LocalNotificationManager::getAdColonyInterTurns(), 10u);
    EXPECT_EQ(LocalNotificationManager::getAdColonyGuessDelay(), 0u);
    EXPECT_EQ(LocalNotificationManager::GetUnityAdsCoinRewardAmount(), 0);
    EXPECT_FALSE(LocalNotificationManager::isUnityAdsEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, HostileKeyTest,
    ::testing::Values(
        HostileKey{"Texts",
                   R"({"daily_login_delay": "0", "prestitial_ad_data": {"prestitial_cool_downtime": "300",
            "prestitial_cool_session": "3"}, "adcolony_control_data": {"adcolony_interstitial_turncount": "1",
            "adcolony_guess_delay": "20"}, "unity_ads_config": {"unity_ads_enabled": "true", "unity_ads_coin_reward": "5"}})"},
        HostileKey{"MinusOne",
                   R"({"daily_login_delay": -1, "prestitial_ad_data": {"prestitial_cool_downtime": -1,
            "prestitial_cool_session": -1}, "adcolony_control_data": {"adcolony_interstitial_turncount": -1,
            "adcolony_guess_delay": -1}, "unity_ads_config": {"unity_ads_enabled": -1, "unity_ads_coin_reward": -1}})"},
        HostileKey{"TwoToTheForty", R"({"daily_login_delay": 1099511627776, "prestitial_ad_data":
            {"prestitial_cool_downtime": 1099511627776, "prestitial_cool_session": 1099511627776},
            "adcolony_control_data": {"adcolony_interstitial_turncount": 1099511627776, "adcolony_guess_delay":
            1099511627776}, "unity_ads_config": {"unity_ads_coin_reward": 1099511627776}})"}),
    [](const ::testing::TestParamInfo<HostileKey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
