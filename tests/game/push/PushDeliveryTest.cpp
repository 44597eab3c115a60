// Pushes from one player to another through the loopback server, as the receiver's device shows them.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "PushFixture.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"

namespace {

using cocos2d::RemoteNotificationServiceLinux;
using Permission = RemoteNotificationServiceLinux::Permission;
using pushtest::PushTest;

std::string Member(const cocos2d::RemoteNotificationService::Payload& payload, const char* name) {
    const auto found = payload.find(name);
    return found != payload.end() ? found->second : "";
}

int CountOf(const std::vector<gameserver::Received>& received, const std::string& path) {
    int count = 0;
    for (const auto& request : received) count += request.target.find(path) != std::string::npos ? 1 : 0;
    return count;
}

TEST_F(PushTest, AMoveThenANudgeReachBsDeviceWithBothNamesAndCountOnItsBadge) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(Member(viewB.shown[0], "name"), "turn_event");
    EXPECT_NE(Member(viewB.shown[0], "alert").find("alice"), std::string::npos)
        << Member(viewB.shown[0], "alert");
    EXPECT_NE(Member(viewB.shown[0], "alert").find("bob"), std::string::npos)
        << Member(viewB.shown[0], "alert");
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);

    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 2u);
    EXPECT_EQ(Member(viewB.shown[1], "name"), "nudge_event");
    EXPECT_NE(Member(viewB.shown[1], "alert").find("alice"), std::string::npos)
        << Member(viewB.shown[1], "alert");
    EXPECT_EQ(deviceB->getBadgeNumber(), 2);
}

// B's game launched again on the same folder with pushes allowed by then, its device stand-in started
// again: each push shows once. Then B logs out and C logs in on that device: C's pushes reach it.
TEST_F(PushTest, EachPushShowsOnceAcrossRelaunchesAndReachesTheNextAccountOnTheDevice) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);

    GiveBADevice(Permission::Ask);
    EXPECT_EQ(deviceB->getToken(), "linux-b-device") << "registered at the launch";
    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 2u) << "the first push shown again, or the second lost";
    EXPECT_EQ(Member(viewB.shown[1], "name"), "nudge_event");

    ActAsB();
    PushNotificationManager::RemovePushToken();
    const unsigned long long userC = LogIn("c@example.test");
    GameSettings::SetMobileUserID(userC);
    PushNotificationManager::OnLoginComplete();
    ASSERT_TRUE(AwaitIdle());
    ActAsA();
    const std::string c = std::to_string(userC);
    ServerBlob known(userId, "%s", "gamelist");
    known.SetData("{\"users\":{\"" + c + "\":{\"ID\":" + c +
                  ",\"UserName\":\"carol\",\"Locale\":\"en_us\"}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&known);
    PushNotificationManager::SendYourTurnNotification(userC);
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 3u);
    EXPECT_EQ(Member(viewB.shown[2], "name"), "turn_event");
}

TEST_F(PushTest, BBackInFrontResetsTheBadgeSoTheNextPushCountsOne) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    PushNotificationManager::SendYourTurnNotification(userB);
    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(deviceB->getBadgeNumber(), 2);
    ActAsB();
    PushNotificationManager::ResetBadgeCount();
    ASSERT_TRUE(AwaitIdle());
    ActAsA();
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    EXPECT_EQ(viewB.shown.size(), 3u);
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);
}

TEST_F(PushTest, APlayerWhoRefusedNotificationsGetsNoPushAndNoBadge) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Refuse);
    EXPECT_EQ(deviceB->getToken(), "");
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    EXPECT_TRUE(viewB.shown.empty());
    EXPECT_EQ(deviceB->getBadgeNumber(), 0);
    EXPECT_EQ(CountOf(Received(), "store_apns_token"), 0);
}

TEST_F(PushTest, TheBriefYourTurnCopyNamesOnlyTheSender) {
    KnowUsers("alice", "bob");
    SetVariant("kd_brief_turn_pn", 2);
    GiveBADevice(Permission::Ask);
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(Member(viewB.shown[0], "alert"), "Your turn with alice");
    bool brief = false;
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts())
        brief = brief || (count.kingdom == "sn_turn_send" && count.genus == "brief_copy");
    EXPECT_TRUE(brief);
}

