// The account settings screen reached from the settings popup: what Save sends (once, whatever the
// server does with the reply), what Cancel, close and the back key do, the guest's layout, and the
// logout that leaves nothing of the player for the next.

#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Label.h"
#include "AccountSettingsScene.h"
#include "CloseAccntSettingsMenuEvent.h"
#include "DisplaySettings.h"
#include "EmailLogoutEvent.h"
#include "EventManager.h"
#include "FBLogoutEvent.h"
#include "GameSettings.h"
#include "GameSettingsMenu.h"
#include "LogoutClickedEvent.h"
#include "LogoutConfirmation.h"
#include "LogoutEvent.h"
#include "ModifyAccountMenu.h"
#include "ModifyPasswordMenu.h"
#include "Secrets.h"
#include "SettingsFixture.h"
#include "ViewMetrics.h"
#include "VirusGamesOptInOutMenu.h"
#include "game/push/ExperimentVariant.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/LoginScene.h"
#include "support/InjectedInput.h"
#include "ui/ScrollView.h"

namespace gametest {
namespace {

// Drives the account screen by taps and typed text against a local server, then checks both ends:
// the requests the server recorded and the settings the client stored. AccountScreenTest holds the
// shared steps, and the parameterized classes derive from it so that a table of cases runs through
// one test body. A typical test logs in, opens the screen, clears the server's record, acts, waits
// for the board to settle and then counts the update calls. The order matters, because UpdateCalls
// reads whatever was recorded since the last clearing, and a count taken before the board settles
// could miss a late request.
constexpr char kUpdatePath[] = "mobile_controller/update_account";
constexpr char kPasswordHint[] = "account_settings_screen.password_hint";
constexpr char kRetypeHint[] = "account_settings_screen.retype_password_hint";
constexpr char kNameHint[] = "email_create_menu.username_hint";
constexpr char kEmailHint[] = "email_create_menu.email_hint";

class AccountScreenTest : public SettingsFixture {
protected:
    // Goes in through the popup instead of setting the board's state, so the screen is opened from
    // a real state that leaving it can return to.
    void OpenAccount() {
        OpenSettings();
        TapText(SettingsPopup(), "settings_menu.account");
        Settle();
        ASSERT_NE(AccountScreen(), nullptr);
    }
    // Taps without waiting for the outcome. Callers wait themselves, with SettledAt for a save
    // that goes through or with PumpUntil for an error.
    void Save() { Tap(AccountScreen()->GetSaveButton(), 2); }
    // The update calls the server received, as sent.
    std::vector<std::string> UpdateCalls() {
        std::vector<std::string> calls;
        // Filtering by path keeps log-ins and other traffic out of the counts. The target keeps
        // its query string, which RequestId and the checks on sent parameters search.
        for (const auto& call : server->GetReceived()) {
            if (call.target.find(kUpdatePath) != std::string::npos) calls.push_back(call.target);
        }
        return calls;
    }
    // Returns the parameter together with its name: "?request_id=7&v=1" gives "request_id=7". When
    // it is the last parameter, find returns npos, and the huge length that results makes substr
    // run to the end of the string. A target without an id gives an empty string.
    static std::string RequestId(const std::string& target) {
        const size_t at = target.find("request_id=");
        return at == std::string::npos ? "" : target.substr(at, target.find('&', at) - at);
    }
    // Sets another account's detail as its own client would.
    void UpdateAs(const Account& account, const std::string& name, const std::string& value) {
        // Talks to the server directly, beside the game, so the game's own session and stored
        // settings stay out of it.
        httplib::Client client("127.0.0.1", port);
        // The signature is computed over the same app name and device id that are sent beside it,
        // so a change to either has to be made in both places.
        httplib::Params params{{"app_name", "vellorymobile"},
                               {"device_id", "iPhone9,1"},
                               {"signature", gameserver::Secrets::Signature("vellorymobile", "iPhone9,1",
                                                                            GameSettings::GetServerSecret())},
                               {"sku", "paid"},
                               {"v", "1"},
                               {"session_id", account.session},
                               {name, value}};
        const auto reply = client.Get("/mobile_controller/update_account", params, httplib::Headers());
        // The reply is null when no answer came at all, hence the fallback text. An answer with
        // another status prints its body.
        ASSERT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no reply");
    }
    // The state and the missing spinner must hold at the same moment, so a board that has changed
    // state with a call still showing its spinner does not count. The result is returned, which
    // lets the caller choose between ASSERT and EXPECT.
    bool SettledAt(GameboardModel::State state) {
        return PumpUntil([this, state] { return Board()->getState() == state && !SpinnerShown(); }, 12000);
    }
};

// --- Save ---

TEST_F(AccountScreenTest, SaveWithNothingChangedGoesToTheMainScreenWithoutARequest) {
    LogIn("same@example.test");
    OpenAccount();
    // Cleared once the screen is open, so an update call found below can only date from Save.
    server->ClearReceived();
    Save();
    EXPECT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    EXPECT_TRUE(UpdateCalls().empty());
}

// One row of the password table. An empty text means that the field is left untouched.
struct PasswordCase {
    const char* name;
    const char* first;
    const char* second;
    // Also picks the expected ending: false means the mismatch error with the screen kept, true
    // means the main screen with the new password stored.
    bool sent;
};

// The first two rows show that one filled field counts as a mismatch and not as "no change". Two
// empty fields are covered by the test that saves with nothing changed.
const PasswordCase kPasswordCases[] = {
    {"FirstFieldOnly", "Secret12", "", false},
    {"SecondFieldOnly", "", "Secret12", false},
    {"Different", "Secret12", "Secret13", false},
    // The hint's own text is a password like any other.
    {"TheHintTextTwice", "Password", "Password", true},
    {"Matching", "Secret12", "Secret12", true},
};

class AccountPasswordTest : public AccountScreenTest, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(AccountPasswordTest, MatchingPasswordsAreSentAndStoredElseTheMismatchIsShown) {
    const PasswordCase& c = GetParam();
    LogIn("pass@example.test");
    // Remembered before typing, so the mismatch cases can show that the stored password was not
    // touched.
    const std::string before = GameSettings::GetEmailLoginPassword();
    OpenAccount();
    server->ClearReceived();
    if (*c.first != '\0') Type(AccountScreen(), kPasswordHint, c.first);
    if (*c.second != '\0') Type(AccountScreen(), kRetypeHint, c.second);
    Save();
    if (!c.sent) {
        // The error is awaited first, because the absence of a request means something only after
        // Save has been handled.
        ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.password_mismatch"); }));
        EXPECT_TRUE(UpdateCalls().empty());
        EXPECT_EQ(Board()->getState(), GameboardModel::STATE_ACCOUNT_SETTINGS);
        EXPECT_EQ(GameSettings::GetEmailLoginPassword(), before);
        DismissError();
        return;
    }
    ASSERT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    EXPECT_EQ(UpdateCalls().size(), 1u);
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), c.first);
    // The comparison above covers the client's side alone. This one asks whether the stored
    // password really logs in.
    EXPECT_TRUE(StoredPasswordLogsIn());
}

