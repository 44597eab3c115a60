// Logging out from the account screen asks first, runs every logout handler in order and leaves nothing
// of the player for the next one; a new password goes only into its update and is kept only under the
// settings' scrambled key.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AccountSettingsScene.h"
#include "ConfigDocuments.h"
#include "CloseAccntSettingsMenuEvent.h"
#include "EmailLogoutEvent.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "FBLogoutEvent.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LocalNotificationManager.h"
#include "LogoutClickedEvent.h"
#include "LogoutConfirmation.h"
#include "LogoutEvent.h"
#include "ModifyAccountMenu.h"
#include "NotificationDatabase.h"
#include "Notifications.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "SettingsFixture.h"
#include "UserManager.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "game/model/GameData.h"
#include "game/model/UserData.h"
#include "game/ui/CustomButton.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"
#include "platform/LocalNotificationService.h"
#include "support/FileBytes.h"
#include "support/OutputCapture.h"

namespace gametest {
namespace {

// The files under the folder whose bytes hold the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
    // Looks through the raw bytes of whole files, so text inside a database is found too, as long
    // as it is stored unbroken and unencoded. The paths are returned so that a failed comparison
    // names the files.
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() &&
            cctest::fileBytes(entry.path().string()).find(text) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

// The order in which the logout events arrive, with the state the board was in at each.
class LogoutOrder {
public:
    LogoutOrder() {
        EventManager* events = EventManager::GetInstance();
        events->RegisterForEvent(this, &LogoutOrder::onClose);
        events->RegisterForEvent(this, &LogoutOrder::onClicked);
        events->RegisterForEvent(this, &LogoutOrder::onLogout);
        events->RegisterForEvent(this, &LogoutOrder::onEmail);
        events->RegisterForEvent(this, &LogoutOrder::onSocial);
    }
    // Mirrors the constructor one for one. A registration left behind would let a later logout
    // call into a destroyed object.
    ~LogoutOrder() {
        EventManager* events = EventManager::GetInstance();
        events->UnRegisterForEvent(this, &LogoutOrder::onClose);
        events->UnRegisterForEvent(this, &LogoutOrder::onClicked);
        events->UnRegisterForEvent(this, &LogoutOrder::onLogout);
        events->UnRegisterForEvent(this, &LogoutOrder::onEmail);
        events->UnRegisterForEvent(this, &LogoutOrder::onSocial);
    }
    void onClose(CloseAccntSettingsMenuEvent*) { note("close"); }
    void onClicked(LogoutClickedEvent*) { note("clicked"); }
    void onLogout(LogoutEvent*) { note("logout"); }
    void onEmail(EmailLogoutEvent*) { note("email"); }
    void onSocial(FBLogoutEvent*) { note("social"); }
    std::vector<std::string> seen;
    // Set by the test after construction. Until then note() writes 0 for the state.
    std::function<int()> state;

private:
    // The state is asked for as the event arrives, not when the list is read, because the board
    // moves on afterwards. An entry looks like "logout@23".
    void note(const std::string& name) { seen.push_back(name + "@" + std::to_string(state ? state() : 0)); }
};

// The reminders of one player's game against opponent 42 ("a:g1", the local player's turn, a streak of 5,
// a day and a bit from expiring), the daily notes with the player's name, planned as the game plans them.
struct PlayersReminders {
    // The same number is written out in the JSON texts of Plan and in the kind "an42_", so it has
    // to be changed in all of them together.
    static constexpr unsigned long long kOpponent = 42;

