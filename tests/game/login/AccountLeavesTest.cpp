// An account leaves the device by any path as at a logout. A session the server ended whose kept
// password was changed on another phone takes the account's reminders, push token and session off
// the device before anyone else logs in on the login popup; what the account is owed waits on disk for
// its own next login, never another's.

#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrencyManager.h"
#include "CurrencyOps.h"
#include "EconomyOutbox.h"
#include "GameSettings.h"
#include "LocalNotificationInfo.h"
#include "LocalNotificationManager.h"
#include "LoginManager.h"
#include "LoginScreensFixture.h"
#include "NotificationDatabase.h"
#include "Notifications.h"
#include "Secrets.h"
#include "YondelServer.h"
#include "game/ui/Popup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/LoginScene.h"
#include "platform/LocalNotificationService.h"

namespace gametest {
namespace {

constexpr char kDeviceToken[] = "device-token-of-this-phone";
constexpr int kNotificationReward = 1137;
constexpr char kNudge[] = "an42_0";

class AccountLeavesTest : public LoginScreensFixture {
protected:
    void SetUp() override {
        LoginScreensFixture::SetUp();
        // The phone the reminders are handed to.
        if (cocos2d::Application::getInstance() == nullptr) phone = std::make_unique<RecordingApplication>();
        LocalNotificationManager::Init();
        GameSettings::SetAlertsEnabled(true);
        Notifications::ConnectDevice();
        Notifications::SetRemoteNotificationToken(kDeviceToken);
    }

    void TearDown() override {
        LoginScreensFixture::TearDown();
        phone.reset();
    }

    std::unique_ptr<RecordingApplication> phone;

