// The player's way in from a cold start, against the loopback game server on scripted frames: the
// silent login of a stored account, the login screen, new accounts, wrong passwords, outages and
// re-logins, each checked by what the player sees and what the settings and server hold.

#include <gtest/gtest.h>

#include <string>

#include "CreateUsernameEvent.h"
#include "CurrencyManager.h"
#include "EmailCreateEvent.h"
#include "EmailLoginEvent.h"
#include "EmailLogoutEvent.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LoginFixture.h"
#include "YondelServer.h"
#include "LoginManager.h"
#include "LogoutEvent.h"
#include "PreLoginExperimentVariantEvent.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/model/UserData.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/LoginScene.h"

namespace gametest {
namespace {

// Drives whole logins by firing the game's own events at the board and pumping frames until a
// state, screen or dialog appears, then compares the settings, the calls the server received and
// its records. Cases start with ColdStart, either after StoreAccount for a silent login or through
// ReachLoginScreen for one made on the screen. Faults, stops and ended sessions are placed between
// these steps, so their position decides which request they hit. RefusedLoginTest runs the same
// helpers over parameters, while LateServerTest builds on the base fixture with a different server
// clock.
class LoginFlowTest : public LoginFixture {
protected:
    void FireExperiments() {
        PreLoginExperimentVariantEvent event;
        EventManager::GetInstance()->FireEvent(&event);
    }
    // The login screen after a cold start with nothing stored.
    void ReachLoginScreen() {
        // Nothing may be stored before this, or the silent login would bypass the screen. The
        // experiments event is needed too: without it the screen stays away even after the spinner
        // is gone.
        ColdStart();
        FireExperiments();
        ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    }
    template <class E, class... Args>
    static void Fire(Args&&... args) {
        // The event is a local and its address is passed on, so it is gone once Fire returns.
        E event(std::forward<Args>(args)...);
        EventManager::GetInstance()->FireEvent(&event);
    }
};

TEST_F(LoginFlowTest, AStoredAccountLogsInSilentlyAndReachesTheMainScreen) {
    const Account account = MakeAccount("stored@example.test");
    StoreAccount(account);
    // Read before ColdStart, because the silent login itself raises the count by one.
    const int timesBefore = GameSettings::GetTimesLoggedIn();

    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));

    EXPECT_EQ(ShownLoginScene(), nullptr);
    // Repeats are folded, so two entries mean the text really changed; with a single entry front
    // and back would be the same string.
    ASSERT_GE(spinnerTexts.size(), 2u);
    EXPECT_EQ(spinnerTexts.front(), Text("server_status.login"));
    EXPECT_EQ(spinnerTexts.back(), Text("server_status.load_user_data"));
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(GameSettings::GetTimesLoggedIn(), timesBefore + 1);
    EXPECT_EQ(GameSettings::GetMobileUserID(), account.userId);
    EXPECT_FALSE(GameSettings::GetSessionID().empty());
    EXPECT_TRUE(LoginManager::GetInstance()->IsLoginComplete());
}

TEST_F(LoginFlowTest, NothingStoredShowsTheLoginScreenOnceBothDocumentsArrived) {
    ColdStart();
    // The spinner is also absent before the first frames, so the wait first asks that it has shown
    // some text; otherwise it could end before start-up had done anything.
    ASSERT_TRUE(PumpUntil([this] { return !spinnerTexts.empty() && !SpinnerShown(); }));
    EXPECT_EQ(ShownLoginScene(), nullptr) << "the experiments have not arrived yet";
    EXPECT_EQ(Received("mobile_controller/login"), 0);

    // No frame runs between the event and the checks, so the screen has to be built inside the
    // event's handling and put up without a transition.
    FireExperiments();
    EXPECT_NE(ShownLoginScene(), nullptr);
    EXPECT_FALSE(NavigationController::sharedController()->isBusy()) << "shown without a slide";
}

