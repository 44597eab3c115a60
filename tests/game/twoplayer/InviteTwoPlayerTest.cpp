// A invites B, end to end: B's first run opens with A's invite link; B's device tells A's command queue
// that B joined and asks the server whether this is a new install; A's next queue read lists B and
// grants A's reward through the server. Faults on each of those calls leave A paid once, with the
// balance the server holds.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "ExperimentService.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "TrackingService.h"
#include "TwoPlayerFixture.h"

namespace gametest {
namespace {

using gameserver::FaultKind;

struct InviteRun {
    const char* name;
    // The free edition with 90 days without ads a milestone of 3 friends, 10 coins each, A at 2 of 3.
    bool free;
    std::optional<FaultKind> check;
    // Both commands B appends to A's queue.
    std::optional<FaultKind> append;
    std::optional<FaultKind> grant;
    // B logs in again before A reads his queue (an install check the server failed).
    bool restartB;
    // A's game starts again while the grant is unanswered, so his record is read with it out.
    bool restartA;
};

class InviteTwoPlayerTest : public TwoPlayerFixture, public ::testing::WithParamInterface<InviteRun> {
protected:
    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
        options.databasePath = serverFolder.path() + "/server.db3";
        server = std::make_unique<gameserver::GameServer>(options);
        experiments.SetVariant("native_share_incentive", "2");
        if (GetParam().free) {
            experiments.SetVariant("kd_turn_off_ads_master", "3");
            experiments.SetVariant("kd_turn_off_ads_milestone", "0");
            playerEnv["CC_EDITION"] = "free";
        }
        // Each device registers with the tracking service, whose player id starts the install
        // attribution that names the inviter, and then asks for its experiment variants.
        tracking = std::make_unique<gameserver::TrackingService>(experiments, 86400);
        gameserver::AddTrackingCalls(*server, *tracking);
        ASSERT_GT(server->Start(), 0);
        playerEnv["CC_TRACKING_URL"] = server->BaseURL() + gameserver::kExperimentsPath;
        playerEnv["CC_TWOPLAYER_PUSHES"] = "1";
    }

    // The player's game started on the data folder of that name, logged in, on the main screen with his
    // command queue and recently-joined record read.
    void LogIn(std::unique_ptr<PlayerProcess>& player, const std::string& name, const std::string& seed) {
        player = StartPlayer(name, seed);
        Do(*player, "until-user " + std::to_string(kLoginFrames));
        Do(*player, "until-queue 600");
        Do(*player, "until-state 15 600");
        Do(*player, "until-record 600");
        Settle(*player);
    }
    void Restart(std::unique_ptr<PlayerProcess>& player, const std::string& name, const std::string& seed) {
        EXPECT_EQ(player->Quit(), 0);
        LogIn(player, name, seed);
    }


    gameserver::ExperimentService experiments;
    std::unique_ptr<gameserver::TrackingService> tracking;
};

TEST_P(InviteTwoPlayerTest, BJoinsByAsLinkAndAIsPaidOnce) {
    const InviteRun& run = GetParam();
    LogIn(a, "playerA", "1");
    idA = Do(*a, "user");
    if (run.free) {
        Do(*a, "invite-progress 2");
        Settle(*a);
    }
    ASSERT_FALSE(HasFailure());
    const long long coinsBefore = ServerCoins(idA);

    if (run.check)
        server->GetFaults().Add({*run.check, 0, nullptr, "mobile_controller/check_is_new_install_by_invite"});
    if (run.append)
        server->GetFaults().Add(
            {*run.append, 0, nullptr, "mobile_controller/blob/append", idA + ":commandqueue"}, 2);
    // B's first run comes from A's shared link.
    playerEnv["CC_INVITE_LINK"] = "https://invite.example/inv?label=" + idA;
    LogIn(b, "player2", "2");
    playerEnv.erase("CC_INVITE_LINK");
    idB = Do(*b, "user");
    if (run.restartB) Restart(b, "player2", "2");
    ASSERT_FALSE(HasFailure());

    // A's queue holds B's two commands once each, and A's device had one push telling him of B.
    const std::string queue = ServerData(idA + ":commandqueue");
    EXPECT_EQ(CountOf(queue, "\"recently_joined_friend\""), 1) << queue;
    EXPECT_EQ(CountOf(queue, "\"friend_installed\""), 1) << queue;
    Do(*a, "frames 330");
    const std::string pushes = FileOf("playerA", "pushes.log");
    EXPECT_EQ(CountOf(pushes, "referred_friend_event"), 1) << pushes;

    if (run.grant) server->GetFaults().Add({*run.grant, 0, nullptr, "mobile_controller/reward"});
    Pull(*a);
    Settle(*a);
    // An unanswered grant goes again under its request id until the server answers it; the
    // announcement follows the answer.
    PullUntilSeen(*a, "Reward earned!");
    if (run.free) {
        Do(*a, "until-text 1 Ads are off for 90 more days.");
    } else {
        Await(*a, "+10");
        Do(*a, "until-text 1 player2 joined! You earned 10 coins.");
    }
    // A's game starts again: his record is read with the milestone in it, and nothing is paid twice.
    if (run.restartA) Restart(a, "playerA", "1");

    EXPECT_EQ(ServerCoins(idA), coinsBefore + 10);
    EXPECT_EQ(std::stoll("0" + Do(*a, "coins")), ServerCoins(idA));
    EXPECT_EQ(Do(*a, "invite"), "friends=" + idB + ":2, progress=" + (run.free ? "3 days=90" : "0 days=0"));
    EXPECT_EQ(Do(*b, "invite"), "friends=" + idA + ":1, progress=0 days=0");
    // Each main screen lists the other among the friends playing.
    Do(*a, "until-label 1 Invited by you");
    Do(*b, "until-label " + std::to_string(kStepFrames) + " Invited you");
    Do(*b, "until-label 1 playerA");
    EXPECT_EQ(ServerData(idA + ":commandqueue"), "\n");
    EXPECT_EQ(Do(*a, "error"), "0");
    EXPECT_EQ(Do(*b, "error"), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Invites, InviteTwoPlayerTest,
    ::testing::Values(
        InviteRun{"PaidShareVariantTwo", false, std::nullopt, std::nullopt, std::nullopt, false, false},
        InviteRun{"FreeMilestoneCompletedByAGrantAnswered500ReadAcrossARestart", true, std::nullopt,
                  std::nullopt, FaultKind::CarryOutThenServerError, false, true},
        InviteRun{"CheckReplyLostAppends500GrantReplyLost", false, FaultKind::CarryOutThenDropReply,
                  FaultKind::CarryOutThenServerError, FaultKind::CarryOutThenDropReply, false, false},
        InviteRun{"GrantAnswered500", false, std::nullopt, std::nullopt, FaultKind::CarryOutThenServerError,
                  false, false},
        InviteRun{"Check500AppendRepliesLostGrantTruncated", false, FaultKind::CarryOutThenServerError,
                  FaultKind::CarryOutThenDropReply, FaultKind::TruncateBody, true, false}),
    [](const ::testing::TestParamInfo<InviteRun>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