TEST_F(PushTest, AChallengeToAPlayerWhoseRecordIsNotLoadedIsSentInTheDefaultLanguage) {
    KnowUsers("alice", "bob");
    ActAsB();
    const unsigned long long stranger = LogIn("c@example.test");
    ActAsA();
    server->ClearReceived();
    PushNotificationManager::SendChallengeNotification(stranger);
    ASSERT_TRUE(AwaitIdle());
    const auto received = Received();
    ASSERT_EQ(CountOf(received, "ios_push_notification"), 1);
    EXPECT_NE(received.back().target.find("mobile_user_id=" + std::to_string(stranger)), std::string::npos);
    EXPECT_NE(received.back().body.find("A new challenge is waiting."), std::string::npos)
        << received.back().body;
}

TEST_F(PushTest, AStartedChallengeToThreePlayersAndTwoFriendsCountsFive) {
    KnowUsers("alice", "bob");
    PushNotificationManager::SendChallengeStartedNotification({userB, 5, 6}, {900, 901});
    ASSERT_TRUE(AwaitIdle());
    std::string className;
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts())
        if (count.kingdom == "sn_wc_started_all") className = count.className;
    EXPECT_EQ(className, "5");
}

TEST_F(PushTest, NoPushIsComposedWithoutTheRecipientsRecord) {
    KnowUsers("alice", "bob");
    server->ClearReceived();
    PushNotificationManager::SendYourTurnNotification(userB + 1000);
    PushNotificationManager::SendNudgeNotification(userB + 1000);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(Received(), "ios_push_notification"), 0);
}

// A push whose reply was lost or spoilt after the server noted it is noted once, however the client
// sends it again.
struct LostReplyCase {
    const char* name;
    gameserver::FaultKind fault;
};

// The ways a reply is lost after the server carried the call out.
auto LostReplyCases() {
    return ::testing::Values(
        LostReplyCase{"CarriedOutThenDropped", gameserver::FaultKind::CarryOutThenDropReply},
        LostReplyCase{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError},
        LostReplyCase{"Truncated", gameserver::FaultKind::TruncateBody});
}

std::string LostReplyCaseName(const ::testing::TestParamInfo<LostReplyCase>& info) {
    return info.param.name;
}

class PushLostReplyTest : public PushTest, public ::testing::WithParamInterface<LostReplyCase> {};

TEST_P(PushLostReplyTest, APushCarriedOutIsNotedOnce) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    server->GetFaults().Add({GetParam().fault, 0, nullptr, "mobile_controller/ios_push_notification"});
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    EXPECT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, PushLostReplyTest, LostReplyCases(), LostReplyCaseName);

// The token a device registers is stored once, however its reply was lost.
class TokenLostReplyTest : public PushTest, public ::testing::WithParamInterface<LostReplyCase> {};

TEST_P(TokenLostReplyTest, TheTokenIsStoredOnceAndPushesReachTheDevice) {
    KnowUsers("alice", "bob");
    server->GetFaults().Add({GetParam().fault, 0, nullptr, "mobile_controller/store_apns_token"});
    GiveBADevice(Permission::Ask);
    EXPECT_EQ(deviceB->getToken(), "linux-b-device");
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    EXPECT_EQ(viewB.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, TokenLostReplyTest, LostReplyCases(), LostReplyCaseName);

// A move's push the server did not carry out (an error status, a call lost on its way) used to be
// lost: it goes again under its request id, and the opponent's device shows it once.
class PushNotCarriedOutTest : public PushTest, public ::testing::WithParamInterface<LostReplyCase> {};

TEST_P(PushNotCarriedOutTest, TheMovesPushShowsOnce) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    server->GetFaults().Add({GetParam().fault, 0, nullptr, "mobile_controller/ios_push_notification"});
    PushNotificationManager::SendYourTurnNotification(userB);
    ASSERT_TRUE(cctest::pumpUntil([this] { return !viewB.shown.empty(); }, 60 * 30));
    // Longer than the retry schedule's longest wait: nothing goes, or shows, a second time.
    cctest::pumpFrames(60 * 20);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(Member(viewB.shown[0], "name"), "turn_event");
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, PushNotCarriedOutTest,
                         ::testing::Values(LostReplyCase{"Status500", gameserver::FaultKind::ServerError},
                                           LostReplyCase{"Dropped", gameserver::FaultKind::DropReply}),
                         LostReplyCaseName);

// A's run is killed between the move and its push's answer: the push lived in memory only and was
// lost. It waits on disk for A with its request id; the next start under A sends it again, under
// another account nothing, and B's device shows it once.
struct KilledPushCase {
    const char* name;
    // How the push's first call fares while the run dies, on every one of the network layer's tries.
    gameserver::FaultKind fault;
    int tries;
    // Another account logs in on A's device before A does again.
    bool anotherAccountFirst;
};

