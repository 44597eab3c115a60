// The social login from the login screen's social row, over this platform's plug-in and the loopback
// graph: one linked account under faults, the lists fetched and paged, a silent relaunch, a token the
// graph no longer takes, logins that cannot be had, a trip to the background in the middle, and the
// token kept out of every log, file and count.

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "AppController.h"
#include "AppDelegate.h"
#include "EventManager.h"
#include "FBLogoutEvent.h"
#include "FacebookAppRequestsAvailableEvent.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookInvitableFriendListAvailableEvent.h"
#include "GameSettings.h"
#include "LogoutEvent.h"
#include "SocialLoginFixture.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/model/UserData.h"
#include "game/view/login/LoginScene.h"
#include "support/FileBytes.h"
#include "support/OutputCapture.h"
#include "support/ScopedEnv.h"

namespace gametest {
namespace {

constexpr char kSocialCreatePath[] = "mobile_controller/create_facebook_login";

class FriendListCounter {
public:
    FriendListCounter() { EventManager::GetInstance()->RegisterForEvent(this, &FriendListCounter::On); }
    ~FriendListCounter() { EventManager::GetInstance()->UnRegisterForEvent(this, &FriendListCounter::On); }
    void On(FacebookFriendListAvailableEvent*) { ++count; }
    int count = 0;
};

// The three lists a social login fetches at once, each counted when its reply has been taken in.
class SocialListsCounter {
public:
    SocialListsCounter() {
        EventManager::GetInstance()->RegisterForEvent(this, &SocialListsCounter::OnFriends);
        EventManager::GetInstance()->RegisterForEvent(this, &SocialListsCounter::OnInvitable);
        EventManager::GetInstance()->RegisterForEvent(this, &SocialListsCounter::OnRequests);
    }
    ~SocialListsCounter() {
        EventManager::GetInstance()->UnRegisterForEvent(this, &SocialListsCounter::OnFriends);
        EventManager::GetInstance()->UnRegisterForEvent(this, &SocialListsCounter::OnInvitable);
        EventManager::GetInstance()->UnRegisterForEvent(this, &SocialListsCounter::OnRequests);
    }
    void OnFriends(FacebookFriendListAvailableEvent*) { ++_friends; }
    void OnInvitable(FacebookInvitableFriendListAvailableEvent*) { ++_invitable; }
    void OnRequests(FacebookAppRequestsAvailableEvent*) { ++_requests; }
    bool AllTakenIn() const { return _friends > 0 && _invitable > 0 && _requests > 0; }

private:
    int _friends = 0;
    int _invitable = 0;
    int _requests = 0;
};

class SocialLoginTest : public SocialLoginFixture {
protected:
    // The main screen reached through the social row, with the lists the login fetched taken in: the
    // three are asked for together, so the arrival of one request says nothing of the others' replies.
    void LogInFromTheSocialRow() {
        ReachLoginScreen();
        SocialListsCounter lists;
        TapSocialRow();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(PumpUntil([&lists] { return lists.AllTakenIn(); }));
        EXPECT_EQ(Received("graph/me/apprequests"), 1);
    }
    // The launch of a new process over the same writable folder: the settings are read again and
    // the social client starts empty.
    void Relaunch() {
        GameSettings::Shutdown();
        GameSettings::Init();
        FacebookImpl::GetInstance()->Reset();
        plugin = std::make_unique<GraphSocialPlugin>();
        SocialPlugin::Install(plugin.get());
        Board()->setState(GameboardModel::STATE_LOGIN, false, false);
        server->ClearReceived();
    }
    bool ChoicesBackAfterTheError() {
        if (!PumpUntil([this] { return ShowsError("errors.facebook_login_failed"); }, 600)) return false;
        DismissError();
        return Login() != nullptr && Login()->AreChoicesShown();
    }
};

// --- A first social login under faults ---

struct SocialCreateFault {
    const char* name;
    bool fault;
    gameserver::FaultKind kind;
};

class SocialFirstLoginTest : public SocialLoginTest,
                             public ::testing::WithParamInterface<SocialCreateFault> {};

TEST_P(SocialFirstLoginTest, TheSocialRowMakesOneLinkedAccountAndFetchesTheLists) {
    if (GetParam().fault) {
        gameserver::Fault fault;
        fault.kind = GetParam().kind;
        fault.path = kSocialCreatePath;
        server->GetFaults().Add(fault);
    }
    LogInFromTheSocialRow();
    EXPECT_TRUE(GameSettings::GetIsLoggedIntoFacebook());
    EXPECT_EQ(FacebookImpl::GetInstance()->GetUserID(), kPlayer2);
    EXPECT_EQ(Received("graph/test_login"), 1);
    EXPECT_EQ(Received("graph/me?"), 1);
    EXPECT_EQ(Received("graph/me/friends"), 1);
    EXPECT_EQ(Received("graph/me/invitable_friends"), 1);
    // Player 1 has no game account yet: both friends without the game can be invited, player 1 too.
    EXPECT_EQ(FacebookImpl::GetInstance()->GetInvitableFriendList().size(), 3u);
    const unsigned long long user = GameSettings::GetMobileUserID();
    ASSERT_NE(user, 0u);
    // The player's record carries the social name and id the other players' lists show.
    const UserData* record = UserManager::GetInstance()->GetLocalUserData();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetFacebookName(), "Player Two");
    EXPECT_EQ(record->GetFacebookID(), std::stoull(kPlayer2));
    // The identity is linked to this one account: a second creation is refused, a login finds it.
    EXPECT_EQ(server->AddSocialAccount(kPlayer2), 0);
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 2) << "the tap and the creation";
}

