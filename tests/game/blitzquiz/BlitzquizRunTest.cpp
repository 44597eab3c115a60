// A timed-mode run against the loopback server: what the player and the server hold after each solved
// drawing, whatever the server's faults, and that late replies and job results change nothing.
#include <gtest/gtest.h>

#include <string>

#include "AuthenticatePushNotificationPopup.h"
#include "BlitzquizFixture.h"
#include "CurrencyManager.h"
#include "FacebookImpl.h"
#include "GameSettings.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "SocialPlugin.h"
#include "Spinner.h"
#include "StoreFixture.h"
#include "XTracker.h"
#include "game/ScriptedSocialPlugin.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "push/ExperimentVariant.h"

namespace gametest {
namespace {

using gameserver::Fault;
using gameserver::FaultKind;

class BlitzquizRunTest : public BlitzquizFixture {
protected:
    // Solves drawings until the one numbered target is shown.
    void SolveUpTo(int target) {
        // SolveUpTo(3) from drawing 1 takes two rounds: 1 is solved and left, then 2, and it ends
        // with 3 shown and unsolved. RunJobs comes after Next because moving on queues the
        // prefetch of the drawing after; the last wait lets that download land before the next
        // round.
        while (Manager()->GetCurrentDrawingNumber() < target) {
            Solve(1);
            ASSERT_TRUE(AwaitIdle());
            Next();
            ASSERT_TRUE(AwaitIdle());
            RunJobs();
            ASSERT_TRUE(AwaitIdle());
        }
    }
    static int Coins() { return CurrencyManager::GetInstance()->getCoinCount(); }
    static int Bombs() { return CurrencyManager::GetInstance()->getBombCount(); }
};

TEST_F(BlitzquizRunTest, ThreeSolvedDrawingsCreditTheirCoinsMetricsAndWeeklyScore) {
    StartRun();
    EXPECT_EQ(ShownWord(), Word(1));
    SolveUpTo(3);
    ASSERT_EQ(ShownWord(), Word(3));
    // Read after two solved drawings, so their coins are already in it and the difference below is
    // the third drawing's alone. Drawing n pays n coins in this run: 1 + 2 + 3 = 6 in
    // rewardsEarned.
    const int before = Coins();
    Solve(4);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Coins(), before + 3);
    EXPECT_EQ(CoinsOnServer(), Coins());
    EXPECT_EQ(Metric("drawingsGuessed"), 3);
    EXPECT_EQ(Metric("rewardsEarned"), 1 + 2 + 3);
    EXPECT_EQ(Metric("guessTime"), 0);
    EXPECT_EQ(ServerMetric("drawingsGuessed"), 3);
    EXPECT_EQ(ServerMetric("rewardsEarned"), 6);
    const std::string weekly = BoardOnServer(Manager()->GetCurrentChallengeLeaderboardId());
    // The match stops at the decimal point: the whole part must be the three drawings, and the
    // fraction behind it is left open.
    EXPECT_NE(weekly.find("\"score\":3."), std::string::npos) << weekly;
    EXPECT_FALSE(SpinnerShown());
}

// The name becomes part of the test's name, so it must be unique in its suite. MilestoneFaultTest
// takes a null path as no fault; SolvedDrawingFaultTest passes the path on unchecked.
struct FaultCase {
    const char* name;
    const char* path;
    FaultKind kind;
};

class SolvedDrawingFaultTest : public BlitzquizRunTest, public ::testing::WithParamInterface<FaultCase> {};

// Whichever of the reward, the score report or the user record's store is cut short, each is carried out
// once and the player holds what the server holds.
TEST_P(SolvedDrawingFaultTest, EachCallTakesEffectOnceAndClientEqualsServer) {
    StartRun();
    SolveUpTo(3);
    const int before = Coins();
    // Added once two drawings are behind, so that the calls of the third drawing are the ones to
    // meet it.
    server->GetFaults().Add(Fault{GetParam().kind, 0, nullptr, GetParam().path});
    Solve(4);
    // Waits for both sides, since the client's balance and the server's can arrive at before + 3
    // in different frames. The limit is 7200 frames, room for calls to be repeated after the
    // fault.
    ASSERT_TRUE(
        PumpUntil([this, before] { return Coins() == before + 3 && CoinsOnServer() == Coins(); }, 60 * 120));
    ASSERT_TRUE(AwaitIdle());
    // 480 further frames after the balances agree: a repeat that credits a second time would show
    // up as before + 6, which is why the balances are compared again below.
    PumpFrames(60 * 8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Coins(), before + 3);
    EXPECT_EQ(CoinsOnServer(), before + 3);
    EXPECT_EQ(ServerMetric("drawingsGuessed"), 3);
    EXPECT_EQ(ServerMetric("rewardsEarned"), Metric("rewardsEarned"));
    const std::string monthly = BoardOnServer(Manager()->GetMonthlyChallengeLeaderboardId());
    EXPECT_NE(monthly.find("\"score\":3."), std::string::npos) << monthly;
    EXPECT_FALSE(SpinnerShown());
}

// Three calls, each cut short in three ways. The reward and the store get a 500 after the call was
// carried out, where a blind repeat would count twice; the report's 500 is the plain ServerError
// kind.
INSTANTIATE_TEST_SUITE_P(
    Faults, SolvedDrawingFaultTest,
    ::testing::Values(
        FaultCase{"RewardDropped", "mobile_controller/reward", FaultKind::CarryOutThenDropReply},
        FaultCase{"Reward500", "mobile_controller/reward", FaultKind::CarryOutThenServerError},
        FaultCase{"RewardTruncated", "mobile_controller/reward", FaultKind::TruncateBody},
        FaultCase{"ReportDropped", "mobile_controller/update_leader_board", FaultKind::CarryOutThenDropReply},
        FaultCase{"Report500", "mobile_controller/update_leader_board", FaultKind::ServerError},
        FaultCase{"ReportTruncated", "mobile_controller/update_leader_board", FaultKind::TruncateBody},
        FaultCase{"StoreDropped", "mobile_controller/blob/cas", FaultKind::CarryOutThenDropReply},
        FaultCase{"Store500", "mobile_controller/blob/cas", FaultKind::CarryOutThenServerError},
        FaultCase{"StoreTruncated", "mobile_controller/blob/cas", FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

class MilestoneFaultTest : public BlitzquizRunTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(MilestoneFaultTest, TheMilestonesBombsAreGrantedOnce) {
    StartRun();
    SolveUpTo(5);
    // Checks that drawing 5, the milestone, was really reached: a failed wait inside SolveUpTo
    // returns from that helper alone and would not stop this test.
    ASSERT_EQ(Manager()->GetCurrentDrawingNumber(), 5);
    const long long bombsBefore = BombsOnServer();
    // The None row has a null path and adds no fault, so the same expectations are also tried on
    // an undisturbed server.
    if (GetParam().path != nullptr)
        server->GetFaults().Add(Fault{GetParam().kind, 0, nullptr, GetParam().path});
    XTracker::GetTracker()->ClearLoggedCounts();
    Solve(2);
    // Waits for the client's metric to reach 2; the 480 frames that follow give a repeated claim
    // time to show as 4 bombs.
    ASSERT_TRUE(PumpUntil([this] { return Metric("bombsEarned") == 2; }, 60 * 120));
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60 * 8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(BombsOnServer(), bombsBefore + 2);
    EXPECT_EQ(Bombs(), BombsOnServer());
    EXPECT_EQ(Metric("bombsEarned"), 2);
    EXPECT_EQ(ServerMetric("bombsEarned"), 2);
    // The bombs are recorded once as goods bought with a reward, with the balances after the grant.
    const auto& goods = XTracker::GetTracker()->GetLoggedGoodsPurchases();
    ASSERT_EQ(goods.size(), 1u);
    EXPECT_EQ(goods[0].goodsName, std::to_string(CurrencyManager::GetInstance()->getBombInstanceId()));
    EXPECT_EQ(goods[0].goodsType, "consumable");
    EXPECT_EQ(goods[0].kingdom, "bomb");
    EXPECT_EQ(goods[0].amount, 2);
    EXPECT_EQ(goods[0].currency, "reward");
    EXPECT_EQ(goods[0].paidAmount, 0);
    EXPECT_EQ(goods[0].total, Bombs());
    // The milestone's results come next.
    Next();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_RESULTS);
    auto* results = Model::sharedModel()->get<BlitzquizModel>(Model::BLITZQUIZ);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->kind, 0);
    EXPECT_EQ(results->bombs, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, MilestoneFaultTest,
    ::testing::Values(
        FaultCase{"None", nullptr, FaultKind::DropReply},
        FaultCase{"ClaimDropped", "mobile_controller/grant_challenge_reward",
                  FaultKind::CarryOutThenDropReply},
        FaultCase{"Claim500", "mobile_controller/grant_challenge_reward", FaultKind::ServerError},
        FaultCase{"ClaimTruncated", "mobile_controller/grant_challenge_reward", FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

// A second save of the same solved drawing (the board asked twice) credits nothing more.
TEST_F(BlitzquizRunTest, ADrawingSolvedTwiceIsCreditedOnce) {
    StartRun();
    SolveUpTo(2);
    const int before = Coins();
    Solve(3);
    // Sent before the replies of the first save are awaited. Drawing 2 must pay its 2 coins once:
    // 1 + 2 = 3 in rewardsEarned, where a second credit would give 5.
    Solve(3);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Coins(), before + 2);
    EXPECT_EQ(CoinsOnServer(), before + 2);
    EXPECT_EQ(Metric("rewardsEarned"), 3);
}

TEST_F(BlitzquizRunTest, AFailedPrefetchDownloadsTheNextDrawingInsteadOfShowingTheOldTrack) {
    // The steps of a run are written out here because the fault has to go in after drawing 1 is
    // shown and before the queued prefetch runs. The status call comes first, as it creates the
    // challenge entry.
    Manager()->GetCurrentChallengeStatus();
    Manager()->SetAndLoadBlitzquizMode();
    ASSERT_TRUE(PumpUntil([this] { return ShownWord() == Word(1); }));
    // The prefetch of drawing 2 meets a server error.
    server->GetFaults().Add(Fault{FaultKind::ServerError, 0, nullptr, DrawingsRoute()});
    RunJobs();
    ASSERT_TRUE(AwaitIdle());
    // The failed request counts as a download too, hence 1 here and 2 at the end, when the drawing
    // has been fetched directly.
    ASSERT_EQ(Downloads(DrawingKey(2)), 1);
    Solve(1);
    ASSERT_TRUE(AwaitIdle());
    Next();
    EXPECT_EQ(Manager()->GetCurrentDrawingNumber(), 2);
    // Never the old track under the new number: nothing until drawing 2 is in.
    EXPECT_EQ(SlotWord(), "");
    // At this moment the number is already 2, the slot is empty and the word last shown is still
    // drawing 1's; it changes when the direct download arrives.
    EXPECT_EQ(ShownWord(), Word(1));
    ASSERT_TRUE(PumpUntil([this] { return ShownWord() == Word(2); }));
    EXPECT_EQ(Downloads(DrawingKey(2)), 2);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(SpinnerShown());
}

struct DownloadCase {
    const char* name;
    FaultKind kind;
};

class DirectDownloadFaultTest : public BlitzquizRunTest,
                                public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(DirectDownloadFaultTest, TheSpinnerGoesAndTheStartScreenShowsADialog) {
    Manager()->GetCurrentChallengeStatus();
    // Every attempt of the transport meets it.
    server->GetFaults().Add(Fault{GetParam().kind, 0, nullptr, DrawingsRoute()}, 20);
    Manager()->SetAndLoadBlitzquizMode();
    // Read before a frame is pumped: the spinner must come up in the call itself, not with the
    // reply.
    EXPECT_TRUE(SpinnerShown());
    ASSERT_TRUE(PumpUntil([this] { return Board()->getState() == GameboardModel::STATE_BLITZQUIZ_START; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(ShowsError("errors.load_challenge_drawing"));
    EXPECT_EQ(ShownWord(), "");
    server->GetFaults().Clear();
}

INSTANTIATE_TEST_SUITE_P(Faults, DirectDownloadFaultTest,
                         ::testing::Values(DownloadCase{"Status500", FaultKind::ServerError},
                                           DownloadCase{"ReplyDropped", FaultKind::DropReply}),
                         [](const ::testing::TestParamInfo<DownloadCase>& info) { return info.param.name; });

// One interruption and what it leaves behind. It is a plain function pointer, so the lambdas in
// the table cannot capture and get the manager as their argument.
struct LateCase {
    const char* name;
    // What happens while the reply or job is out.
    void (*meanwhile)(BlitzquizManager*);
    bool challengeKept;
    // Fetches of drawing 3 afterwards: only one a new run asks for itself.
    int fetchesOf3;
};

class LateResultTest : public BlitzquizRunTest, public ::testing::WithParamInterface<LateCase> {};

// The prefetch job of drawing 3 is out when the player logs out, the slot is cleared or a new run starts:
// its result starts nothing, and the drawing shown stays the current one.
TEST_P(LateResultTest, LateRepliesAndJobsChangeNothing) {
    StartRun();
    Solve(1);
    ASSERT_TRUE(AwaitIdle());
    Next();
    // Drawing 2 was prefetched: shown at once, and its prefetch job (drawing 3) waits in the queue.
    ASSERT_EQ(ShownWord(), Word(2));
    // Without a waiting job the interruption would have nothing to cut off, and the test would
    // pass for the wrong reason.
    ASSERT_GT(QueuedJobs(), 0u);
    GetParam().meanwhile(Manager());
    // Two rounds, because a reply awaited in the first can queue a job of its own, which the
    // second then runs.
    for (int round = 0; round < 2; ++round) {
        RunJobs();
        ASSERT_TRUE(AwaitIdle());
    }
    // A log-out or a cleared slot leaves the waiting job without effect, so 0. A new run gives 1,
    // not 2: the old job and the new run together read drawing 3 once. Clearing the leaderboards
    // also expects 1, as the run and its prefetch go on.
    EXPECT_EQ(Downloads(DrawingKey(3)), GetParam().fetchesOf3);
    EXPECT_EQ(ShownWord(), Word(2));
    if (!GetParam().challengeKept) {
        EXPECT_EQ(SlotWord(), "");
        EXPECT_EQ(Manager()->GetLeaderBoardData(Manager()->GetCurrentChallengeLeaderboardId()), nullptr);
    }
    EXPECT_EQ(Manager()->GetOffThreadTouches(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, LateResultTest,
    ::testing::Values(
        LateCase{"LogOut", [](BlitzquizManager* m) { m->OnLogOut(); }, false, 0},
        LateCase{"SlotCleared", [](BlitzquizManager* m) { m->ClearNextDrawingBlob(); }, true, 0},
        LateCase{"NewRun", [](BlitzquizManager* m) { m->SetAndLoadBlitzquizMode(); }, true, 1},
        LateCase{"LeaderboardsCleared", [](BlitzquizManager* m) { m->ClearAllLeaderboardData(); }, true, 1}),
    [](const ::testing::TestParamInfo<LateCase>& info) { return info.param.name; });

TEST_F(BlitzquizRunTest, AReplyOutAtLogoutChangesNothing) {
    Manager()->GetCurrentChallengeStatus();
    Manager()->SetAndLoadBlitzquizMode();
    // No frame is pumped between the load request and the log-out, so the reply is still out; the
    // wait below then lets it arrive after the player has gone.
    Manager()->OnLogOut();
    ASSERT_TRUE(AwaitIdle());
    RunJobs();
    EXPECT_EQ(SlotWord(), "");
    EXPECT_EQ(ShownWord(), "");
    EXPECT_EQ(QueuedJobs(), 0u);
}

TEST_F(BlitzquizRunTest, TheFirstStatusCreatesTheEntryAndSendsOneStartedPush) {
    int started = 0;
    BlitzquizManager::GetLinks().sendChallengeStartedNotification =
        [&started](const std::vector<uint64_t>&, const std::vector<uint64_t>&) { ++started; };
    // The same call answers 0 and then 1: the first finds no entry and creates it, the second
    // finds it there. The counter is read after both, so a push from the second call would make it
    // 2.
    EXPECT_EQ(Manager()->GetCurrentChallengeStatus(), 0);
    EXPECT_EQ(Manager()->GetCurrentChallengeStatus(), 1);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
}

TEST_F(BlitzquizRunTest, AGiveUpThenASolveAddsEachVisitsSeconds) {
    StartRun();
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // From 100, giving up after 10 seconds makes 110 and keeps 10 in guessTime. The solve then
    // reports 15 seconds for the drawing, of which 10 are already counted, so 5 more are added
    // (115) and guessTime returns to 0.
    user->SetBlitzquizMetric(Manager()->GetCurrentChallengeId(), "totalTime", 100);
    Manager()->SetTimeTakenForGuess(10);
    Manager()->SaveContinueChallengeStatus();
    EXPECT_EQ(Metric("guessTime"), 10);
    EXPECT_EQ(Metric("totalTime"), 110);
    Solve(15);
    EXPECT_EQ(Metric("totalTime"), 115);
    EXPECT_EQ(Metric("guessTime"), 0);
}

TEST_F(BlitzquizRunTest, ANudgeWhosePushReplyWasLostSendsOnePushAndNotesOneTime) {
    BlitzquizManager::GetLinks().sendChallengeNotification = [](uint64_t id) {
        YondelServer::SendPushNotification(id, "nudge", "nudge_challenge_event", 1, nullptr, nullptr);
    };
    const Account friendAccount = MakeAccount("friend@example.test");
    server->GetFaults().Add(Fault{FaultKind::CarryOutThenDropReply, 0, nullptr, "ios_push_notification"});
    Manager()->NudgePlayer(friendAccount.userId);
    // Sent before the first push is answered, so what blocks it cannot depend on the reply. The
    // count of 1 below rules out both a second nudge and a repeat after the lost reply.
    Manager()->NudgePlayer(friendAccount.userId);
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60 * 8);
    EXPECT_EQ(Received("ios_push_notification"), 1);
    EXPECT_FALSE(Manager()->canNudgePlayer(friendAccount.userId));
    EXPECT_NE(ServerUserRecord().find(std::to_string(friendAccount.userId)), std::string::npos);
}

TEST_F(BlitzquizRunTest, NudgeAllSkipsAFriendNudgedAnHourAgo) {
    std::vector<uint64_t> pushed;
    BlitzquizManager::GetLinks().sendChallengeNotificationToAll =
        [&pushed](const std::vector<uint64_t>& ids) { pushed = ids; };
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // The friend's id is noted as text while NudgeAll takes numbers, so 11 has to match "11". The
    // comparison below also fixes the order of the remaining ids.
    user->NudgedForChallenge(Manager()->GetCurrentChallengeId(), "11");
    Manager()->NudgeAll({11, 12, 13});
    EXPECT_EQ(pushed, (std::vector<uint64_t>{12, 13}));
}

// A long run on the engine's task pool: every drawing shown is the one the metrics say, the results come
// at the milestone and at the end, and no worker touches the manager (the sanitizers watch the rest).
class LongRunTest : public BlitzquizRunTest {
protected:
    int DrawingCount() const override { return 200; }
};

TEST_F(LongRunTest, TwoHundredDrawingsOnTheTaskPoolShowEachDrawingInTurn) {
    // With no runner given, jobs go to the engine's task pool instead of the queue that RunJobs
    // works through, which is why the loop does without RunJobs.
    Manager()->SetWorkerRunner(nullptr);
    Manager()->GetCurrentChallengeStatus();
    Manager()->SetAndLoadBlitzquizMode();
    for (int n = 1; n <= DrawingCount(); ++n) {
        ASSERT_TRUE(PumpUntil([this, n] { return ShownWord() == Word(n); })) << n;
        Solve(1);
        // There is no wait for the server between the solve and the move, so calls of earlier
        // drawings can still be out when later ones start.
        Next();
        if (n == 5 || n == DrawingCount()) {
            ASSERT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_RESULTS) << n;
            // Drawing 5 is a milestone in mid-run, and its results are left through the ad step;
            // at drawing 200 the results are the end of the run.
            if (n == 5) Manager()->ShowAdAndNextDrawing();
        }
    }
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), DrawingCount());
    EXPECT_EQ(ServerMetric("drawingsGuessed"), DrawingCount());
    EXPECT_EQ(shownWords.size(), static_cast<size_t>(DrawingCount()));
    EXPECT_EQ(Manager()->GetOffThreadTouches(), 0);
}

// On a phone in the prompt's experiment, the push prompt comes up as the drawing of its number is ready,
// not before.
TEST_F(BlitzquizRunTest, ThePushPromptComesWithTheDrawingOfItsNumber) {
    TestApplication phone;
    pushtest::SetExperimentVariant("ios_notif_prompt", 2);
    StartRun();
    const int number = static_cast<int>(PushNotificationManager::GetChallengeDrawingNumber());
    // If the number were 1, the prompt would be due at the start and the check for its absence
    // below would have no meaning.
    ASSERT_GT(number, 1);
    EXPECT_FALSE(AuthenticatePushNotificationPopup::IsShown());
    SolveUpTo(number);
    EXPECT_EQ(Manager()->GetCurrentDrawingNumber(), number);
    EXPECT_TRUE(AuthenticatePushNotificationPopup::IsShown());
    cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
    cocos2d::Node* prompt = running->getChildByTag(AuthenticatePushNotificationPopup::kTag);
    ASSERT_NE(dynamic_cast<AuthenticatePushNotificationPopup*>(prompt), nullptr);
    prompt->removeFromParent();
}

// --- Posts ---

// The share of a finished challenge: with the publish permission the link dialog opens with the
// challenge's texts; without it the permission is asked for once, and the post follows only when given.
struct PostCase {
    const char* name;
    bool held;
    bool givenWhenAsked;
    size_t asks;
    size_t dialogs;
};

class ChallengePostTest : public BlitzquizRunTest, public ::testing::WithParamInterface<PostCase> {
protected:
    void SetUp() override {
        BlitzquizRunTest::SetUp();
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(&plugin);
        plugin.loggedIn = true;
        GameSettings::SetIsLoggedIntoFacebook(true);
    }
    void TearDown() override {
        GameSettings::SetIsLoggedIntoFacebook(false);
        FacebookImpl::GetInstance()->Reset();
        // The installed pointer is to a member of this fixture, so it is withdrawn before the
        // object goes away.
        SocialPlugin::Install(nullptr);
        BlitzquizRunTest::TearDown();
    }
    ScriptedSocialPlugin plugin;
};

TEST_P(ChallengePostTest, OpensTheLinkDialogOnlyWithThePermission) {
    const PostCase& c = GetParam();
    if (c.held) plugin.granted = {"publish_actions"};
    Manager()->PostChallengeComplete();
    if (!plugin.publishRequests.empty()) {
        // The grant is set before the listener is called, so that the plugin's permissions and the
        // answer agree when the post resumes.
        if (c.givenWhenAsked) plugin.granted = {"publish_actions"};
        ScriptedSocialPlugin::CurrentListener()->onPermission(c.givenWhenAsked, "");
    }
    // The dialog opens 0.15 s after the spinner came up.
    PumpFrames(30);
    EXPECT_EQ(plugin.publishRequests.size(), c.asks);
    ASSERT_EQ(plugin.shares.size(), c.dialogs);
    if (c.dialogs == 0) {
        // A refusal ends in the error dialog without a share, so the test leaves here before
        // shares[0] is read.
        EXPECT_TRUE(ShowsError("errors.fb_permission_refused"));
        return;
    }
    const std::string prefix = "weekly_challenge.fb_share.challenge_complete_share";
    EXPECT_EQ(plugin.shares[0].link, Text(prefix + ".link"));
    EXPECT_EQ(plugin.shares[0].imageUrl, Text(prefix + ".image"));
    EXPECT_EQ(plugin.shares[0].text, Text(prefix + ".text"));
}

INSTANTIATE_TEST_SUITE_P(Permission, ChallengePostTest,
                         ::testing::Values(PostCase{"Held", true, false, 0, 1},
                                           PostCase{"GivenWhenAsked", false, true, 1, 1},
                                           PostCase{"RefusedWhenAsked", false, false, 1, 0}),
                         [](const ::testing::TestParamInfo<PostCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