TEST_F(LoginFlowTest, ANewAddressIsCheckedCreatedAndNamedBeforeTheMainScreen) {
    ReachLoginScreen();
    // Drops the calls made during start-up, so that the counts below cover the account creation
    // alone.
    server->ClearReceived();
    Fire<EmailCreateEvent>(std::string("ann@example.test"), std::string("Ann"));
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));

    EXPECT_EQ(Received("mobile_controller/login?"), 1) << "the check";
    EXPECT_EQ(Received("mobile_controller/create_email_login"), 1);
    EXPECT_EQ(Received("mobile_controller/update_account"), 1);
    EXPECT_EQ(GameSettings::GetUserName(), "Ann");
    EXPECT_EQ(GameSettings::GetLoginInType(), 1);
    EXPECT_EQ(GameSettings::GetEmailLogin(), "ann@example.test");
    EXPECT_FALSE(GameSettings::GetEmailLoginPassword().empty());
}

TEST_F(LoginFlowTest, AnExistingAddressOnCreateOpensTheLoginPopupAndAFailedNameUpdateShowsNothing) {
    // The account exists on the server but is not stored on the client, so the cold start still
    // ends at the login screen.
    MakeAccount("old@example.test");
    ReachLoginScreen();
    Fire<EmailCreateEvent>(std::string("old@example.test"), std::string("Bob"));
    ASSERT_TRUE(PumpUntil([this] { return dynamic_cast<EmailLoginPopup*>(LoginPopup()) != nullptr; }));
    EXPECT_EQ(LoginPopupText(), "old@example.test");
    cocos2d::Node* popup = LoginPopup();

    // Armed once the popup is up, so the address check that opened it was answered normally and
    // the fault is left for the name update.
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::ServerError;
    server->GetFaults().Add(fault);
    Fire<CreateUsernameEvent>(std::string("Bob"));
    ASSERT_TRUE(AwaitIdle());
    // A dialog could still come up after the last reply, so a few frames run before its absence is
    // checked.
    PumpFrames(5);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_EQ(LoginPopup(), popup);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

// One case of a login the server turns down; both cases expect the same message and the same empty
// settings.
struct RefusedLogin {
    const char* name;
    // Whether the address has an account (the password is wrong) or not.
    bool accountExists;
};

// WithParamInterface adds just GetParam, since the fixture already brings the test base class.
class RefusedLoginTest : public LoginFlowTest, public ::testing::WithParamInterface<RefusedLogin> {};

TEST_P(RefusedLoginTest, ARefusedLoginRebuildsThePopupInItsModeAndStoresNothing) {
    // Made in both cases; for UnknownAddress it is simply not the address that is typed.
    const Account account = MakeAccount("kim@example.test");
    ReachLoginScreen();
    EmailLoginPopup* shown = EmailLoginPopup::create();
    // Set on the first popup and read back from its replacement, which shows that the mode is
    // carried over.
    shown->SetReturnToLogin(true);
    AccountPopups::ShowOnRunningScene(shown);
    const std::string email = GetParam().accountExists ? account.email : "nobody@example.test";
    Fire<EmailLoginEvent>(email, std::string("wrong password"));
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.login_failed.invalid_password"); }));

    auto* rebuilt = dynamic_cast<EmailLoginPopup*>(LoginPopup());
    ASSERT_NE(rebuilt, nullptr);
    // The first popup may already be destroyed here, so its address is compared but must not be
    // followed.
    EXPECT_NE(rebuilt, shown);
    EXPECT_TRUE(rebuilt->GetReturnToLogin());
    EXPECT_EQ(GameSettings::GetUserName(), "");
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
}

// The name field becomes the end of the test's name, as in WrongPassword, so it has to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedLoginTest,
                         ::testing::Values(RefusedLogin{"WrongPassword", true},
                                           RefusedLogin{"UnknownAddress", false}),
                         [](const ::testing::TestParamInfo<RefusedLogin>& info) { return info.param.name; });