INSTANTIATE_TEST_SUITE_P(Faults, SocialFirstLoginTest,
                         ::testing::Values(SocialCreateFault{"None", false, gameserver::FaultKind::Delay},
                                           SocialCreateFault{"CreateCarriedOutReplyDropped", true,
                                                             gameserver::FaultKind::CarryOutThenDropReply}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SocialLoginTest, AFriendWhoPlaysIsListedAndMappedToTheirAccount) {
    const long long friendAccount = server->AddSocialAccount(kPlayer1);
    LogInFromTheSocialRow();
    const auto& friends = FacebookImpl::GetInstance()->GetFriendList();
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]->id, kPlayer1);
    EXPECT_EQ(friends[0]->name, "Player One");
    EXPECT_EQ(FacebookImpl::GetInstance()->GetInvitableFriendList().size(), 2u);
    ASSERT_GT(friendAccount, 0);
    const uint64_t friendId = std::stoull(kPlayer1);
    ASSERT_TRUE(
        PumpUntil([friendId] { return UserManager::GetInstance()->GetIDByFacebookID(friendId) != 0; }));
    EXPECT_EQ(UserManager::GetInstance()->GetIDByFacebookID(friendId), static_cast<uint64_t>(friendAccount));
}

TEST_F(SocialLoginTest, TwoFriendsOnOneDeviceAfterTheOtherEachMapTheOthersAccount) {
    LogInFromTheSocialRow();
    const uint64_t accountOfPlayer2 = GameSettings::GetMobileUserID();
    // Player 2 leaves the device to player 1, who has played elsewhere.
    const long long accountOfPlayer1 = server->AddSocialAccount(kPlayer1);
    ASSERT_GT(accountOfPlayer1, 0);
    FBLogoutEvent socialLogout;
    EventManager::GetInstance()->FireEvent(&socialLogout);
    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    Relaunch();
    env.push_back(std::make_unique<ScopedEnv>("CC_SOCIAL_USER", "player1"));
    LogInFromTheSocialRow();
    EXPECT_EQ(GameSettings::GetMobileUserID(), static_cast<uint64_t>(accountOfPlayer1));
    const uint64_t player2 = std::stoull(kPlayer2);
    ASSERT_TRUE(PumpUntil([player2] { return UserManager::GetInstance()->GetIDByFacebookID(player2) != 0; }));
    EXPECT_EQ(UserManager::GetInstance()->GetIDByFacebookID(player2), accountOfPlayer2);
}