    // Plan calls this four times with different sections, so a later document has to leave the
    // sections of an earlier one in place.
    static void Configure(const std::string& json) {
        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_FALSE(document.HasParseError()) << json;
        LocalNotificationManager::ParseNotificationJson(&document);
    }
    static void Plan(unsigned long long self) {
        GameSettings::SetAlertsEnabled(true);
        // The default document goes in first, so that the settings parsed after it take
        // precedence.
        Configure(gameserver::DefaultNotificationsDocument());
        Configure(R"({"game_expiration_enabled": 1, "streak_expiration_enabled": 1})");
        Configure(R"({"daily_notifs": [{"enabled": true, "start": 1, "end": 7, "interval": 2,
            "messages": {"en_us": ["Hi [user_name]"]}}]})");
        Configure(R"({"notification_templates": {"streak_expiration": {"times": [3600], "cap": 1,
            "message": {"en": "Keep [xxx] with [user_name]"}}}})");
        ServerBlob users("login", "");
        // Gives opponent 42 the name "Bo", which Left later looks for in the text of the device's
        // notes.
        users.SetData("{\"users\":{\"42\":{\"UserName\":\"Bo\"}}}");
        UserManager::GetInstance()->LoadUserDataFromLoginResponse(&users);
        const long long now = YondelServer::GetNow();
        // Worked back from the wanted end: lastMove plus the expiration time is now + 2 * 86400,
        // or now + 172800 seconds. A warning one day before that still lies about a day ahead, so
        // there is something to plan.
        const long long lastMove = now + 2 * 86400 - GameConstants::GetGameExpirationNotRandomSeconds();
        rapidjson::Document record;
        record.Parse(("{\"Players\":[{\"UserID\":" + std::to_string(self) + "},{\"UserID\":42}]," +
                      "\"CurrentPlayer\":1,\"CurrentStreak\":5,\"LastMoveTime\":" + std::to_string(lastMove) +
                      "}")
                         .c_str());
        auto* game = new GameData();
        // The key ties the pieces together: the game, its blob and the entry in the game list must
        // all say "a:g1".
        game->SetGameKey("a:g1");
        ServerBlob blob("a:g1", "");
        ASSERT_TRUE(game->ReadFromBlob(&blob, record));
        GameDataManager::GetInstance()->AddNewGameToList(game);
        rapidjson::Document list;
        list.Parse(R"({"gamelist":{"revision":0,"value":[{"ID":"a:g1","OpponentID":42}]}})");
        GameListManager::GetInstance()->ParseLocalGameList(list);
        // Scheduling comes after the configuration, the opponent's name, the game and the list are
        // in place, since the reminders are made from them.
        LocalNotificationManager::ScheduleAutoNudgeNotification(kOpponent);
        LocalNotificationManager::ScheduleGameExpireNotification(game);
        LocalNotificationManager::ScheduleStreakEndNotification();
        LocalNotificationManager::ScheduleDailyNotification();
    }
    // The kinds of the game's nudges, expiry and streak reminders, and of the daily notes.
    static constexpr const char* kKinds[] = {"an42_", "a:g1_one.day.expire", "arnia:g1_", "daily_"};

    // Names on the device and in the store that begin with one of the kinds, or whose text names the
    // player or the opponent.
    static std::vector<std::string> Left(const std::string& playerName) {
        // Entries begin with "device " or "store ", so a failure tells where a note was left and
        // the test can check both places separately.
        std::vector<std::string> left;
        const auto ofThePlayer = [](const std::string& name) {
            for (const char* kind : kKinds) {
                // A test for "begins with": searching backwards from position 0 can match only at
                // the very start. "an42_x" matches and "man42_x" does not.
                if (name.rfind(kind, 0) == 0) return true;
            }
            return false;
        };
        for (const auto& note : cocos2d::LocalNotificationService::getInstance()->pending()) {
            // The text is searched besides the name, so a note under a name outside the known
            // kinds is still caught when it mentions either player.
            if (ofThePlayer(note.name) || note.body.find(playerName) != std::string::npos ||
                note.body.find("Bo") != std::string::npos)
                left.push_back("device " + note.name + ": " + note.body);
        }
        std::vector<NotificationDatabaseRow*> rows;
        LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
        for (const auto* row : rows) {
            if (ofThePlayer(row->notificationId)) left.push_back("store " + row->notificationId);
        }
        // The loaded rows are handed back to the database here. What is needed from them has been
        // copied into strings by then.
        LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
        return left;
    }
};

class LogoutAndSecretsTest : public SettingsFixture {
protected:
    void OpenAccount() {
        OpenSettings();
        TapText(SettingsPopup(), "settings_menu.account");
        Settle();
        ASSERT_NE(AccountScreen(), nullptr);
    }
    void TapYesOrNo(const char* key) {
        // Makes sure that the open dialog is the logout question, so the tap cannot answer some
        // other popup that has the same buttons.
        auto* confirmation = dynamic_cast<LogoutConfirmation*>(MenuLayer());
        ASSERT_NE(confirmation, nullptr);
        TapText(confirmation, key);
    }
};

