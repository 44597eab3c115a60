// How the login rides out a server that fails or cannot be reached: requests wait on growing delays
// instead of a busy loop, the player's data is asked for again with the spinner up, a stored
// account's login without reply is sent again, and the local record's first store ends like every
// later one.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "EmailLoginEvent.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "LoginFixture.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"
#include "support/WaitBudget.h"

namespace gametest {
namespace {

class LoginRetryTest : public LoginFixture {
protected:
    void Arm(gameserver::FaultKind kind, const std::string& path, int calls, const std::string& key = "") {
        gameserver::Fault fault;
        fault.kind = kind;
        fault.path = path;
        fault.key = key;
        server->GetFaults().Add(fault, calls);
    }

    // Frames of scripted time that each let the replies in flight land first, so that what is asked
    // within that time does not depend on how fast a loaded machine answers. A frame of no time runs
    // the completions the network threads hand to the main thread.
    void PumpFramesAnswered(int frames) {
        auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
        for (int frame = 0; frame < frames; ++frame) {
            cctest::waitUntil([&] {
                scheduler->update(0.0f);
                return !RequestsInFlight();
            });
            PumpFrames(1);
        }
    }

    static bool RequestsInFlight() {
        return WebRequest::anyPendingRequests() || LazyRequest::GetPendingRequests() != 0;
    }
};

TEST_F(LoginRetryTest, FailingTimeAndGeoRequestsWaitGrowingDelaysInsteadOfAskingAtOnce) {
    Arm(gameserver::FaultKind::ServerError, "mobile_controller/server_time", 100000);
    Arm(gameserver::FaultKind::ServerError, "mobile_controller/default_sn", 100000);
    ColdStart();
    PumpFramesAnswered(20 * 60);
    // Sent at 0 s, then after waits of 1, 2, 4 and 8 s.
    EXPECT_LE(Received("mobile_controller/server_time"), 5);
    EXPECT_GE(Received("mobile_controller/server_time"), 4);
    EXPECT_LE(Received("mobile_controller/default_sn"), 5);
    server->GetFaults().Clear();
}

TEST_F(LoginRetryTest, AStoredAccountsLoginWithoutReplyIsSentAgainAndNoErrorShows) {
    StoreAccount(MakeAccount("lost@example.test"));
    // Every attempt and its resends of the first login are cut off.
    Arm(gameserver::FaultKind::DropReply, "mobile_controller/login", 6);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_GE(Received("mobile_controller/login?"), 7);
    EXPECT_FALSE(ErrorPopup::IsShowing());
}

TEST_F(LoginRetryTest, AGameInitRevisionMismatchIsAskedAgainWithTheSpinnerUp) {
    StoreAccount(MakeAccount("stale@example.test"));
    Arm(gameserver::FaultKind::RevisionMismatch, "mobile_controller/blob/init_app", 2);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(spinnerTexts.back(), Text("server_status.load_user_data"));
    EXPECT_GE(Received("blob/init_app"), 3);
    EXPECT_EQ(LoginPopup(), nullptr) << "no problem popup";
}

TEST_F(LoginRetryTest, ARecordMissingFromTheLoginDocumentIsStoredAndLaterSavesFollow) {
    const Account account = MakeAccount("nouser@example.test");
    StoreAccount(account);
    // A player with a game list but no record: the login stores one with a plain store.
    ASSERT_TRUE(CreateBlobAs(account, std::to_string(account.userId) + ":gamelist", "[]"));
    server->ClearReceived();
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    const std::string key = std::to_string(account.userId) + ":user";
    ASSERT_FALSE(ServerRecord(key).empty());
    ASSERT_EQ(Received("blob/store"), 1);

    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(5);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(key).find("\"TurnCounter\":5"), std::string::npos) << ServerRecord(key);
}

TEST_F(LoginRetryTest, AFailedStoreOfTheLocalRecordIsSettledByTheSaverWithoutDialogOrRelogin) {
    const Account account = MakeAccount("saver@example.test");
    StoreAccount(account);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    const std::string key = std::to_string(account.userId) + ":user";
    const std::string session = GameSettings::GetSessionID();
    Arm(gameserver::FaultKind::ServerError, "mobile_controller/blob/cas", 1, key);

    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(9);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_NE(ServerRecord(key).find("\"TurnCounter\":9"), std::string::npos) << ServerRecord(key);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_EQ(GameSettings::GetSessionID(), session);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

}  // namespace
}  // namespace gametest
