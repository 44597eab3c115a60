// Social-network logins with a scripted social plug-in against the loopback server, which takes only
// a token its graph issued: new identities get an account, stored frictionless logins go through the
// e-mail account, invite-only logins log nobody in, a guest's login is counted twice, and a cancel
// brings the login choices back. Without a plug-in of its own the build refuses every login.

#include "FacebookAccount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EmailCreateEvent.h"
#include "FacebookImpl.h"
#include "FacebookLoginEvent.h"
#include "GameSettings.h"
#include "LocalNotificationInfo.h"
#include "LocalNotificationManager.h"
#include "LoginFixture.h"
#include "LoginManager.h"
#include "NotificationDatabase.h"
#include "PreLoginExperimentVariantEvent.h"
#include "ScriptedSocialPlugin.h"
#include "Secrets.h"
#include "game/view/login/LoginScene.h"

namespace gametest {
namespace {

constexpr char kSocialId[] = "1234567";
// The id has to agree with kSocialId and with the user in the server's graph below, because
// MakeSocialAccount sends kSocialId as the fbid next to a token issued for that graph user.
constexpr char kSocialProfile[] = R"({"id":"1234567","name":"Fay Berg","email":"fb@example.test"})";

class FacebookAccountTest : public LoginFixture {
protected:
    // The graph holds one user. Its login "fay" is the name SetUp asks a token for, so renaming
    // one without the other would leave the plug-in with the empty token of value_or.
    void Configure(gameserver::Options& serverOptions) override {
        serverOptions.socialGraph = R"({"users":[{"id":"1234567","login":"fay","name":"Fay Berg"}]})";
    }
    // The base set-up has to come first, since the token is issued by the running server's graph.
    // The plug-in is complete before it is installed.
    void SetUp() override {
        LoginFixture::SetUp();
        plugin.token = server->GetSocialGraph().IssueToken("fay", {}).value_or("");
        plugin.profile = kSocialProfile;
        SocialPlugin::Install(&plugin);
    }
    // The installed pointer refers to a member of this fixture, so it is taken out here, before
    // the member dies with the test.
    void TearDown() override {
        SocialPlugin::Install(nullptr);
        LoginFixture::TearDown();
    }
    size_t Fetches(const char* tag) const { return plugin.CallsTagged(tag).size(); }
    // A login made only to invite friends: the login waits for the test, which answers its profile.
    void InviteOnlyLogin() {
        // Holding the answer and clearing the profile keep the plug-in from replying by itself.
        // The test then plays both replies in the order a real login gives them: first the login
        // result, then the "me" profile. loggedIn is set before the result is reported, so the
        // scripted client's state already agrees with it.
        plugin.loginAnswer = ScriptedSocialPlugin::LoginAnswer::Hold;
        plugin.profile.clear();
        FacebookImpl::GetInstance()->InviteForEmailUsers(nullptr);
        plugin.loggedIn = true;
        ScriptedSocialPlugin::CurrentListener()->onLogin(true, "");
        ScriptedSocialPlugin::CurrentListener()->onAPI("me", kSocialProfile);
    }
    // The experiment event is fired by hand, then frames run until the login scene is up. The
    // assertion is fatal only for this helper: on failure it returns here and the calling test
    // goes on.
    void ReachLoginScreen() {
        ColdStart();
        PreLoginExperimentVariantEvent experiments;
        EventManager::GetInstance()->FireEvent(&experiments);
        ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    }
    static void SocialLogin() {
        FacebookLoginEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    }
    // The social identity's game account, made as another device of the player would have.
    void MakeSocialAccount() {
        // Speaks to the server with a plain HTTP client, so the account comes to exist there while
        // the game's own settings stay untouched. It sends plugin.token, so it must run while that
        // is still the token the graph issued.
        httplib::Client http("127.0.0.1", port);
        // The signature covers the device id as plain text, "iPhone9,1", while the query below
        // carries the same id with its comma escaped as %2C. Both spellings have to name the same
        // device.
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string target =
            std::string(
                "/mobile_controller/create_facebook_login?app_name=vellorymobile&device_id=iPhone9%2C1") +
            "&signature=" + signature + "&sku=paid&v=1&fb_access_token=" + plugin.token +
            "&fbid=" + kSocialId;
        const auto reply = http.Get(target.c_str());
        // The reply converts to false when no response came at all, so it is tested before the
        // body is read.
        ASSERT_TRUE(reply && reply->body.find("session_id") != std::string::npos);
    }

    ScriptedSocialPlugin plugin;
};

TEST_F(FacebookAccountTest, ANewSocialIdentityGetsAnAccountAndReachesTheMainScreen) {
    ReachLoginScreen();
    SocialLogin();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    // One request of each kind shows the path of an unknown identity: the login is tried once, and
    // the account is then created once instead of the login being repeated.
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 1);
    EXPECT_EQ(Received("mobile_controller/create_facebook_login"), 1);
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 1);
    EXPECT_TRUE(GameSettings::GetIsLoggedIntoFacebook());
    EXPECT_EQ(GameSettings::GetLoginInType(), LOGIN_TYPE_FACEBOOK);
    EXPECT_EQ(Fetches("my_friends"), 1u);
}

