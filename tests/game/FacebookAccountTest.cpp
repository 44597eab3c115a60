// Social-network logins with a scripted social client against the loopback server, which takes the
// one token the test registers: new identities get an account, stored frictionless logins go through
// the e-mail account, invite-only logins log nobody in, a guest's login is counted twice, and a
// cancel brings the login choices back. Without a client of its own the build refuses every login.

#include "FacebookAccount.h"

#include <gtest/gtest.h>

#include <string>

#include "EmailCreateEvent.h"
#include "FacebookImpl.h"
#include "FacebookLoginEvent.h"
#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "LoginFixture.h"
#include "LoginManager.h"
#include "PreLoginExperimentVariantEvent.h"
#include "Secrets.h"
#include "game/view/login/LoginScene.h"

namespace gametest {
namespace {

constexpr char kToken[] = "token-1";
constexpr char kSocialId[] = "1234567";

class FakeSocialClient : public FacebookImpl {
public:
    enum class Answer { Complete, Cancel, Fail };

    void StartLogin(FacebookAccount* account) override {
        ++logins;
        if (answer == Answer::Cancel) return account->onFBLoginCancelled();
        if (answer == Answer::Fail) return account->onFBLoginFailed();
        loggedIn = true;
        account->OnLoginComplete();
    }
    bool GetIsLoggedIn() override { return loggedIn; }
    void FetchFriends() override { ++friendFetches; }
    void FetchInvitableFriends() override { ++invitableFetches; }
    void FetchAppRequests() override { ++requestFetches; }
    int IsRequestedForInvite() override { return inviteOnly ? 1 : 0; }
    std::string GetUserID() override { return loggedIn ? kSocialId : ""; }
    std::string GetEmailAddress() override { return "fb@example.test"; }
    std::string GetAccessToken() override { return kToken; }

    Answer answer = Answer::Complete;
    bool loggedIn = false;
    bool inviteOnly = false;
    int logins = 0;
    int friendFetches = 0;
    int invitableFetches = 0;
    int requestFetches = 0;
};

class FacebookAccountTest : public LoginFixture {
protected:
    void Configure(gameserver::Options& serverOptions) override {
        serverOptions.socialTokens[kToken] = kSocialId;
    }
    void SetUp() override {
        LoginFixture::SetUp();
        FacebookImpl::SetInstance(&client);
    }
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
        httplib::Client http("127.0.0.1", port);
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string target =
            std::string(
                "/mobile_controller/create_facebook_login?app_name=vellorymobile&device_id=iPhone9%2C1") +
            "&signature=" + signature + "&sku=paid&v=1&fb_access_token=" + kToken + "&fbid=" + kSocialId;
        const auto reply = http.Get(target.c_str());
        ASSERT_TRUE(reply && reply->body.find("session_id") != std::string::npos);
    }

    FakeSocialClient client;
};

TEST_F(FacebookAccountTest, ANewSocialIdentityGetsAnAccountAndReachesTheMainScreen) {
    ReachLoginScreen();
    SocialLogin();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 1);
    EXPECT_EQ(Received("mobile_controller/create_facebook_login"), 1);
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 1);
    EXPECT_TRUE(GameSettings::GetIsLoggedIntoFacebook());
    EXPECT_EQ(GameSettings::GetLoginInType(), LOGIN_TYPE_FACEBOOK);
    EXPECT_EQ(client.friendFetches, 1);
}

TEST_F(FacebookAccountTest, AStoredFrictionlessLoginGoesThroughTheEmailAccountAndFetchesTheLists) {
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
    EXPECT_EQ(Received("mobile_controller/login?"), 1);
    EXPECT_EQ(client.friendFetches, 1);
    EXPECT_EQ(client.invitableFetches, 1);
    EXPECT_EQ(client.requestFetches, 1);
    EXPECT_EQ(GameSettings::GetLoginInType(), LOGIN_TYPE_FACEBOOK);
}

TEST_F(FacebookAccountTest, ALoginOnlyToInviteFriendsLogsNobodyIn) {
    client.inviteOnly = true;
    ReachLoginScreen();
    SocialLogin();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 0);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
    EXPECT_EQ(GameSettings::GetSessionID(), "");
}

TEST_F(FacebookAccountTest, AGuestsSocialLoginIsCountedTwice) {
    MakeSocialAccount();
    ReachLoginScreen();
    LoginManager::GetInstance()->SetupGuestLoginCredentials();
    GameSettings::SetIsGuest(true);
    EmailCreateEvent guest(LoginManager::GetInstance()->GetCurrentEmailAddress(), "");
    EventManager::GetInstance()->FireEvent(&guest);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());

    SocialLogin();
    ASSERT_TRUE(PumpUntil([] { return GameSettings::GetIsLoggedIntoFacebook(); }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(LoggedCount("flows", "login_success", "facebook"), 2);
    EXPECT_FALSE(GameSettings::IsGuest());
}

TEST_F(FacebookAccountTest, ACancelBringsTheLoginChoicesBack) {
    client.answer = FakeSocialClient::Answer::Cancel;
    ReachLoginScreen();
    ASSERT_NE(ShownLoginScene(), nullptr);
    ShownLoginScene()->onFBLoginButtonClick(nullptr);
    EXPECT_TRUE(ShownLoginScene()->AreChoicesShown());
    // The tap and the cancel.
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 2);
}

TEST_F(FacebookAccountTest, WithoutASocialClientEveryLoginFailsVisibly) {
    FacebookImpl::SetInstance(nullptr);
    ReachLoginScreen();
    SocialLogin();
    PumpFrames(2);
    EXPECT_TRUE(ShowsError("errors.facebook_login_failed"));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

}  // namespace
}  // namespace gametest