TEST_F(LogoutAndSecretsTest, LogoutAsksFirstRunsEveryHandlerInOrderAndTheNextPlayerFindsNothing) {
    // Heard before the account screen exists, so each event is noted as it is fired, before the
    // screen's own handler fires the next ones.
    LogoutOrder order;
    order.state = [this] { return static_cast<int>(Board()->getState()); };
    const Account anna = LogIn("anna@example.test");
    OpenAccount();
    // The new name gives the search at the end a text that belongs to the first player alone. It
    // is saved first, so it has really been stored before the logout has to remove it.
    Retype(AccountScreen(), "email_create_menu.username_hint", "AnnaA");
    Tap(AccountScreen()->GetSaveButton());
    ASSERT_TRUE(
        PumpUntil([this] { return Board()->getState() == GameboardModel::STATE_MAIN && !SpinnerShown(); }));
    ASSERT_EQ(GameSettings::GetUserName(), "AnnaA");
    OpenAccount();
    int kept = 0;
    // Puts a counter in place of this link, which shows when the screen calls it: at the tap on
    // the button, before the question is answered.
    AccountSettingsScene::GetLinks().keepSocialId = [&kept] { ++kept; };

    Tap(AccountScreen()->GetLogoutButton());
    EXPECT_EQ(kept, 1) << "kept at the button";
    TapYesOrNo("yes_no_menu_item.no");
    EXPECT_EQ(MenuLayer(), nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_ACCOUNT_SETTINGS);
    EXPECT_EQ(GameSettings::GetEmailLogin(), anna.email);

    EXPECT_EQ(order.seen, std::vector<std::string>{}) << "\"no\" changes nothing";
    Tap(AccountScreen()->GetLogoutButton());
    TapYesOrNo("yes_no_menu_item.yes");
    // The whole list is compared, so a missing, repeated or misplaced event fails. All five carry
    // the same state number, so the board does not move on to the login state until the last of
    // them has been heard.
    const std::vector<std::string> expected = {"close@23", "clicked@23", "logout@23", "email@23",
                                               "social@23"};
    EXPECT_EQ(order.seen, expected);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_LOGIN));
    EXPECT_EQ(GameSettings::GetEmailLogin(), "");
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
    EXPECT_EQ(GameSettings::GetUserName(), "");
    EXPECT_EQ(GameSettings::GetMobileUserID(), 0u);
    EXPECT_EQ(GameSettings::GetSessionID(), "");
    // Login() is null until the login screen exists, so it is tested before anything on that
    // screen is used.
    ASSERT_TRUE(PumpUntil([this] { return Login() != nullptr && !SpinnerShown(); }));
    PumpFrames(30);
    ASSERT_NE(Login()->GetEmailButton(), nullptr) << "the login choices";

    // The next player comes in without a restart of the game, so values left in memory would show
    // up as well as those left in files.
    Tap(Login()->GetEmailButton());
    auto* creation = dynamic_cast<EmailCreatePopup*>(LoginPopup());
    ASSERT_NE(creation, nullptr);
    Type(creation, "email_create_menu.email_hint", "bob@example.test");
    Type(creation, "email_create_menu.username_hint", "Bobby");
    TapText(creation, "email_create_menu.play");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    Settle();
    EXPECT_EQ(GameSettings::GetEmailLogin(), "bob@example.test");
    EXPECT_EQ(GameSettings::GetUserName(), "Bobby");
    // Runs after the game has gone idle, so writes still under way at the logout have had time to
    // land. The password is searched for too, since it must not be readable in a file either.
    for (const std::string& trace : {anna.email, std::string("AnnaA"), anna.password}) {
        EXPECT_EQ(ShownString(scene(), trace), nullptr) << trace;
        EXPECT_EQ(FilesHolding(writable.path(), trace), std::vector<std::string>{}) << trace;
    }
    OpenAccount();
    EXPECT_EQ(AccountScreen()->GetAccountSection()->getEmailEntered(), "bob@example.test");
    EXPECT_EQ(AccountScreen()->GetAccountSection()->getUsernameEntered(), "Bobby");
}