// --- Paging ---

TEST_F(SocialLoginTest, SixHundredFriendsComeInTwoPagesAndOneEventAlsoWhenFetchedAgain) {
    LinkCrowd();
    env.push_back(std::make_unique<ScopedEnv>("CC_SOCIAL_USER", "crowd"));
    FriendListCounter lists;
    LogInFromTheSocialRow();
    ASSERT_TRUE(PumpUntil([&lists] { return lists.count == 1; }));
    EXPECT_EQ(Received("graph/me/friends"), 2);
    EXPECT_EQ(FacebookImpl::GetInstance()->GetFriendList().size(), 600u);

    FacebookImpl::GetInstance()->FetchFriends();
    ASSERT_TRUE(PumpUntil([&lists] { return lists.count == 2; }));
    EXPECT_EQ(Received("graph/me/friends"), 4);
    EXPECT_EQ(FacebookImpl::GetInstance()->GetFriendList().size(), 600u);
}

// --- Later launches ---

TEST_F(SocialLoginTest, ARelaunchLogsInSilently) {
    LogInFromTheSocialRow();
    Relaunch();
    bool screenShown = false;
    ColdStart();
    ASSERT_TRUE(PumpUntil([this, &screenShown] {
        screenShown = screenShown || ShownLoginScene() != nullptr;
        return Board()->getState() == GameboardModel::STATE_MAIN;
    }));
    EXPECT_FALSE(screenShown);
    EXPECT_EQ(Received("graph/test_login"), 0);
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 1);
    // The record keeps the social id the player's friends map through.
    ASSERT_TRUE(AwaitIdle());
    const UserData* record = UserManager::GetInstance()->GetLocalUserData();
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record->GetFacebookID(), 0u);
}

TEST_F(SocialLoginTest, ATokenTheGraphNoLongerTakesLogsOutAndBringsTheChoicesBack) {
    LogInFromTheSocialRow();
    Relaunch();
    GameSettings::SetSocialToken("revoked-token");
    ColdStart();
    EXPECT_TRUE(ChoicesBackAfterTheError());
    EXPECT_EQ(GameSettings::GetSocialToken(), "");
    EXPECT_FALSE(FacebookImpl::GetInstance()->GetIsLoggedIn());
    EXPECT_EQ(Received("mobile_controller/facebook_login"), 0);
}

// --- Logins that cannot be had ---

struct UnavailableCase {
    const char* name;
    const char* graphUrl;
    const char* user;
};

