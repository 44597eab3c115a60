// The review prompt from the main screen: on OS 10.3 the system prompt (a placeholder rating nothing)
// waits for the next appearance of the screen with no ad on screen and is counted once; on 10.2.1 the
// game's own rating menu comes instead.
#include <gtest/gtest.h>

#include <string>

#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "AdColonyPlugin.h"
#include "AdManager.h"
#include "AdsFixture.h"
#include "CoinScreenController.h"
#include "CoinShopScene.h"
#include "GameConstants.h"
#include "MainScene.h"
#include "RatingPromptMenu.h"
#include "RatingController.h"
#include "UserManager.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {
namespace {

// Makes a rating prompt due for a logged-in player, then leaves the main screen and returns three
// times: while an ad is up, after it has gone, and once more. SetUp prepares the coin shop as the
// place to go and moves the turn counter on. After the returns the test looks for the system
// prompt's node, the game's own card or the logged "show" count, and the OS version of the case
// decides which is expected.
constexpr const char* kPromptAds = R"({"adcolony_control_flag_new_1": 1})";

struct ReviewCase {
    const char* name;
    const char* osVersion;
    bool systemPrompt;
};

class ReviewPromptTest : public AdsFixture, public ::testing::WithParamInterface<ReviewCase> {
protected:
    // GetParam() is already valid in a fixture constructor, so the OS version is set before SetUp
    // starts the game.
    ReviewPromptTest() : AdsFixture(kPromptAds) {
        adsEnv.push_back(std::make_unique<ScopedEnv>("CC_OS_VERSION", GetParam().osVersion));
    }
    void SetUp() override {
        AdsFixture::SetUp();
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
        // The coin shop needs both a registered screen and a controller before
        // ComeBackToTheMainScreen can switch to it.
        ScreenManager::sharedManager()->registerScreen(ScreenID::COIN_SHOP, &CoinShopScene::createScreen);
        Board()->setController(GameboardModel::STATE_COIN_SHOP, new CoinScreenController());
        LogIn();
        // The player has played the turns that ask for a rating.
        UserData* local = UserManager::GetInstance()->GetLocalUserData();
        local->SetRatingPromptReminder();
        // Adds a full interval to the current count instead of setting a fixed number, so the
        // start value does not matter: 3 turns with an interval of 10 would become 13.
        local->SetTurnCounter(local->GetTurnCounter() + GameConstants::GetTurnsBetweenRatingPrompts());
        // A fatal failure in SetUp keeps the test body from running, so the body can rely on the
        // prompt being due.
        ASSERT_TRUE(local->ShouldShowRatingPrompt());
    }
    // Leaves the main screen for the coin shop and comes back.
    void ComeBackToTheMainScreen() {
        // Each change must settle before the next one starts, so that the return counts as a new
        // appearance of the main screen.
        Board()->setState(GameboardModel::STATE_COIN_SHOP, false, true);
        ASSERT_TRUE(Settled());
        Board()->setState(GameboardModel::STATE_MAIN, false, true);
        ASSERT_TRUE(Settled());
    }
    static cocos2d::Node* Prompt() {
        return cocos2d::Director::getInstance()->getRunningScene()->getChildByName(
            RatingController::kPromptName);
    }

};

TEST_P(ReviewPromptTest, ComesAtTheNextAppearanceWithNoAdUpOrAsTheGamesMenu) {
    ASSERT_TRUE(
        PumpUntil([] { return AdColonyPlugin::GetStatus("video") == AdColonyPlugin::kStatusReady; }, 240));
    AdColonyPlugin::Show("video");
    // Without an ad up at this point, the missing prompt after the first return would prove
    // nothing.
    ASSERT_TRUE(AdManager::IsShowingAd());
    ComeBackToTheMainScreen();
    EXPECT_EQ(Prompt(), nullptr) << "not over an ad";
    // The ad holds back only the system prompt: on 10.2.1 the game's card is expected on this
    // first return already.
    EXPECT_EQ(RatingPromptMenu::IsShownOnRunningScene(), !GetParam().systemPrompt) << "the game's own card";
    ASSERT_TRUE(PumpUntil([] { return !AdManager::IsShowingAd(); }, 400));
    for (int frame = 0; frame < 3; ++frame) stepFrame();
    ComeBackToTheMainScreen();
    // For 10.3 this return brings the prompt and a count of 1; for 10.2.1 there is no prompt node
    // and the count stays 0.
    EXPECT_EQ(Prompt() != nullptr, GetParam().systemPrompt);
    EXPECT_EQ(LoggedCount("flows", "new_ios_reviw", "show"), GetParam().systemPrompt ? 1 : 0);
    // The logged count is a running total, so a repeat on this third return would make it 2.
    ComeBackToTheMainScreen();
    EXPECT_EQ(LoggedCount("flows", "new_ios_reviw", "show"), GetParam().systemPrompt ? 1 : 0) << "once";
}

INSTANTIATE_TEST_SUITE_P(Versions, ReviewPromptTest,
                         ::testing::Values(ReviewCase{"Os10_3", "10.3", true},
                                           ReviewCase{"Os10_2_1", "10.2.1", false}),
                         [](const ::testing::TestParamInfo<ReviewCase>& info) {
                             // Test names allow only letters, digits and underscores, hence
                             // "Os10_3" instead of the version string.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