// The case's name becomes the end of the test's name, as in
// "Fields/AccountPasswordTest.<test>/Different". Googletest wants these names unique within the
// table and made of letters, digits and underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Fields, AccountPasswordTest, ::testing::ValuesIn(kPasswordCases),
                         [](const ::testing::TestParamInfo<PasswordCase>& info) { return info.param.name; });

TEST_F(AccountScreenTest, ANewNameWithTheAddressFieldEmptiedSendsTheNameOnly) {
    const Account account = LogIn("ann@example.test");
    OpenAccount();
    server->ClearReceived();
    Retype(AccountScreen(), kNameHint, "Ann2");
    // An emptied address stands for "keep the stored one", not for "remove it", so it must neither
    // be sent nor overwrite the setting.
    Retype(AccountScreen(), kEmailHint, "");
    Save();
    ASSERT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    const std::vector<std::string> calls = UpdateCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find("username=Ann2"), std::string::npos) << calls[0];
    // Searches for the parameter's name, so even "email=" with nothing after it would fail.
    EXPECT_EQ(calls[0].find("email="), std::string::npos) << calls[0];
    EXPECT_EQ(GameSettings::GetUserName(), "Ann2");
    EXPECT_EQ(GameSettings::GetEmailLogin(), account.email);
}

TEST_F(AccountScreenTest, ATakenNameShowsTheServersReasonAndKeepsTheScreen) {
    // The name has to belong to someone else before Save. That account is made and renamed outside
    // the game, and LogIn then brings in the player whom the game runs as.
    const Account other = MakeAccount("other@example.test");
    UpdateAs(other, "username", "Taken");
    LogIn("mine@example.test");
    const std::string name = GameSettings::GetUserName();
    OpenAccount();
    Retype(AccountScreen(), kNameHint, "Taken");
    Save();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.update_account.validation_username_unique"); }));
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_ACCOUNT_SETTINGS);
    EXPECT_EQ(GameSettings::GetUserName(), name);
    DismissError();
}