TEST_F(LogoutAndSecretsTest, AStoreStillWaitingAtLogoutIsNeverSentUnderTheNextPlayer) {
    const Account anna = LogIn("waiting@example.test");
    // %3A is a colon in URL encoding, so for a user id of 12 the text is "key=12%3Auser", the way
    // it appears in a request's target.
    const std::string annaKey = "key=" + std::to_string(anna.userId) + "%3Auser";
    gameserver::Fault refused;
    refused.kind = gameserver::FaultKind::ServerError;
    refused.path = "mobile_controller/blob/cas";
    // Refuses the first three attempts, so the store is still waiting for its next one when the
    // player logs out.
    server->GetFaults().Add(refused, 3);
    UserManager::GetInstance()->GetLocalUserData()->SetTurnCounter(7);
    UserManager::GetInstance()->SaveLocalUser();
    // Without a waiting retry at this point the logout would have nothing to drop, and the test
    // would prove nothing.
    ASSERT_TRUE(PumpUntil([] { return RevisionedSaver::AnyRetryWaiting(); }));
    OpenAccount();
    Tap(AccountScreen()->GetLogoutButton());
    TapYesOrNo("yes_no_menu_item.yes");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_LOGIN));
    ASSERT_TRUE(PumpUntil([this] { return Login() != nullptr && !SpinnerShown(); }));
    PumpFrames(30);
    // Cleared once the login screen has settled, so what is judged below was sent from then on.
    server->ClearReceived();
    Tap(Login()->GetEmailButton());
    auto* creation = dynamic_cast<EmailCreatePopup*>(LoginPopup());
    ASSERT_NE(creation, nullptr);
    Type(creation, "email_create_menu.email_hint", "next@example.test");
    TapText(creation, "email_create_menu.play");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    // Read after the second log-in, so this is the next player's session.
    const std::string session = "session_id=" + GameSettings::GetSessionID();
    for (const auto& call : server->GetReceived()) {
        // Neither part is wrong alone. The failure is the first player's key in a request that
        // carries the next player's session.
        const bool annas = call.target.find(annaKey) != std::string::npos;
        EXPECT_FALSE(annas && call.target.find(session) != std::string::npos) << call.target;
    }
    // The first player's counter was set to 7, so a 7 here would be the old record showing
    // through.
    EXPECT_EQ(UserManager::GetInstance()->GetLocalUserData()->GetTurnCounter(), 0) << "nothing of the first";
}

// With the tracking service away no token ever comes, so the variants the login screen waits for never
// arrive: the wait gives up after its deferrals and the screen shows with the defaults. Each logout
// gets that whole wait, however long the player played and however many logins came before.
TEST_F(LogoutAndSecretsTest, EveryLogoutReachesTheLoginScreenWithinTheVariantsWait) {
    // Counts frames at 60 a second: the first wait and every deferral at full length, plus 60
    // frames to spare. With 4 deferrals of 2 seconds, for example, it would be 5 * 2 * 60 + 60 =
    // 660.
    const int bound = static_cast<int>((ExperimentManager::kMaxDeferrals + 1) * ExperimentManager::kDeferralSeconds *
                                       60) + 60;
    const char* players[] = {"first@example.test", "second@example.test"};
    LogIn(players[0]);
    for (const char* player : players) {
        // The first player is logged in before the loop. The second enters through the login
        // screen that the first round's logout left open.
        if (player != players[0]) {
            Tap(Login()->GetEmailButton());
            auto* creation = dynamic_cast<EmailCreatePopup*>(LoginPopup());
            ASSERT_NE(creation, nullptr);
            Type(creation, "email_create_menu.email_hint", player);
            TapText(creation, "email_create_menu.play");
            ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
            ASSERT_TRUE(AwaitIdle());
            Settle();
        }
        // The premise of the test: with a token the variants could arrive, and the full wait would
        // not be exercised.
        ASSERT_TRUE(GameSettings::GetAnonToken().empty()) << "the tracking service is away";
        // Fifteen seconds of play at 60 frames a second. They must not be taken off the wait that
        // the next logout gets.
        PumpFrames(15 * 60);
        OpenAccount();
        Tap(AccountScreen()->GetLogoutButton());
        TapYesOrNo("yes_no_menu_item.yes");
        ASSERT_TRUE(PumpUntil([this] { return Login() != nullptr && !SpinnerShown(); }, bound)) << player;
        PumpFrames(30);
        ASSERT_NE(Login()->GetEmailButton(), nullptr) << player;
    }
}