TEST_F(FacebookAccountTest, AStoredFrictionlessLoginGoesThroughTheEmailAccountAndFetchesTheLists) {
    // The stored account is an e-mail account, and the two flags mark it as also connected to the
    // social network. The feature is switched on in the stored setting and in the parsed config,
    // both before the cold start that reads the login state.
    const Account account = MakeAccount("friction@example.test");
    StoreAccount(account);
    GameSettings::SetIsLoggedIntoFacebook(true);
    GameSettings::SetFrictionlessFBLogin(true);
    rapidjson::Document config;
    config.Parse(R"({"enable_frictionless_facebook_login": 1})");
    LocalNotificationManager::ParseNotificationJson(&config);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 0);
    // The question mark ties the match to the plain login call followed by its query, so the name
    // of a longer call does not count.
    EXPECT_EQ(Received("mobile_controller/login?"), 1);
    EXPECT_EQ(Fetches("my_friends"), 1u);
    EXPECT_EQ(Fetches("invitable_friends"), 1u);
    EXPECT_EQ(Fetches("app_requests"), 1u);
    EXPECT_EQ(GameSettings::GetLoginInType(), LOGIN_TYPE_FACEBOOK);
}

TEST_F(FacebookAccountTest, ALoginOnlyToInviteFriendsLogsNobodyIn) {
    ReachLoginScreen();
    InviteOnlyLogin();
    // A count of zero proves something only after outstanding work has run out; a login request
    // still on its way would otherwise be missed.
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
    EXPECT_EQ(GameSettings::GetSessionID(), "");
}

TEST_F(FacebookAccountTest, AGuestsSocialLoginIsCountedTwice) {
    // With the account already on the server, the guest's social login meets a known identity
    // instead of creating one.
    MakeSocialAccount();
    ReachLoginScreen();
    // The guest credentials are set up before the event is built, because the event takes the
    // e-mail address that this call leaves current.
    LoginManager::GetInstance()->SetupGuestLoginCredentials();
    GameSettings::SetIsGuest(true);
    EmailCreateEvent guest(LoginManager::GetInstance()->GetCurrentEmailAddress(), "");
    EventManager::GetInstance()->FireEvent(&guest);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());

    SocialLogin();
    // The flag alone is too early a signal for the count below, so the test also waits until the
    // work behind the login has come to rest.
    ASSERT_TRUE(PumpUntil([] { return GameSettings::GetIsLoggedIntoFacebook(); }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(LoggedCount("flows", "login_success", "facebook"), 2);
    EXPECT_FALSE(GameSettings::IsGuest());
}

TEST_F(FacebookAccountTest, ACancelBringsTheLoginChoicesBack) {
    // The refusal is arranged before the tap, and no frame runs between the tap and the check: the
    // choices have to be back by the time the click handler returns.
    plugin.loginAnswer = ScriptedSocialPlugin::LoginAnswer::Refuse;
    ReachLoginScreen();
    // Repeats the check of ReachLoginScreen, whose fatal assertion would not stop this test from
    // using a null scene on the next lines.
    ASSERT_NE(ShownLoginScene(), nullptr);
    ShownLoginScene()->onFBLoginButtonClick(nullptr);
    EXPECT_TRUE(ShownLoginScene()->AreChoicesShown());
    // The tap and the cancel.
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 2);
}

TEST_F(FacebookAccountTest, WithoutASocialClientEveryLoginFailsVisibly) {
    // Takes out the plug-in that SetUp installed, which leaves the build with no social client.
    SocialPlugin::Install(nullptr);
    ReachLoginScreen();
    SocialLogin();
    PumpFrames(2);
    EXPECT_TRUE(ShowsError("errors.facebook_login_failed"));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

// The social account kept on the device is refused (its token no longer valid): it leaves the device as
// at a logout, its reminders with it, and the login screen comes once the player read why.
TEST_F(FacebookAccountTest, ARefusedStoredSocialLoginLogsTheAccountOut) {
    MakeSocialAccount();
    GameSettings::SetIsLoggedIntoFacebook(true);
    GameSettings::SetEmailLogin("fb@example.test");
    GameSettings::SetMobileUserID(77);
    // The database is asked for only after Init. The reminder is due an hour after the server's
    // time, so at the cold start it is still pending and cannot be gone merely because it was due.
    LocalNotificationManager::Init();
    LocalNotificationTemplate nudge;
    nudge.notificationType = NOTIFY_AUTO_NUDGE;
    LocalNotificationInfo planned;
    planned.notificationTemplate = &nudge;
    planned.id = "an42_0";
    planned.fireTime = kServerNow + 3600;
    LocalNotificationManager::GetDatabase()->SaveNotificationSync(&planned);
    // The token is replaced only now, since MakeSocialAccount above needed the issued one to
    // create the account.
    plugin.token = "a-token-the-graph-never-issued";
    ColdStart();
    // The checks below follow without another frame, so the settings and reminders must already be
    // cleared when the error is first visible.
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.facebook_login_failed"); }));
    EXPECT_FALSE(GameSettings::GetIsLoggedIntoFacebook());
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    std::vector<NotificationDatabaseRow*> rows;
    LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
    EXPECT_TRUE(rows.empty()) << "the account's reminders went with it";
    // The loaded rows are raw pointers, so the list goes back to the database that filled it.
    LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
    EXPECT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

}  // namespace
}  // namespace gametest