TEST_F(AccountScreenTest, AServerThatNeverAnswersEndsInTheDefaultMessageWithNothingStored) {
    LogIn("down@example.test");
    const std::string password = GameSettings::GetEmailLoginPassword();
    OpenAccount();
    Type(AccountScreen(), kPasswordHint, "Secret12");
    Type(AccountScreen(), kRetypeHint, "Secret12");
    // Stopped after the log-in, the opening and the typing, so those steps still have a server and
    // Save is the one left without an answer.
    server->Stop();
    Save();
    // Given the same long limit as SettledAt, since the message comes only after the client has
    // given up on the server.
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.default"); }, 12000));
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), password);
    DismissError();
    RestartServer();
}

struct LostReplyCase {
    const char* name;
    gameserver::FaultKind kind;
};

const LostReplyCase kLostReplies[] = {
    {"Dropped", gameserver::FaultKind::CarryOutThenDropReply},
    {"ServerError", gameserver::FaultKind::CarryOutThenServerError},
    {"Truncated", gameserver::FaultKind::TruncateBody},
};

class AccountLostReplyTest : public AccountScreenTest, public ::testing::WithParamInterface<LostReplyCase> {};

TEST_P(AccountLostReplyTest, AChangeCarriedOutWithoutAUsableReplyIsStoredOnceAndTheNextStartLogsIn) {
    LogIn("lost@example.test");
    OpenAccount();
    server->ClearReceived();
    Type(AccountScreen(), kPasswordHint, "N3w pass");
    Type(AccountScreen(), kRetypeHint, "N3w pass");
    gameserver::Fault fault;
    fault.kind = GetParam().kind;
    // Limited to the update's path, so the log-in check at the end of the test does not meet the
    // fault.
    fault.path = kUpdatePath;
    server->GetFaults().Add(fault);
    Save();
    ASSERT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    const std::vector<std::string> calls = UpdateCalls();
    // Two calls are the least that proves a repeat. The exact number of attempts is left open.
    ASSERT_GE(calls.size(), 2u) << "sent again";
    // A repeat has to carry the id of the first attempt: ids 5 and 5 are one change sent twice,
    // while 5 and 6 would be two changes.
    for (const std::string& call : calls) EXPECT_EQ(RequestId(call), RequestId(calls[0])) << "one change";
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "N3w pass");
    EXPECT_TRUE(StoredPasswordLogsIn()) << "the next start logs in";
}

INSTANTIATE_TEST_SUITE_P(Faults, AccountLostReplyTest, ::testing::ValuesIn(kLostReplies),
                         [](const ::testing::TestParamInfo<LostReplyCase>& info) { return info.param.name; });

TEST_F(AccountScreenTest, AnEndedSessionLogsInAgainOnceAndLeavesNoSpinner) {
    LogIn("ended@example.test");
    OpenAccount();
    Retype(AccountScreen(), kNameHint, "Late");
    // The session ends after the name is typed and just before Save, so it is the update that runs
    // into it.
    server->EndAllSessions();
    server->ClearReceived();
    Save();
    ASSERT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    // Reaching the main screen is not enough here. The extra frames after the server falls idle
    // give a second log-in or a returning spinner time to show up before the checks.
    PumpFrames(30);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_EQ(Received("mobile_controller/login"), 1);
}

TEST_F(AccountScreenTest, SaveTwiceInOneFrameSendsOneUpdate) {
    LogIn("twice@example.test");
    OpenAccount();
    Retype(AccountScreen(), kNameHint, "Twice");
    server->ClearReceived();
    // The position is taken once, and both taps are queued before a single stepFrame. The second
    // therefore arrives before a frame has passed in which the screen could react to the first.
    const cocos2d::Vec2 save = WindowPoint(AccountScreen()->GetSaveButton());
    cctest::InjectedInput input(gl());
    input.tap(save.x, save.y);
    input.tap(save.x, save.y);
    stepFrame();
    ASSERT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    EXPECT_EQ(UpdateCalls().size(), 1u);
    EXPECT_EQ(GameSettings::GetUserName(), "Twice");
}