class SocialUnavailableTest : public SocialLoginTest,
                              public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(SocialUnavailableTest, TheLoginIsCancelledCountedAndTheChoicesComeBack) {
    if (GetParam().graphUrl != nullptr) {
        env.push_back(std::make_unique<ScopedEnv>("CC_GRAPH_URL", GetParam().graphUrl));
    } else {
        cctest::unsetEnv("CC_GRAPH_URL");
    }
    env.push_back(std::make_unique<ScopedEnv>("CC_SOCIAL_USER", GetParam().user));
    ReachLoginScreen();
    TapSocialRow();
    EXPECT_TRUE(ChoicesBackAfterTheError());
    EXPECT_EQ(LoggedCount("flows", "login_screen", "fb_connect"), 2) << "the tap and the cancel";
    EXPECT_EQ(Received(kSocialCreatePath), 0);
    EXPECT_EQ(GameSettings::GetSocialToken(), "");
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

INSTANTIATE_TEST_SUITE_P(Cases, SocialUnavailableTest,
                         ::testing::Values(UnavailableCase{"NoGraphAddress", nullptr, "player2"},
                                           UnavailableCase{"NoUser", "", ""},
                                           UnavailableCase{"UnknownUser", "", "nobody"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Shares ---

TEST_F(SocialLoginTest, APhotoPastEightMebibytesIsRefusedWithoutSendingIt) {
    LogInFromTheSocialRow();
    const std::string path = writable.path() + "/big.png";
    {
        std::ofstream out(path, std::ios::binary);
        out << std::string("\x89PNG\r\n\x1a\n", 8) << std::string(9 * 1024 * 1024, 'p');
    }
    std::vector<std::string> answers;
    FacebookImpl::GetInstance()->SharePhoto("t", path,
                                            [&answers](const std::string& r) { answers.push_back(r); });
    ASSERT_TRUE(PumpUntil([&answers] { return !answers.empty(); }, 60));
    EXPECT_EQ(answers, (std::vector<std::string>{"photo too large"}));
    EXPECT_EQ(Received("graph/me/photos"), 0);
    std::filesystem::remove(path);
}

TEST_F(SocialLoginTest, AShareAndARequestReachTheGraph) {
    LogInFromTheSocialRow();
    std::vector<std::string> answers;
    FacebookImpl::GetInstance()->DialogLink("https://www.drawguess.example", "t", "m", "",
                                            [&answers](const std::string& r) { answers.push_back(r); });
    ASSERT_TRUE(PumpUntil([&answers] { return !answers.empty(); }));
    // Answered as the network's own client answers a post: with the new post's id.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].rfind(std::string("postId=") + kPlayer2 + "_", 0), 0u) << answers[0];
    FacebookImpl::GetInstance()->SendToInvitableFriends({"100000000000011"}, "title", "come ?label=5");
    // A request is listed as received before its handler runs, so wait for the graph itself.
    ASSERT_TRUE(
        PumpUntil([this] { return server->GetSocialGraph().RequestsTo("100000000000011").size() == 1u; }));
    EXPECT_EQ(Received("graph/apprequests"), 1);
}

// --- Interruptions ---

TEST_F(SocialLoginTest, TheBackgroundAndTheBackKeyInTheMiddleMakeNoSecondLogin) {
    ReachLoginScreen();
    AppDelegate app;
    TapSocialRow();
    AppController().didEnterBackground();
    Login()->backButtonHandler(nullptr);
    AppController().willEnterForeground();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(PumpUntil([this] { return Received("graph/me/apprequests") == 1; }));
    EXPECT_EQ(Received("graph/test_login"), 1);
    EXPECT_EQ(Received(kSocialCreatePath), 1);
    EXPECT_EQ(Received("mobile_controller/facebook_login?"), 1);
}

// --- The token ---

TEST_F(SocialLoginTest, TheTokenIsInNoLogFileOrCount) {
    cctest::TempFolder logFolder;
    cctest::OutputCapture log(logFolder.path() + "/log.txt");
    LogInFromTheSocialRow();
    log.restore();
    const std::string token = GameSettings::GetSocialToken();
    ASSERT_GE(token.size(), 20u);
    ASSERT_FALSE(log.text().empty());
    EXPECT_EQ(log.text().find(token), std::string::npos);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(writable.path())) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(cctest::fileBytes(entry.path()).find(token), std::string::npos) << entry.path();
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(serverFolder.path()))
        EXPECT_EQ(cctest::fileBytes(entry.path()).find(token), std::string::npos) << entry.path();
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
        const std::string text = count.counter + count.kingdom + count.phylum + count.className +
                                 count.family + count.genus + count.attribute + count.milestone;
        EXPECT_EQ(text.find(token), std::string::npos);
    }
    // The token is kept (scrambled) for the next launch.
    FacebookImpl::GetInstance()->Logout();
    EXPECT_EQ(GameSettings::GetSocialToken(), "");
}

}  // namespace
}  // namespace gametest
