/*
 * Checks that a reward tied to a fired notification is paid once, whatever happens to the request.
 * A test stores rows as if planned earlier, and OnResume finds those that fired within their
 * window, asks the server for the reward and announces it in a popup. The server's balance, the
 * client's balance, the popups, the requests and the remaining rows are then compared. OnResume
 * returns before the reply is handled, so tests call AwaitIdle before they check results.
 */
#include <gtest/gtest.h>

#include "CurrencyManager.h"
#include "EventManager.h"
#include "LogoutEvent.h"
#include "ReminderFixture.h"
#include "XTracker.h"

namespace gametest {
namespace {

using gameserver::FaultKind;

// The server names reward 1137 (50 coins) with a window of an hour.
const char kServerNotifications[] = R"({"notification_templates": {"weekly_challenge":
    {"reward_id": 1137, "reward_expiration_time": 3600, "times": [60], "message": {"en": "x"}}}})";
// The part before the bar is the title. The popup's text argument holds just what follows it,
// without the leading space.
const char kRewardMessage[] = "Reward| Fifty coins for you";

class NotificationRewardsTest : public ReminderTest {
protected:
    // Set in the constructor so that the option is in place before any SetUp runs.
    NotificationRewardsTest() { options.notificationsJson = kServerNotifications; }

    void SetUp() override {
        ReminderTest::SetUp();
        server->RecordRequests();
        // The hook replaces the popup with a recorder. It keeps the second argument, the text, and
        // ignores the first.
        LocalNotificationManager::GetLinks().showRewardPopup =
            [this](const std::string&, const std::string& text) { popups.push_back(text); };
    }

    // Counts requests sent, not payments made: two requests for one reward may still pay once. The
    // question mark in the pattern keeps longer path names out.
    int RewardRequests() {
        int count = 0;
        for (const auto& received : server->GetReceived()) {
            count += received.target.find("mobile_controller/reward?") != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // A positive firedAgo lies in the past, a negative one ahead: -600 fires at T + 600. The
    // window is 3600 seconds from the fire time, and the row belongs to the player set at the time
    // of the call.
    void StoreRewardRow(const std::string& name, long long firedAgo) {
        StoreRow(name, T - firedAgo, NOTIFY_WEEKLY_CHALLENGE, 1137, 3600, kRewardMessage);
    }

    std::vector<std::string> popups;
};

TEST_F(NotificationRewardsTest, ANoteThatFiredWithinItsWindowIsPaidOnceAnnouncedAndGone) {
    // Fired 600 seconds ago with a window of 3600, so the reward is still due.
    StoreRewardRow("wc1_0", 600);
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), 1);
    EXPECT_EQ(ServerCoins(), 50);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 50);
    EXPECT_EQ(popups, std::vector<std::string>{"Fifty coins for you"});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
    // The payment makes one economy count.
    int counted = 0;
    for (const XTracker::EconomyCall& call : XTracker::GetTracker()->GetLoggedEconomy())
        counted += call.key1 == "reward" && call.key2 == "notif" ? 1 : 0;
    EXPECT_EQ(counted, 1);

    // A restart finds nothing left to pay.
    LocalNotificationManager::Reset();
    LocalNotificationManager::Init();
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    // The request record was not cleared, so a count still at 1 means that the restart sent
    // nothing.
    EXPECT_EQ(RewardRequests(), 1);
    EXPECT_EQ(ServerCoins(), 50);
}

// A second return while the reply is still out keeps the reward waiting for it.
TEST_F(NotificationRewardsTest, AReturnWhileTheReplyIsOutStillAnnouncesThePayment) {
    StoreRewardRow("wc1_0", 600);
    LocalNotificationManager::OnResume();
    // No wait comes between the two calls, so this one runs while the first request is unanswered.
    // It must neither ask again nor discard the text that the reply will announce.
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), 1);
    EXPECT_EQ(popups, std::vector<std::string>{"Fifty coins for you"});
}

TEST_F(NotificationRewardsTest, ANoteOutsideItsWindowIsNotPaidAndOneStillAheadIsKept) {
    // 7200 seconds exceed the window of 3600, so this row is removed unpaid. The next one has not
    // fired yet and must survive for a later return.
    StoreRewardRow("wc1_0", 7200);
    StoreRewardRow("wc1_1", -600);
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), 0);
    EXPECT_EQ(RowNames(), std::vector<std::string>{"wc1_1"});
}

struct RewardFaultCase {
    const char* name;
    FaultKind kind;
};

class RewardFaultTest : public NotificationRewardsTest,
                        public ::testing::WithParamInterface<RewardFaultCase> {};

// Whatever becomes of the reply, the player is paid once and ends with the server's balance.
TEST_P(RewardFaultTest, APaymentWhoseReplyGoesAstrayIsMadeOnceAndTheBalanceReadBack) {
    StoreRewardRow("wc1_0", 600);
    // The fault is armed before OnResume so that it meets the reward request itself.
    Arm(GetParam().kind, "mobile_controller/reward", "");
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    // The balance is 50 whether or not the server paid before the fault: a repeated request must
    // make up for a missing payment and must not add a second one.
    EXPECT_EQ(ServerCoins(), 50);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 50);
    // When the reply is lost the popup may be missing, so none or one is accepted, but not two.
    EXPECT_LE(popups.size(), 1u);
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RewardFaultTest,
    ::testing::Values(RewardFaultCase{"CarriedOutThenDropped", FaultKind::CarryOutThenDropReply},
                      RewardFaultCase{"CarriedOutThenServerError", FaultKind::CarryOutThenServerError},
                      RewardFaultCase{"ServerError", FaultKind::ServerError},
                      RewardFaultCase{"Truncated", FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<RewardFaultCase>& info) { return info.param.name; });

TEST_F(NotificationRewardsTest, TwoDueRowsOfOneRewardAskTwiceAndArePaidAndAnnouncedOnce) {
    StoreRewardRow("wc1_0", 600);
    StoreRewardRow("wc1_1", 300);
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    // Each row sends its own request. The server pays the shared reward id once, and the client
    // must not add 50 for each reply or show the text twice.
    EXPECT_EQ(RewardRequests(), 2);
    EXPECT_EQ(ServerCoins(), 50);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 50);
    EXPECT_EQ(popups.size(), 1u);
}

TEST_F(NotificationRewardsTest, AnotherPlayersRowIsNotPaidAndAReplyAfterLogoutChangesNothing) {
    const unsigned long long player = GameSettings::GetMobileUserID();
    // The row is stored under another player's id and the id is then put back, so the resume meets
    // a row that is not its own.
    GameSettings::SetMobileUserID(player + 1);
    StoreRewardRow("wc1_0", 600);
    GameSettings::SetMobileUserID(player);
    LocalNotificationManager::OnResume();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), 0);

    StoreRewardRow("wc1_1", 600);
    LocalNotificationManager::OnResume();
    LogoutEvent logout;
    // The logout comes after the request went out and before its reply is handled. With the count
    // set to 0 next, a late reply that still took effect would show as 50 coins or a popup.
    EventManager::GetInstance()->FireEvent(&logout);
    CurrencyManager::GetInstance()->setCoinCount(0);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(RewardRequests(), 1);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 0);
    EXPECT_EQ(popups, std::vector<std::string>{});
}

}  // namespace
}  // namespace gametest