TEST_F(AccountScreenTest, APasteLongerThanAFieldTakesIsRefusedWhole) {
    LogIn("paste@example.test");
    OpenAccount();
    std::string pasted;
    for (int i = 0; i < 150; ++i) pasted += "\xc3\xa9";  // 150 two-byte characters
    // Makes 300 characters in 450 bytes, so the two ways of measuring the text give different
    // lengths.
    pasted += std::string(150, 'x');
    Retype(AccountScreen(), kNameHint, pasted);
    // The field must be empty and not hold the beginning of the paste. A cut at a byte count could
    // also split one of the two-byte characters.
    EXPECT_STREQ(Field(AccountScreen(), kNameHint)->getText(), "");
    // A text of 100 characters fits, which shows that the field still takes input after the
    // refusal.
    Type(AccountScreen(), kNameHint, std::string(100, 'n'));
    EXPECT_EQ(std::string(Field(AccountScreen(), kNameHint)->getText()), std::string(100, 'n'));
    server->ClearReceived();
    Retype(AccountScreen(), kNameHint, "");
    Save();
    EXPECT_TRUE(SettledAt(GameboardModel::STATE_MAIN)) << "an emptied name keeps the stored one";
    EXPECT_TRUE(UpdateCalls().empty());
}

// --- Leaving without saving ---

enum class Leave { Cancel, Back, Close };

struct LeaveCase {
    const char* name;
    Leave how;
    // Whether the board is put into the coin shop before the settings open, which makes the coin
    // shop the state to return to.
    bool fromCoinShop;
};

const LeaveCase kLeaveCases[] = {
    {"CancelToMain", Leave::Cancel, false},
    {"BackToMain", Leave::Back, false},
    {"CloseToMain", Leave::Close, false},
    {"CancelToTheCoinShop", Leave::Cancel, true},
};

class AccountLeaveTest : public AccountScreenTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(AccountLeaveTest, LeavingReturnsToTheStateBeforeAndEmptiesThePasswords) {
    const LeaveCase& c = GetParam();
    LogIn("leave@example.test");
    // Has to happen before OpenAccount, because the state at the time of opening is the one that
    // leaving must bring back.
    if (c.fromCoinShop) Board()->setState(GameboardModel::STATE_COIN_SHOP, false, true);
    Settle();
    OpenAccount();
    // Held in a variable because the last checks read this same scene after the board has left it.
    AccountSettingsScene* screen = AccountScreen();
    // One filled field would stop Save with the mismatch error, so this also shows that leaving
    // does not run that check.
    Type(screen, kPasswordHint, "Typed123");
    server->ClearReceived();
    // The three values exclude one another, so exactly one of these lines acts in a case. The
    // close option is looked up in the account section, not in the whole screen.
    if (c.how == Leave::Cancel) Tap(screen->GetCancelButton());
    if (c.how == Leave::Back) PressBack();
    if (c.how == Leave::Close) Tap(CloseOption(screen->GetAccountSection()));
    Settle();
    EXPECT_EQ(Board()->getState(),
              c.fromCoinShop ? GameboardModel::STATE_COIN_SHOP : GameboardModel::STATE_MAIN);
    EXPECT_TRUE(UpdateCalls().empty());
    ASSERT_NE(screen->GetPasswordSection(), nullptr);
    EXPECT_EQ(screen->GetPasswordSection()->GetPassword(), "") << "nothing typed waits in the kept screen";
}