TEST_F(LoginFlowTest, TheGuestButtonMakesAnAccountForAMadeUpAddress) {
    ReachLoginScreen();
    // Has to run before the address is read, since it makes it up. A device id of "ab12-cd34"
    // gives "g_ab12_1700000000@" and the guest domain: the id up to its first dash, or all of it
    // without one, then the server's time.
    LoginManager::GetInstance()->SetupGuestLoginCredentials();
    const std::string udid = LoginManager::GetInstance()->GetUDID();
    const std::string address = LoginManager::GetInstance()->GetCurrentEmailAddress();
    EXPECT_EQ(address, "g_" + udid.substr(0, udid.find('-')) + "_" + std::to_string(kServerNow) + "@" +
                           GameSettings::GetGuestMailDomain());
    // Set before the event, as the successful login is expected to be counted under "guest".
    GameSettings::SetIsGuest(true);
    Fire<EmailCreateEvent>(address, std::string());
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(LoggedCount("flows", "login_success", "guest"), 1);
    EXPECT_EQ(GameSettings::GetEmailLogin(), address);
}

TEST_F(LoginFlowTest, AServerStoppedAtStartIsWaitedForAndTheSameUserLogsIn) {
    const Account account = MakeAccount("wait@example.test");
    StoreAccount(account);
    server->Stop();
    ColdStart();
    // 1200 frames of 1/60 s are 20 seconds of game time, during which the board must stay in the
    // login state.
    PumpFrames(20 * 60);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
    RestartServer();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(GameSettings::GetMobileUserID(), account.userId);
    // However many attempts failed during the outage, at most one dialog may be waiting.
    EXPECT_LE(ErrorPopup::PendingCount(), 1u);
}

TEST_F(LoginFlowTest, AServerStoppedAfterTheLoginReplyIsWaitedForWithTheSpinnerUp) {
    StoreAccount(MakeAccount("later@example.test"));
    // The user-data read never gets through before the stop, however the threads interleave: the
    // spinner is up while it is still outstanding.
    gameserver::Fault unanswered{gameserver::FaultKind::DropReply};
    unanswered.path = "mobile_controller/blob/init_app";
    server->GetFaults().Add(unanswered, 1000);
    ColdStart();
    // This text comes after the one for the login, so seeing it places the stop between the login
    // reply and the user data.
    ASSERT_TRUE(PumpUntil(
        [this] { return SpinnerShown() && SpinnerText() == Text("server_status.load_user_data"); }));
    server->Stop();
    // Ten seconds of game time without a server: the spinner and its text must outlast the failed
    // attempts.
    PumpFrames(10 * 60);
    EXPECT_TRUE(SpinnerShown());
    EXPECT_EQ(SpinnerText(), Text("server_status.load_user_data"));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_LOGIN);
    RestartServer();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_GE(Received("blob/init_app"), 1);
}

TEST_F(LoginFlowTest, AServerStoppedDuringATypedLoginSaysSoAndKeepsThePopup) {
    const Account account = MakeAccount("typed@example.test");
    ReachLoginScreen();
    AccountPopups::ShowOnRunningScene(EmailLoginPopup::create());
    // Kept for comparison: an unreachable server must leave this very popup open, unlike a refused
    // login, which replaces it.
    cocos2d::Node* popup = LoginPopup();
    server->Stop();
    // The credentials are right, so the error can come from the stopped server alone, and even
    // right ones must not be stored without a reply.
    Fire<EmailLoginEvent>(account.email, account.password);
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.web_error"); }));
    EXPECT_EQ(LoginPopup(), popup);
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    RestartServer();
}