// The network layer's own tries of one call.
constexpr int kNetworkTries = WebRequest::kMaxResends + 1;

class PushKilledBeforeItsAnswerTest : public PushTest, public ::testing::WithParamInterface<KilledPushCase> {
protected:
    void SetUp() override {
        PushTest::SetUp();
        // The device's own store, empty, as the login opens it.
        ServerBlobCache::GetInstance()->Clear();
    }
    void TearDown() override {
        released = true;
        PushTest::TearDown();
        ServerBlobCache::GetInstance()->Clear();
        ServerBlobCache::Close();
    }
    // A start of the game after a kill: nothing of the run's memory is left, the account logs in.
    static void RestartAndLogIn() {
        PushNotificationManager::Reset();
        PushNotificationManager::ResumeAfterLogin();
    }
    int PushCalls() { return CountOf(Received(), "ios_push_notification"); }
    int PushCallsUnder(const std::string& session) {
        int calls = 0;
        for (const auto& request : Received())
            calls += request.target.find("ios_push_notification") != std::string::npos &&
                             request.target.find("session_id=" + session + "&") != std::string::npos
                         ? 1
                         : 0;
        return calls;
    }

    std::atomic<bool> holding{false};
    std::atomic<bool> released{false};
};

TEST_P(PushKilledBeforeItsAnswerTest, TheOpponentsDeviceShowsThePushOnceAfterTheRestart) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    gameserver::Fault fault{GetParam().fault, 0, nullptr, "mobile_controller/ios_push_notification"};
    fault.hold = [this] {
        holding = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    server->GetFaults().Add(fault, GetParam().tries);
    server->ClearReceived();
    PushNotificationManager::SendYourTurnNotification(userB);
    const bool held = GetParam().fault == gameserver::FaultKind::HoldThenDropReply;
    ASSERT_TRUE(cctest::pumpUntil([&] { return PushCalls() >= 1 && (!held || holding); }));

    // The kill: the run's memory is gone; the server then ends the call, its answer reaching no one.
    PushNotificationManager::Reset();
    released = true;
    ASSERT_TRUE(AwaitIdle());

    if (GetParam().anotherAccountFirst) {
        ActAsB();
        PushNotificationManager::ResumeAfterLogin();
        LetBsDevicePoll();
        EXPECT_EQ(PushCallsUnder(sessionB), 0) << "a push of A's went under another account";
        EXPECT_TRUE(viewB.shown.empty());
        ActAsA();
    }
    RestartAndLogIn();
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(Member(viewB.shown[0], "name"), "turn_event");
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);

    // Answered, it is off the disk: a later start sends nothing, and nothing shows twice.
    ServerBlob kept(userId, "%s", "unsent_pushes");
    EXPECT_FALSE(ServerBlobCache::GetInstance()->LoadBlob(&kept));
    const int calls = PushCalls();
    RestartAndLogIn();
    cctest::pumpFrames(60 * 5);
    LetBsDevicePoll();
    EXPECT_EQ(PushCalls(), calls);
    EXPECT_EQ(viewB.shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Kills, PushKilledBeforeItsAnswerTest,
    ::testing::Values(KilledPushCase{"CarriedOutAnswerLost", gameserver::FaultKind::HoldThenDropReply, 1, false},
                      KilledPushCase{"LostOnItsWay", gameserver::FaultKind::DropReply, kNetworkTries, false},
                      KilledPushCase{"AnotherAccountFirst", gameserver::FaultKind::DropReply, kNetworkTries, true}),
    [](const ::testing::TestParamInfo<KilledPushCase>& info) { return info.param.name; });

// B logs out while the removal of his device's token meets a server error: the token stayed his, and
// A's pushes to him kept reaching the phone he had left. The removal goes again, under the session of
// the account that left, until the server answers it.
TEST_F(PushTest, AfterALogoutWhoseTokenRemovalFailedThePhoneShowsNothingOfThePlayerWhoLeft) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    server->GetFaults().Add({gameserver::FaultKind::ServerError, 0, nullptr, "mobile_controller/remove_token"});
    ActAsB();
    PushNotificationManager::RemovePushToken();
    // The rest of the logout: the session and the account leave the device.
    GameSettings::SetSessionID("");
    GameSettings::SetMobileUserID(0);
    cctest::pumpFrames(60 * 5);
    ASSERT_TRUE(AwaitIdle());
    ActAsA();
    PushNotificationManager::SendYourTurnNotification(userB);
    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    EXPECT_TRUE(viewB.shown.empty()) << Member(viewB.shown.front(), "alert");
    EXPECT_EQ(deviceB->getBadgeNumber(), 0);
}

}  // namespace