    // A signed call of the loopback server, as another phone of the player makes it.
    rapidjson::Document Call(const std::string& path, const std::string& query,
                             const std::string& body = "") {
        httplib::Client client("127.0.0.1", port);
        const std::string target =
            "/mobile_controller/" + path + "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret()) +
            "&sku=paid&v=1&" + query;
        const auto reply =
            body.empty() ? client.Get(target.c_str()) : client.Post(target.c_str(), body, "application/json");
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    }
    // The password changed on another phone; the session there ends with all others.
    void ChangePasswordElsewhere(const Account& account, const std::string& password) {
        const rapidjson::Document login =
            Call("login", "email_address=" + account.email + "&password=" + account.password);
        ASSERT_TRUE(login.IsObject() && login.HasMember("session_id"));
        const rapidjson::Document changed =
            Call("update_account",
                 std::string("session_id=") + login["session_id"].GetString() + "&password=" + password);
        ASSERT_TRUE(changed.IsObject() && !changed.HasMember("error"));
    }
    // What the server hands this phone's token: the pushes of the player who stored it last.
    size_t PushesOnThisPhone() {
        const rapidjson::Document reply = Call("device_pushes", std::string("token=") + kDeviceToken);
        return reply.IsObject() && reply.HasMember("pushes") && reply["pushes"].IsArray()
                   ? reply["pushes"].Size()
                   : 99;
    }
    void PushTo(const Account& from, const Account& to) {
        Call("ios_push_notification",
             "session_id=" + from.session + "&mobile_user_id=" + std::to_string(to.userId),
             R"({"alert":"Your turn","badge":1,"name":"turn_event"})");
    }
    static size_t PendingOnThisPhone() {
        return cocos2d::LocalNotificationService::getInstance()->pending().size();
    }
    // A reminder of the logged-in player, planned as the game plans its nudges.
    static void PlanNudge(const std::string& text) {
        static LocalNotificationTemplate nudge;
        nudge = LocalNotificationTemplate();
        nudge.notificationType = NOTIFY_AUTO_NUDGE;
        LocalNotificationInfo info;
        info.notificationTemplate = &nudge;
        info.id = kNudge;
        info.message = text;
        info.fireTime = YondelServer::GetNow() + 3600;
        LocalNotificationManager::ScheduleNotification(&info);
    }
    static size_t PendingNamed(const std::string& name) {
        size_t count = 0;
        for (const auto& notification : cocos2d::LocalNotificationService::getInstance()->pending())
            count += notification.name == name ? 1 : 0;
        return count;
    }
    // The store's reminders, of one player or of all.
    static size_t StoredReminders(unsigned long long player = 0) {
        std::vector<NotificationDatabaseRow*> rows;
        LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
        size_t count = 0;
        for (const NotificationDatabaseRow* row : rows)
            count += player == 0 || row->playerId == player ? 1 : 0;
        LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
        return count;
    }
    static size_t StoredRemindersOf(const Account& account) { return StoredReminders(account.userId); }
    static size_t KeptFor(const Account& account) {
        size_t kept = 0;
        for (const EconomyOutbox::Entry& entry : EconomyOutbox::GetInstance()->Entries())
            kept += entry.account == account.userId ? 1 : 0;
        return kept;
    }
    void LogInOnThePopup(const Account& account, const std::string& password) {
        auto* popup = dynamic_cast<EmailLoginPopup*>(LoginPopup());
        ASSERT_NE(popup, nullptr);
        popup->GetBuilder()->SetEditText(popup->GetEmailFieldTag(), "");
        Type(popup, "associate_account_menu.email", account.email);
        Type(popup, "associate_account_menu.password", password);
        TapText(popup, "email_login_menu.login");
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
        EXPECT_EQ(GameSettings::GetMobileUserID(), account.userId);
    }
};

TEST_F(AccountLeavesTest, ARefusedKeptPasswordLogsAnnOutBeforeBobLogsInOnThePopup) {
    const Account ann = MakeAccount("ann@example.test");
    const Account bob = MakeAccount("bob@example.test");
    const Account cy = MakeAccount("cy@example.test");
    StoreAccount(ann);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    PlanNudge("It's your turn against Bo");
    ASSERT_EQ(PendingNamed(kNudge), 1u);
    ASSERT_EQ(StoredRemindersOf(ann), 1u);
    // A reward Ann earned that has not reached the server yet.
    auto* owed = new RequestRewardOp(static_cast<YondelServer::RewardType>(kNotificationReward), 0,
                                     "ln-reward", "", nullptr, nullptr, 0);
    owed->requestId = YondelServer::NewRequestId();
    EconomyOutbox::GetInstance()->KeepFor(ann.userId, owed);
    ASSERT_EQ(KeptFor(ann), 1u);

    const std::string newPassword = "n3w-pass";
    ChangePasswordElsewhere(ann, newPassword);
    server->EndAllSessions();
    server->ClearReceived();
    CurrencyManager::GetInstance()->RefreshBalance();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.login_failed.invalid_password"); }));
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_EQ(PendingOnThisPhone(), 0u);
    EXPECT_EQ(StoredReminders(), 0u);

    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    DismissError();
    ASSERT_TRUE(PumpUntil([this] { return dynamic_cast<EmailLoginPopup*>(LoginPopup()) != nullptr; }));
    EXPECT_EQ(LoginPopupText(), ann.email) << "the popup offers the address to type the new password";
    LogInOnThePopup(bob, bob.password);
    PushTo(cy, ann);
    EXPECT_EQ(PushesOnThisPhone(), 0u);
    EXPECT_EQ(PendingNamed(kNudge), 0u) << "none of Ann's reminders";
    EXPECT_EQ(StoredRemindersOf(ann), 0u);
    EXPECT_EQ(Received("mobile_controller/reward"), 0) << "Ann's reward is never asked under Bob";
    EXPECT_EQ(KeptFor(ann), 1u);

    LoginManager::LogOutAccount();
    Board()->setState(GameboardModel::STATE_LOGIN, true, true);
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    Login()->onLoginNowClick(nullptr);
    LogInOnThePopup(ann, newPassword);
    EXPECT_EQ(KeptFor(ann), 0u);
    EXPECT_EQ(Received("mobile_controller/reward"), 1);
}

// A suspended player's start: the stored record on the server holds a running suspension, and a
// rewarded note of his fired while the game was away. No reminder, note or come-back reminder is planned,
// neither by the start nor by a planner called after it, and the reward is not paid.
TEST_F(AccountLeavesTest, ASuspendedAccountsLaunchPlansNoReminderAndIsPaidNoReward) {
    const Account sam = MakeAccount("sam@example.test");
    const std::string id = std::to_string(sam.userId);
    server->PutBlob(id + ":gamelist", static_cast<long long>(sam.userId), "[]");
    server->PutBlob(id + ":user", static_cast<long long>(sam.userId),
                    R"({"ID":)" + id + R"(,"UserName":"Sam","UserBanned":{"NoOfDaysUserBanned":7}})");
    StoreAccount(sam);
    LocalNotificationTemplate rewarded;
    rewarded.notificationType = NOTIFY_DAILY;
    rewarded.hasReward = true;
    rewarded.rewardId = kNotificationReward;
    rewarded.rewardExpireTime = 86400;
    LocalNotificationInfo fired;
    fired.notificationTemplate = &rewarded;
    fired.id = "daily_rw_0_1";
    fired.fireTime = kServerNow - 600;
    LocalNotificationManager::GetDatabase()->SaveNotificationSync(&fired);
    server->ClearReceived();

    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    PumpFrames(10 * 60);
    ASSERT_TRUE(AwaitIdle());
    PlanNudge("It's your turn against Bo");
    LocalNotificationManager::ScheduleLapserNotification();
    EXPECT_EQ(PendingOnThisPhone(), 0u);
    EXPECT_EQ(StoredReminders(), 0u);
    EXPECT_EQ(Received("mobile_controller/reward"), 0);
    EXPECT_EQ(CurrencyManager::GetInstance()->getCoinCount(), 0);
}

}  // namespace
}  // namespace gametest
