// The challenge hub and its timed-mode menu on the real screens, logged in on the loopback server, on
// two window sizes: what the row shows, where its taps and the back key lead.
#include <gtest/gtest.h>

#include <string>

#include "2d/Label.h"
#include "2d/Menu.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BlitzquizConfigUpdateEvent.h"
#include "BlitzquizConstants.h"
#include "BlitzquizManager.h"
#include "BlitzquizMenu.h"
#include "BlitzquizProgressMenu.h"
#include "BlitzquizResultsController.h"
#include "BlitzquizStartController.h"
#include "BlitzquizStartScreen.h"
#include "ChallengeDashboardController.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeHubFixture.h"
#include "ChallengeMenu.h"
#include "ChallengePlayerCount.h"
#include "ChallengeRankFetched.h"
#include "ChallengeRestrictionPopup.h"
#include "DisplaySettings.h"
#include "EventManager.h"
#include "LocalizationManager.h"
#include "StringFormatter.h"
#include "TitleBar.h"
#include "TrophyIcon.h"
#include "UserManager.h"
#include "ViewMetrics.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/ui/ProgressBarV2.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

class ChallengeHubTest : public ChallengeHubFixture {};

// The row under the title bar shows the challenge, the time left and the drawings guessed; a tap on it
// opens the start state.
TEST_P(ChallengeHubTest, TheRowShowsTheRunningChallengeAndOpensTheStartState) {
    SetMetric("drawingsGuessed", 3);
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    BlitzquizMenu* menu = hub->getMenu();
    EXPECT_TRUE(menu->hasHeader());
    EXPECT_FALSE(menu->isLocked());
    const int left = static_cast<int>(Manager()->GetCurrentChallenge()->endTime) - YondelServer::GetNow();
    EXPECT_EQ(
        menu->getHeaderMessage()->getString(),
        LocalizationManager::GetInstance()->FormatString(
            Text("weekly_challenge.menu.header_msg3"), "wc_time_left", StringFormatter::TimeToString(left)));
    EXPECT_TRUE(menu->getTimerIcon()->isVisible());
    ASSERT_NE(menu->getProgressBar(), nullptr);
    EXPECT_EQ(menu->getProgressBar()->getParent(), menu->getRowText()->getParent());
    const cocos2d::Rect window = Window();
    const cocos2d::Rect rows = RowBox(menu->getPopup());
    EXPECT_TRUE(window.containsPoint(cocos2d::Vec2(rows.getMidX(), rows.getMidY())));
    EXPECT_LE(WorldBox(menu->getRowText()).getMaxY(),
              hub->getTitleBar()->convertToWorldSpace(cocos2d::Vec2::ZERO).y + 0.5f);
    TapAt(cocos2d::Vec2(rows.getMidX(), rows.getMidY()));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

// The main screen's challenge row opens the hub.
TEST_P(ChallengeHubTest, TheMainScreensChallengeRowOpensTheHub) {
    ChallengeMenu* row = ChallengeMenu::create();
    ASSERT_NE(row, nullptr);
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    row->setPosition(0, visible.height / 2);
    cocos2d::Director::getInstance()->getRunningScene()->addChild(row, 1);
    EXPECT_GT(row->getContentSize().height, 0);
    const cocos2d::Rect box = RowBox(row->getPopup());
    TapAt(cocos2d::Vec2(box.getMidX(), box.getMidY()));
    row->removeFromParent();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
    EXPECT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
}

// Back on the hub returns to the main screen, closing a popup over the scene first; back on the start
// state returns to the hub, and on the results state to the start state.
TEST_P(ChallengeHubTest, BackLeadsOneStepTowardsTheMainScreen) {
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    scene->addChild(ChallengeRestrictionPopup::create("2"), TitleBar::kMenuZOrder, TitleBar::kMenuTag);
    hub->backButtonHandler(nullptr);
    EXPECT_EQ(scene->getChildByTag(TitleBar::kMenuTag), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
    Board()->setState(GameboardModel::STATE_BLITZQUIZ_RESULTS, false, true);
    Board()->getCurrentController()->onBackButton(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    Board()->getCurrentController()->onBackButton(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
    ASSERT_TRUE(PumpUntil([] { return Hub() != nullptr; }, 120));
    Hub()->backButtonHandler(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

// Play from the start state starts one run however often it is tapped.
TEST_P(ChallengeHubTest, PlayStartsOneRun) {
    Board()->setState(GameboardModel::STATE_BLITZQUIZ_START, false, true);
    auto* start = dynamic_cast<BlitzquizStartController*>(Board()->getCurrentController());
    ASSERT_NE(start, nullptr);
    start->OnContinueClicked();
    start->OnContinueClicked();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_EQ(runsStarted, 1);
}

// The restriction popup names the games to play first; its Okay returns to the start state and goes.
TEST_P(ChallengeHubTest, TheRestrictionPopupsOkayReturnsToTheStartState) {
    EnterHub();
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    ChallengeRestrictionPopup* popup = ChallengeRestrictionPopup::create("2");
    ASSERT_NE(popup, nullptr);
    scene->addChild(popup, TitleBar::kMenuZOrder, TitleBar::kMenuTag);
    EXPECT_EQ(popup->getBody(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.home_screen.requirements.error"), "pending_games", 2));
    EXPECT_NE(popup->getBody().find('2'), std::string::npos);
    popup->OnClickHandler(popup->getOkayTag(), kActionRowBody, nullptr, nullptr);
    EXPECT_EQ(scene->getChildByTag(TitleBar::kMenuTag), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

INSTANTIATE_TEST_SUITE_P(Windows, ChallengeHubTest, ::testing::ValuesIn(kHubWindows), HubWindowName);

struct HubRankCase {
    const char* name;
    int stored;
    const char* shown;
};

// The rank stored from a board shows on the trophy; the two values the server sends before there is
// a rank show nothing.
TEST_P(ChallengeHubTest, TheTrophyShowsTheStoredRank) {
    const HubRankCase cases[] = {{"None", 0, ""}, {"Unranked", 999999999, ""}, {"Seventh", 7, "7"}};
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    for (const HubRankCase& rank : cases) {
        SCOPED_TRACE(rank.name);
        SetMetric("rank", rank.stored);
        ChallengeRankFetched fetched;
        EventManager::GetInstance()->FireEvent(&fetched);
        EXPECT_EQ(hub->getMenu()->getTrophy()->getRankLabel()->getString(), rank.shown);
    }
}

// The count-down: the time left, and one second for the last second and once the end has passed.
TEST_P(ChallengeHubTest, TheCountDownNeverShowsLessThanOneSecond) {
    struct Left {
        const char* name;
        int seconds;
        int shown;
    };
    const Left cases[] = {{"AnHour", 3600, 3600}, {"OneSecond", 1, 1}, {"Passed", -5, 1}};
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    const long long end = Manager()->GetCurrentChallenge()->endTime;
    for (const Left& left : cases) {
        SCOPED_TRACE(left.name);
        const long long now = end - left.seconds;
        YondelServer::SetClock([now] { return now; });
        hub->screenWillAppear();
        EXPECT_EQ(hub->getMenu()->getHeaderMessage()->getString(),
                  LocalizationManager::GetInstance()->FormatString(
                      Text("weekly_challenge.menu.header_msg3"), "wc_time_left",
                      StringFormatter::TimeToString(left.shown)));
    }
}

// Below the required turns only the locked row shows, with the turns still missing, and its tap leads
// nowhere; once the turns are played the next update shows the header and the challenge row.
class LockedHubTest : public ChallengeHubTest {
protected:
    int MinTurns() const override { return 10; }
};

TEST_P(LockedHubTest, TheLockedRowCountsTheMissingTurnsUntilTheyArePlayed) {
    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(7);
    ChallengeDashboardScreen* hub = EnterHub();
    ASSERT_NE(hub, nullptr);
    BlitzquizMenu* menu = hub->getMenu();
    EXPECT_TRUE(menu->isLocked());
    EXPECT_FALSE(menu->hasHeader());
    EXPECT_EQ(menu->getUnlockText()->getString(), LocalizationManager::GetInstance()->FormatString(
                                                      Text("weekly_challenge.menu.unlock"), "g_turns", 3));
    EXPECT_TRUE(menu->getTrophy()->isLockShown());
    const cocos2d::Rect row = RowBox(menu->getPopup());
    TapAt(cocos2d::Vec2(row.getMidX(), row.getMidY()));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);

    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(10);
    BlitzquizConfigUpdateEvent update;
    EventManager::GetInstance()->FireEvent(&update);
    EXPECT_FALSE(menu->isLocked());
    EXPECT_TRUE(menu->hasHeader());
    EXPECT_FALSE(menu->getTrophy()->isLockShown());
}

INSTANTIATE_TEST_SUITE_P(Windows, LockedHubTest, ::testing::ValuesIn(kHubWindows), HubWindowName);

// The start screen before any drawing is guessed: the weekly rows at 0, and a play tap (twice) starts
// one run; the column hangs directly under the band. The hub has opened the player's record already, so
// the button says "Continue".
TEST_P(ChallengeHubTest, TheStartScreenStartsOneRunFromItsPlayButton) {
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    const int total = Manager()->GetCurrentChallenge()->drawingCount;
    EXPECT_EQ(start->getProgressMenu()->getDrawingsText(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.progress_screen.drawings_guessed"), "score1",
                  "0/ " + std::to_string(total)));
    EXPECT_EQ(start->getPlayButton()->getTitleText(),
              Text("weekly_challenge.home_screen.continue_challenge"));
    cocos2d::ui::ScrollView* column = start->getScrollView();
    EXPECT_NEAR(column->getPositionY() + column->getContentSize().height, start->getBand()->getPositionY(),
                0.5f);
    const cocos2d::Vec2 play = WorldCentre(start->getPlayButton());
    const cocos2d::Rect window = Window();
    EXPECT_TRUE(window.containsPoint(play));
    server->ClearReceived();
    TapAt(play);
    TapAt(play);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_EQ(runsStarted, 1);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Downloads(DrawingKey(1)), 1);
}

// Drawings guessed show as "n/ N" with "Continue"; every drawing guessed hides the play button.
TEST_P(ChallengeHubTest, TheStartScreenFollowsTheDrawingsGuessed) {
    SetMetric("drawingsGuessed", 3);
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    const int total = Manager()->GetCurrentChallenge()->drawingCount;
    EXPECT_EQ(start->getProgressMenu()->getDrawingsText(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.progress_screen.drawings_guessed"), "score1",
                  "3/ " + std::to_string(total)));
    EXPECT_EQ(start->getPlayButton()->getTitleText(),
              Text("weekly_challenge.home_screen.continue_challenge"));
    EXPECT_TRUE(start->getPlayButton()->isVisible());
    SetMetric("drawingsGuessed", total);
    if (Manager()->GetCurrentChallenge()->bonusDrawingCount == 0) {
        start->screenWillAppear();
        EXPECT_FALSE(start->getPlayButton()->isVisible());
        EXPECT_EQ(start->getProgressMenu()->getHeaderTitle(),
                  Text("weekly_challenge.progress_screen.next_challenge"));
    }
}

// The number of players shows from two on, with the number itself.
TEST_P(ChallengeHubTest, ThePlayerCountShowsFromTwoPlayers) {
    BlitzquizStartScreen* start = EnterStart();
    ASSERT_NE(start, nullptr);
    ChallengePlayerCount one(1);
    EventManager::GetInstance()->FireEvent(&one);
    EXPECT_FALSE(start->getPlayerCount()->isVisible());
    ChallengePlayerCount twelve(12);
    EventManager::GetInstance()->FireEvent(&twelve);
    EXPECT_TRUE(start->getPlayerCount()->isVisible());
    EXPECT_EQ(start->getPlayerCount()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.home_screen.total_players_one"), "started_challenge", 12));
    EXPECT_NE(start->getPlayerCount()->getString().find("12"), std::string::npos);
    start->backButtonHandler(nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
}

}  // namespace
}  // namespace gametest