INSTANTIATE_TEST_SUITE_P(Ways, AccountLeaveTest, ::testing::ValuesIn(kLeaveCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

TEST_F(AccountScreenTest, AGuestWithoutSocialLoginSeesOnlyTheName) {
    LogIn("guest@example.test");
    // Set before the screen opens, so that it opens with the guest's layout.
    GameSettings::SetIsGuest(true);
    OpenAccount();
    AccountSettingsScene* screen = AccountScreen();
    // A guest has no password section at all, so code that uses GetPasswordSection() has to expect
    // null.
    EXPECT_EQ(screen->GetPasswordSection(), nullptr);
    EXPECT_EQ(Field(screen, kPasswordHint), nullptr);
    EXPECT_EQ(Field(screen, kEmailHint), nullptr);
    EXPECT_EQ(ShownText(screen, "account_settings_screen.email_header"), nullptr);
    EXPECT_NE(Field(screen, kNameHint), nullptr);
    // Saving must also work while the password and address fields do not exist.
    server->ClearReceived();
    Save();
    EXPECT_TRUE(SettledAt(GameboardModel::STATE_MAIN));
    EXPECT_TRUE(UpdateCalls().empty());
}

class AccountWindowTest : public AccountScreenTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    void SetUp() override {
        // The window is changed after the base set-up and before the test body, so the screen is
        // opened in the window under test.
        AccountScreenTest::SetUp();
        UseWindow(GetParam());
    }
};

TEST_P(AccountWindowTest, TheColumnIsCentredInOrderAndItsButtonsAnswerTaps) {
    LogIn("window@example.test");
    OpenAccount();
    AccountSettingsScene* screen = AccountScreen();
    // The visible area need not start at zero, so its origin is added to half of its width.
    const float middle = cocos2d::Director::getInstance()->getVisibleOrigin().x +
                         cocos2d::Director::getInstance()->getVisibleSize().width / 2;
    // Listed from top to bottom as the screen should show them. The loop below depends on this
    // order.
    std::vector<cocos2d::Node*> column = {screen->GetAccountSection(), screen->GetPasswordSection(),
                                          screen->GetSaveButton(),     screen->GetCancelButton(),
                                          screen->GetLogoutButton(),   screen->GetBuildLine()};
    // Starts above any window so the first node passes, then holds the lower edge of the node
    // before. World y grows upwards: with a lower edge at 400, a next top at 380 passes and one at
    // 410 overlaps and fails.
    float above = 1e9f;
    for (cocos2d::Node* node : column) {
        ASSERT_NE(node, nullptr);
        const cocos2d::Rect box = node->getBoundingBox();
        // A bounding box is given in the parent's coordinates. Going through each parent to world
        // space makes nodes with different parents comparable.
        const cocos2d::Vec2 centre =
            node->getParent()->convertToWorldSpace(cocos2d::Vec2(box.getMidX(), box.getMidY()));
        // The tolerance grows with the node: a box 500 wide may be off by 30 to either side.
        EXPECT_NEAR(centre.x, middle, 0.06f * box.size.width);
        const cocos2d::Vec2 top =
            node->getParent()->convertToWorldSpace(cocos2d::Vec2(box.getMidX(), box.getMaxY()));
        EXPECT_LE(top.y, above) << "in column order";
        above = node->getParent()->convertToWorldSpace(cocos2d::Vec2(box.getMidX(), box.getMinY())).y;
    }
    // A column taller than the window scrolls: its end comes into view.
    for (cocos2d::Node* child : screen->getChildren()) {
        if (auto* scroll = dynamic_cast<cocos2d::ui::ScrollView*>(child)) scroll->jumpToBottom();
    }
    PumpFrames(2);
    EXPECT_TRUE(ShownInWindow(screen->GetLogoutButton()));
    EXPECT_TRUE(ShownInWindow(screen->GetCancelButton()));
    // Answering "no" must leave the screen usable, which the tap on Cancel afterwards proves.
    Tap(screen->GetLogoutButton());
    EXPECT_NE(dynamic_cast<LogoutConfirmation*>(MenuLayer()), nullptr);
    TapText(MenuLayer(), "yes_no_menu_item.no");
    EXPECT_EQ(MenuLayer(), nullptr);
    Tap(screen->GetCancelButton());
    Settle();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

INSTANTIATE_TEST_SUITE_P(Windows, AccountWindowTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// Searches depth first from the node, which must not be null. Hidden nodes count too, so the
// switch must be absent from the tree where it is not offered, not just invisible.
bool HoldsOptInSwitch(cocos2d::Node* node) {
    if (dynamic_cast<VirusGamesOptInOutMenu*>(node) != nullptr) return true;
    for (cocos2d::Node* child : node->getChildren()) {
        if (HoldsOptInSwitch(child)) return true;
    }
    return false;
}

struct OptInCase {
    const char* name;
    // The other experiment is fixed at 2 in the test, so the two rows show the effect of this
    // variant alone.
    int optOutVariant;
    bool shown;
};

class AccountOptInTest : public AccountScreenTest, public ::testing::WithParamInterface<OptInCase> {};

// The random-games switch shows only to the players both experiments offer it to.
TEST_P(AccountOptInTest, TheRandomGamesSwitchShowsWhereTheExperimentsOfferIt) {
    LogIn("switch@example.test");
    // Both variants are set before the screen opens, so they are in place when it decides what to
    // show.
    pushtest::SetExperimentVariant("kd_viral_games", 2);
    pushtest::SetExperimentVariant("kd_viral_optout", GetParam().optOutVariant);
    OpenAccount();
    EXPECT_EQ(HoldsOptInSwitch(AccountScreen()), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Variants, AccountOptInTest,
                         ::testing::Values(OptInCase{"Offered", 2, true}, OptInCase{"NotOffered", 1, false}),
                         [](const ::testing::TestParamInfo<OptInCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