namespace {

// A badge reset whose reply was lost still leaves the badge at 0 for the next push to count from.
class BadgeResetLostReplyTest : public PushTest, public ::testing::WithParamInterface<LostReplyCase> {};

TEST_P(BadgeResetLostReplyTest, TheBadgeIsResetOnce) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    PushNotificationManager::SendYourTurnNotification(userB);
    PushNotificationManager::SendNudgeNotification(userB);
    LetBsDevicePoll();
    server->GetFaults().Add({GetParam().fault, 0, nullptr, "mobile_controller/reset_notification_badge"});
    ActAsB();
    PushNotificationManager::ResetBadgeCount();
    ASSERT_TRUE(AwaitIdle());
    ActAsA();
    PushNotificationManager::SendYourTurnNotification(userB);
    LetBsDevicePoll();
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, BadgeResetLostReplyTest, LostReplyCases(), LostReplyCaseName);

}  // namespace

namespace {

// The game's own actions that push to B reach his device once each, with one on the badge.
struct GamePushCase {
    const char* name;
    const char* pushName;
    std::function<void(PushTest&, unsigned long long userA, unsigned long long userB)> act;
};

class GamePushTest : public PushTest, public ::testing::WithParamInterface<GamePushCase> {
protected:
    void TearDown() override {
        GameDataManager::GetInstance()->Clear();
        GameListManager::GetInstance()->Clear();
        GameData::GetLinks() = GameData::Links();
        GameSettings::SetFirstInstall(false);
        PushTest::TearDown();
    }
};

// A's game with B, waiting for B for two days.
GameData* WaitingGame(unsigned long long userA, unsigned long long userB) {
    GameData::GetLinks().userData = [](uint64_t id) { return UserManager::GetInstance()->GetUserData(id); };
    auto* game = new GameData();
    game->SetGameKey(std::to_string(userA) + ":game_w1");
    game->GetUser(1).UserID = userA;
    game->GetUser(2).UserID = userB;
    game->SetCurrentPlayer(2);
    game->SetCreationTime(static_cast<unsigned>(YondelServer::GetNow() - 2 * 86400));
    GameDataManager::GetInstance()->AddNewGameToList(game);
    rapidjson::Document list;
    list.Parse(("{\"gamelist\":{\"revision\":0,\"value\":[{\"ID\":\"" + game->GetGameKey() +
                "\",\"OpponentID\":" + std::to_string(userB) + "}]}}")
                   .c_str());
    GameListManager::GetInstance()->ParseLocalGameList(list);
    return game;
}

TEST_P(GamePushTest, ReachesTheOpponentsDeviceOnce) {
    KnowUsers("alice", "bob");
    GiveBADevice(Permission::Ask);
    GetParam().act(*this, userId, userB);
    LetBsDevicePoll();
    ASSERT_EQ(viewB.shown.size(), 1u);
    EXPECT_EQ(Member(viewB.shown[0], "name"), GetParam().pushName);
    EXPECT_NE(Member(viewB.shown[0], "alert").find("alice"), std::string::npos)
        << Member(viewB.shown[0], "alert");
    EXPECT_EQ(deviceB->getBadgeNumber(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, GamePushTest,
    ::testing::Values(GamePushCase{"Nudge", "nudge_event",
                                   [](PushTest&, unsigned long long a, unsigned long long b) {
                                       GameData* game = WaitingGame(a, b);
                                       game->SendNudge();
                                       game->SendNudge();
                                   }},
                      GamePushCase{"GameComplete", "game_complete",
                                   [](PushTest&, unsigned long long a, unsigned long long b) {
                                       WaitingGame(a, b);
                                       GameDataManager::GetInstance()->SendGameCompleteNotification(0);
                                   }},
                      GamePushCase{"FirstInstall", "install_event",
                                   [](PushTest&, unsigned long long, unsigned long long b) {
                                       GameSettings::SetFirstInstall(true);
                                       UserManager::GetInstance()->MapFacebookIDToID(5000, b);
                                       UserManager::GetInstance()->SendInstallerOrLapserPN({5000});
                                       UserManager::GetInstance()->SendInstallerOrLapserPN({5000});
                                   }}),
    [](const ::testing::TestParamInfo<GamePushCase>& info) { return info.param.name; });

}  // namespace