// The player who logs out leaves with nudges, expiry, streak and daily notes pending: the next player to
// log in on the phone finds none of them on the device or in the store.
TEST_F(LogoutAndSecretsTest, TheNextPlayerFindsNoneOfTheLeavingPlayersReminders) {
    // As start-up connects the device's notifications, opens the reminders' store and plugs the user
    // registry into the game records.
    Notifications::ConnectDevice();
    LocalNotificationManager::Init();
    // Undoing this in a destructor resets the links even when a failed ASSERT leaves the test
    // early.
    struct RegistryPlugged {
        RegistryPlugged() {
            GameData::GetLinks().userData = [](uint64_t id) {
                return UserManager::GetInstance()->GetUserData(id);
            };
        }
        ~RegistryPlugged() { GameData::GetLinks() = GameData::Links(); }
    } plugged;
    LogIn("first@example.test");
    // The variants arrive (all at their defaults), which the daily notes wait for.
    SetupDefaultExperiments();
    rapidjson::Document variants;
    variants.Parse("{}");
    ExperimentManager::getInstance()->parseRPOXCallResponse(variants);
    // Set before planning, because the messages put the player's name in place of [user_name], and
    // Left searches for it.
    GameSettings::SetUserName("Ann");
    PlayersReminders::Plan(GameSettings::GetMobileUserID());
    // A failed ASSERT inside Plan returns from Plan alone, so the test has to stop itself here.
    if (HasFatalFailure()) return;
    const std::vector<std::string> planned = PlayersReminders::Left("Ann");
    // Checks first that Left finds each of the four kinds in both places, eight checks in all.
    // Without this, the empty list at the end could simply mean that nothing had been planned.
    for (const char* kind : PlayersReminders::kKinds) {
        for (const std::string where : {"device ", "store "}) {
            const bool found = std::any_of(planned.begin(), planned.end(), [&](const std::string& note) {
                return note.rfind(where + kind, 0) == 0;
            });
            ASSERT_TRUE(found) << where << kind << " not planned: " << ::testing::PrintToString(planned);
        }
    }

    OpenAccount();
    Tap(AccountScreen()->GetLogoutButton());
    TapYesOrNo("yes_no_menu_item.yes");
    ASSERT_TRUE(PumpUntil([this] { return Login() != nullptr && !SpinnerShown(); }));
    Tap(Login()->GetEmailButton());
    auto* creation = dynamic_cast<EmailCreatePopup*>(LoginPopup());
    ASSERT_NE(creation, nullptr);
    Type(creation, "email_create_menu.email_hint", "second@example.test");
    TapText(creation, "email_create_menu.play");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    Settle();
    EXPECT_EQ(PlayersReminders::Left("Ann"), std::vector<std::string>{});
}

TEST_F(LogoutAndSecretsTest, ANewPasswordIsShownAsBulletsAndLeavesNoTrace) {
    // Contains a space, a two-byte letter, & and =, which URL encoding changes, so the encoded
    // forms differ from the plain one.
    constexpr char kNewPassword[] = "N3w p\xc3\xa4ss&=";
    LogIn("secret@example.test");
    cctest::TempFolder logFolder;
    cctest::OutputCapture log(logFolder.path() + "/log.txt");
    OpenAccount();
    Type(AccountScreen(), "account_settings_screen.password_hint", kNewPassword);
    Type(AccountScreen(), "account_settings_screen.retype_password_hint", kNewPassword);
    PumpFrames(2);
    EXPECT_EQ(ShownString(scene(), kNewPassword), nullptr) << "the fields show bullets";
    Tap(AccountScreen()->GetSaveButton());
    ASSERT_TRUE(
        PumpUntil([this] { return Board()->getState() == GameboardModel::STATE_MAIN && !SpinnerShown(); }));
    ASSERT_TRUE(AwaitIdle());
    // Ends the capture before the checks, so their failure messages, which print the password's
    // forms, do not end up in the log being searched.
    log.restore();

    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), kNewPassword) << "kept for the next start";
    EXPECT_TRUE(StoredPasswordLogsIn());
    // The plain text, then its URL encodings: the space as %20 or +, and the hex digits in upper
    // or lower case. The letter's bytes c3 a4 become %C3%A4 or %c3%a4.
    const std::vector<std::string> forms = {kNewPassword, "N3w%20p%C3%A4ss%26%3D", "N3w+p%C3%A4ss%26%3D",
                                            "N3w%20p%c3%a4ss%26%3d", "N3w+p%c3%a4ss%26%3d"};
    // An empty log would let the searches below pass without proving anything.
    ASSERT_FALSE(log.text().empty());
    for (const std::string& form : forms) {
        EXPECT_EQ(log.text().find(form), std::string::npos) << "in the log: " << form;
        EXPECT_EQ(FilesHolding(writable.path(), form), std::vector<std::string>{}) << form;
        EXPECT_EQ(FilesHolding(serverFolder.path(), form), std::vector<std::string>{}) << form;
        for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
            // Joined into one string so that a single search covers these fields of a tracked
            // count.
            const std::string all = count.counter + count.kingdom + count.phylum + count.className +
                                    count.family + count.genus + count.attribute + count.milestone;
            EXPECT_EQ(all.find(form), std::string::npos) << form;
        }
    }
    OpenAccount();
    EXPECT_STREQ(Field(AccountScreen(), "account_settings_screen.password_hint")->getText(), "")
        << "emptied on the next appearance";
}

}  // namespace
}  // namespace gametest