TEST_F(LoginFlowTest, AnEndedSessionLogsInOnceAgainAndTheFailedSavesLand) {
    const Account account = MakeAccount("again@example.test");
    StoreAccount(account);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    // Start-up traffic has to finish first, or its calls could meet the ended session and blur the
    // counts below.
    ASSERT_TRUE(AwaitIdle());
    const std::string oldSession = GameSettings::GetSessionID();
    server->EndAllSessions();
    server->ClearReceived();
    // The states are sampled after each frame, and the replies that end the session may already be
    // back when the first frame runs, taking the game to the login screen before any sample: the main
    // screen it starts from is noted here.
    states.assign(1, Board()->getState());

    // The save and both refreshes set out with the ended session, yet a single login call is
    // expected further down, so their failures have to share one new login.
    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(7);
    UserManager::GetInstance()->SaveLocalUser();
    CurrencyManager::GetInstance()->RefreshBalance();
    CurrencyManager::GetInstance()->RefreshInventory();
    // What was seen and sent, for a run that never gets back to the main screen.
    const auto seen = [this] {
        std::string text = "states seen:";
        for (const GameboardModel::State state : states) text += " " + std::to_string(static_cast<int>(state));
        text += "; calls since the session ended:";
        // The target is cut at the question mark to keep the query out of the message; without
        // one, find returns npos and the whole target stays.
        for (const auto& received : server->GetReceived())
            text += " " + received.target.substr(0, received.target.find('?'));
        return text;
    };
    // The board may still be in the main state when the wait begins, so the state alone would end
    // it at once. Three folded entries require main, another state and a return.
    ASSERT_TRUE(PumpUntil(
        [this] { return states.size() >= 3 && Board()->getState() == GameboardModel::STATE_MAIN; }))
        << seen();
    ASSERT_TRUE(AwaitIdle());

    EXPECT_EQ(states,
              (std::vector<GameboardModel::State>{GameboardModel::STATE_MAIN, GameboardModel::STATE_LOGIN,
                                                  GameboardModel::STATE_MAIN}));
    EXPECT_EQ(Received("mobile_controller/login?"), 1);
    EXPECT_NE(GameSettings::GetSessionID(), oldSession);
    // User 42 would have the key "42:user". The read uses the current session, so it works only
    // after the new login, and the 7 shows that the save refused earlier was made good.
    const std::string record = ServerRecord(std::to_string(account.userId) + ":user");
    EXPECT_NE(record.find("\"TurnCounter\":7"), std::string::npos) << record;
}

TEST_F(LoginFlowTest, LogoutEmptiesTheAccountAndShowsTheLoginScreenAtOnce) {
    ReachLoginScreen();
    Fire<EmailCreateEvent>(std::string("leave@example.test"), std::string("Lee"));
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    // The old login screen must have left the navigation stack, or the later wait for a login
    // screen would be met by it. The limit of 60 frames is one second of game time.
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() == nullptr; }, 60));

    Fire<EmailLogoutEvent>();
    Fire<LogoutEvent>();
    // The test moves the board itself, after both logout events, so the login screen is built from
    // an account already emptied.
    Board()->setState(GameboardModel::STATE_LOGIN, true, true);
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }, 60));

    // Settings are closed and opened again, so the checks read what a new start would find and not
    // values left in memory.
    GameSettings::Shutdown();
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetUserName(), "");
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_FALSE(GameSettings::GetIsLoggedIntoFacebook());
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    EXPECT_FALSE(GameSettings::GetIsLoggedIntoSina());
    EXPECT_EQ(GameSettings::GetCountry(), "");
    EXPECT_FALSE(GameSettings::GetFrictionlessFBLogin());
    EXPECT_FALSE(GameSettings::IsGuest());
    EXPECT_EQ(GameListManager::GetInstance()->FindLocalGameListState(), nullptr);
}

// A server whose clock is past 2038.
class LateServerTest : public LoginFixture {
protected:
    // Gives 2147483748, just above the signed 32-bit limit of 2147483647; cut to 32 bits it would
    // read as -2147483548. The LL matters, as the shift would not fit a 32-bit int.
    static constexpr long long kLate = (1LL << 31) + 100;
    void Configure(gameserver::Options& serverOptions) override {
        // Needs no capture because kLate is a static constant. The clock stands still, which
        // allows an exact comparison.
        serverOptions.clock = [] { return kLate; };
    }
};

TEST_F(LateServerTest, TheServerTimeOfTheReplyIsReadWhole) {
    StoreAccount(MakeAccount("late@example.test"));
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(YondelServer::GetNow(), kLate);
}

}  // namespace
}  // namespace gametest
