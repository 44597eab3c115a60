// The account popups over the login screen, driven by taps and typed text against the loopback
// server: what each input leads to, every way in making one account at most, and the back paths.

#include <gtest/gtest.h>

#include <string>

#include "ExperimentManager.h"
#include "GameSettings.h"
#include "LoginManager.h"
#include "LoginScreensFixture.h"
#include "game/ui/CustomButton.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/CreateUsernamePopup.h"
#include "game/view/login/EmailCreatePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/GetPasswordPopup.h"
#include "game/view/login/InvalidEmailPopup.h"
#include "game/view/login/LoginScene.h"
#include "support/InjectedInput.h"

namespace gametest {
namespace {

// The address check of the creation popup and the login of the login popup both arrive under this
// path, so a count of it means one or the other only after ClearReceived has dropped what came
// before.
constexpr char kCheckPath[] = "mobile_controller/login";
constexpr char kCreatePath[] = "mobile_controller/create_email_login";

// Popups are looked up afresh through LoginPopup() on each use instead of being held, since a step
// may close or rebuild the one on show. The dynamic_cast doubles as the test of which popup is
// open: it gives null both for none and for another kind.
class AccountPopupsTest : public LoginScreensFixture {
protected:
    // The login screen with the creation popup open from its e-mail button.
    void OpenCreation() {
        ReachLoginScreen();
        Tap(Login()->GetEmailButton());
        ASSERT_NE(Creation(), nullptr);
    }
    EmailCreatePopup* Creation() const { return dynamic_cast<EmailCreatePopup*>(LoginPopup()); }
    EmailLoginPopup* LoginDialog() const { return dynamic_cast<EmailLoginPopup*>(LoginPopup()); }
    void FillCreation(const std::string& email, const std::string& name) {
        Type(Creation(), "email_create_menu.email_hint", email);
        // An empty name leaves the field untouched, so a test can create an account without typing
        // one.
        if (!name.empty()) Type(Creation(), "email_create_menu.username_hint", name);
    }
    void TapPlay() { TapText(Creation(), "email_create_menu.play"); }
    // Messages are direct children of the scene and not the login popup, so a message and the
    // creation popup beneath it can be found at once. The loop runs to the end, so of several
    // messages the last child is returned, and null when there is none.
    cocos2d::Node* TopMessage() const {
        cocos2d::Node* top = nullptr;
        for (cocos2d::Node* child : scene()->getChildren()) {
            if (dynamic_cast<InvalidEmailPopup*>(child) != nullptr) top = child;
        }
        return top;
    }
};

// --- What the creation popup sends ---

struct AddressCase {
    // Used as the suffix of the generated test name, so it must be unique in its table and hold no
    // blanks or punctuation.
    const char* name;
    const char* typed;
    // Null when the address is sent.
    const char* refusal;
};

const AddressCase kAddressCases[] = {
    {"NoFullStop", "a@b", "errors.create_email_account.validation"},
    {"FullStopOnlyBeforeTheAtSign", "a.b@c", "errors.create_email_account.validation"},
    {"AtSignAndFullStop", "@.", nullptr},
    {"BlankInside", "a b@c.d", "errors.create_email_account.validation"},
    {"BlanksAround", "  a@b.c ", nullptr},
};

// The fixture already derives from the gtest Test class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CreationAddressTest : public AccountPopupsTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(CreationAddressTest, OnlyAnAddressWithAFullStopAfterItsAtSignIsSent) {
    OpenCreation();
    // Requests made on the way to the login screen are dropped here, so the counts below belong to
    // the tap on Play alone.
    server->ClearReceived();
    FillCreation(GetParam().typed, "");
    TapPlay();
    // Waiting for idle comes before the count, otherwise a request still on its way would let the
    // expected 0 pass.
    ASSERT_TRUE(AwaitIdle());
    if (GetParam().refusal != nullptr) {
        EXPECT_TRUE(ShowsError(GetParam().refusal));
        EXPECT_EQ(Received(kCheckPath), 0);
        EXPECT_NE(Creation(), nullptr);
        return;
    }
    EXPECT_EQ(Received(kCheckPath), 1);
}

// The lambda names each case after its row, giving for the first one
// Addresses/CreationAddressTest.OnlyAnAddressWithAFullStopAfterItsAtSignIsSent/NoFullStop.
INSTANTIATE_TEST_SUITE_P(Addresses, CreationAddressTest, ::testing::ValuesIn(kAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AccountPopupsTest, AnEmptyAddressShowsAMessageWhoseButtonRemovesOnlyItself) {
    OpenCreation();
    TapPlay();
    auto* message = dynamic_cast<InvalidEmailPopup*>(TopMessage());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetMessageText(), Text("errors.blank_email.message"));
    EXPECT_NE(ShownText(message, "errors.blank_email.message"), nullptr);
    TapText(message, "errors.default.button");
    PumpFrames(2);
    // The message is looked up again rather than reached through the old pointer, which may be
    // dangling once the button has removed it.
    EXPECT_EQ(TopMessage(), nullptr);
    EXPECT_NE(Creation(), nullptr);
}

// --- Creating an account ---

TEST_F(AccountPopupsTest, ANewAddressIsCheckedCreatedAndNamedThenTheMainScreen) {
    OpenCreation();
    server->ClearReceived();
    FillCreation("ann@example.test", "Ann");
    TapPlay();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    // One call of each path is the whole exchange: the new account reaches the main screen without
    // a further login request after its creation.
    EXPECT_EQ(Received(kCheckPath), 1);
    EXPECT_EQ(Received(kCreatePath), 1);
    EXPECT_EQ(GameSettings::GetUserName(), "Ann");
    EXPECT_EQ(GameSettings::GetEmailLogin(), "ann@example.test");
    // No password was typed anywhere in this test, so the stored one was generated for the account
    // and has to be the one the server knows.
    EXPECT_TRUE(StoredPasswordLogsIn());
    EXPECT_EQ(LoginPopup(), nullptr) << "leaving the login screen closes its popup";
}

TEST_F(AccountPopupsTest, PlayTwiceInOneFrameSendsOneCheck) {
    OpenCreation();
    server->ClearReceived();
    FillCreation("twice@example.test", "");
    cocos2d::Node* play = ShownText(Creation(), "email_create_menu.play");
    // The point is taken once and both taps are queued before a single stepFrame, so the second
    // arrives before any later frame could close the popup or change its state. Play itself has to
    // ignore it.
    const cocos2d::Vec2 point = WindowPoint(play);
    cctest::InjectedInput input(gl());
    input.tap(point.x, point.y);
    input.tap(point.x, point.y);
    stepFrame();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(Received(kCheckPath), 1);
    EXPECT_EQ(Received(kCreatePath), 1);
}

struct CreateFaultCase {
    const char* name;
    gameserver::FaultKind kind;
};

// In the first two cases the server makes the account and the phone gets no reply or an error; in
// the third the reply's body is cut. The phone cannot tell from such a reply that its account
// exists.
const CreateFaultCase kCreateFaultCases[] = {
    {"ReplyDropped", gameserver::FaultKind::CarryOutThenDropReply},
    {"ServerError", gameserver::FaultKind::CarryOutThenServerError},
    {"ReplyCut", gameserver::FaultKind::TruncateBody},
};

class CreateFaultTest : public AccountPopupsTest, public ::testing::WithParamInterface<CreateFaultCase> {};

TEST_P(CreateFaultTest, ACreationCarriedOutWithoutAUsableReplyKeepsItsOneAccountAndPassword) {
    OpenCreation();
    gameserver::Fault fault;
    fault.kind = GetParam().kind;
    // Only the creation path is faulted, so the check before it is answered as usual and the
    // creation is really sent.
    fault.path = kCreatePath;
    server->GetFaults().Add(fault);
    FillCreation("fault@example.test", "");
    TapPlay();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(GameSettings::GetEmailLogin(), "fault@example.test");
    EXPECT_TRUE(StoredPasswordLogsIn()) << "the generated password was kept";
}

INSTANTIATE_TEST_SUITE_P(Faults, CreateFaultTest, ::testing::ValuesIn(kCreateFaultCases),
                         [](const ::testing::TestParamInfo<CreateFaultCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(AccountPopupsTest, ACutCheckShowsAWebErrorKeepsThePopupAndPlayAgainMakesOneAccount) {
    OpenCreation();
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::DropReply;
    // The fault sits on the check, before any creation, so no account exists when the error shows
    // and the second Play has to make the first one.
    fault.path = kCheckPath;
    server->GetFaults().Add(fault, 6);
    FillCreation("again@example.test", "");
    TapPlay();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.web_error"); }));
    EXPECT_NE(Creation(), nullptr);
    DismissError();
    server->ClearReceived();
    // Nothing is typed again before this tap, so the popup must have kept the address through the
    // error.
    TapPlay();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(Received(kCreatePath), 1);
    EXPECT_TRUE(StoredPasswordLogsIn());
}

// --- Logging in ---

TEST_F(AccountPopupsTest, AnExistingAddressOpensTheLoginPopupAndAWrongPasswordRebuildsIt) {
    // The account exists before its address is typed, which is what turns the check's outcome from
    // a creation into the login popup.
    MakeAccount("kim@example.test");
    OpenCreation();
    FillCreation("kim@example.test", "");
    TapPlay();
    ASSERT_TRUE(PumpUntil([this] { return LoginDialog() != nullptr; }));
    EXPECT_EQ(LoginPopupText(), "kim@example.test");
    EmailLoginPopup* first = LoginDialog();
    Type(first, "associate_account_menu.password", "wrong");
    // Drops the check the creation popup sent for this address; it went to the same path and would
    // make the count below 2 instead of 1.
    server->ClearReceived();
    // Both taps reach the popup before the refusal rebuilds it (the old one is freed), so the second
    // meets a login already under way.
    const cocos2d::Vec2 login = WindowPoint(ShownText(first, "email_login_menu.login"));
    cctest::InjectedInput input(gl());
    input.tap(login.x, login.y);
    input.tap(login.x, login.y);
    stepFrame();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.login_failed.invalid_password"); }));
    EXPECT_EQ(Received(kCheckPath), 1) << "one request for two taps";
    ASSERT_NE(LoginDialog(), nullptr);
    // The old pointer is only compared, never followed, as its popup is gone by now.
    EXPECT_NE(LoginDialog(), first);
    // The rebuilt popup keeps the flag as it was. True is the value that makes back lead to the
    // choices, as in kBackCases, and this popup was reached from the creation popup.
    EXPECT_FALSE(LoginDialog()->GetReturnToLogin());
    // A refused password must not stay in the settings as if it were the account's.
    EXPECT_EQ(GameSettings::GetEmailLoginPassword(), "");
}

TEST_F(AccountPopupsTest, ThePasswordFieldShowsBulletsAndAnEmptyPasswordIsSent) {
    const Account account = MakeAccount("pat@example.test");
    ReachLoginScreen("", 0);
    Login()->onLoginNowClick(nullptr);
    ASSERT_NE(LoginDialog(), nullptr);
    Type(LoginDialog(), "associate_account_menu.email", account.email);
    Type(LoginDialog(), "associate_account_menu.password", "Pa55");
    PumpFrames(2);
    // The whole scene is searched, not just the popup, so the plain text may not turn up in any
    // other node either.
    EXPECT_EQ(ShownString(scene(), "Pa55"), nullptr) << "the password is never drawn";
    cocos2d::ui::EditBox* field = Field(LoginDialog(), "associate_account_menu.password");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getInputFlag(), cocos2d::ui::EditBox::InputFlag::PASSWORD);

    // A fresh popup starts with an empty password field, and only the address is typed into it.
    // The one request counted below shows that the phone does not hold back an empty password: the
    // refusal comes after asking the server.
    EmailLoginPopup* dialog = EmailLoginPopup::create();
    AccountPopups::ShowOnRunningScene(dialog);
    Type(dialog, "associate_account_menu.email", account.email);
    server->ClearReceived();
    TapText(dialog, "email_login_menu.login");
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.login_failed.invalid_password"); }));
    EXPECT_EQ(Received(kCheckPath), 1);
}

// An account made on one phone, typed on a second phone's login popup as its keyboard sends it.
struct SecondPhoneCase {
    const char* name;
    const char* typed;
};

class SecondPhoneTest : public AccountPopupsTest, public ::testing::WithParamInterface<SecondPhoneCase> {};

TEST_P(SecondPhoneTest, TheTypedAddressLogsIntoTheOneAccount) {
    const Account ann = MakeAccount("ann@example.com");
    ReachLoginScreen("", 0);
    Login()->onLoginNowClick(nullptr);
    ASSERT_NE(LoginDialog(), nullptr);
    server->ClearReceived();
    Type(LoginDialog(), "associate_account_menu.email", GetParam().typed);
    Type(LoginDialog(), "associate_account_menu.password", ann.password);
    TapText(LoginDialog(), "email_login_menu.login");
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_EQ(GameSettings::GetMobileUserID(), ann.userId);
    // Without this, a login that quietly made a second account for the odd spelling could go
    // unnoticed.
    EXPECT_EQ(Received(kCreatePath), 0);
}

INSTANTIATE_TEST_SUITE_P(Typed, SecondPhoneTest,
                         ::testing::Values(SecondPhoneCase{"LeadingBlank", " ann@example.com"},
                                           SecondPhoneCase{"TrailingBlank", "ann@example.com "},
                                           SecondPhoneCase{"CapitalLetters", "ANN@example.com"}),
                         [](const ::testing::TestParamInfo<SecondPhoneCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Forgotten password ---

TEST_F(AccountPopupsTest, AResetSaysThePasswordWasSentThenOpensTheLoginPopup) {
    MakeAccount("lee@example.test");
    OpenCreation();
    // The address is typed in the creation popup only; the reset popup has to take it over, as
    // checked below.
    Type(Creation(), "email_create_menu.email_hint", "lee@example.test");
    TapText(Creation(), "email_create_menu.forgot_password");
    auto* forgot = dynamic_cast<GetPasswordPopup*>(LoginPopup());
    ASSERT_NE(forgot, nullptr);
    EXPECT_TRUE(forgot->IsFromCreate());
    EXPECT_EQ(forgot->GetEditText(forgot->GetEmailFieldTag()), "lee@example.test");
    TapText(forgot, "forgot_password_menu.submit");
    // Submitting takes away the named dialog child at once while the popup node itself stays, so
    // the pointer is still good here and covers the screen until the answer comes.
    EXPECT_EQ(forgot->getChildByName(GetPasswordPopup::kDialogName), nullptr)
        << "only the dimmed layer stays";
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("forgot_password_menu.password_sent"); }));
    DismissError();
    ASSERT_NE(LoginDialog(), nullptr);
    // As the reset was opened from the creation popup, the login popup after it must not be marked
    // as coming from the choices.
    EXPECT_FALSE(LoginDialog()->GetReturnToLogin());
}

TEST_F(AccountPopupsTest, AResetWithoutAnAnswerShowsAWebErrorAndTheDialogAgain) {
    OpenCreation();
    TapText(Creation(), "email_create_menu.forgot_password");
    auto* forgot = dynamic_cast<GetPasswordPopup*>(LoginPopup());
    ASSERT_NE(forgot, nullptr);
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::DropReply;
    fault.path = "mobile_controller/forgot_password";
    server->GetFaults().Add(fault, 6);
    Type(forgot, "associate_account_menu.email", "gone@example.test");
    TapText(forgot, "forgot_password_menu.submit");
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.web_error"); }));
    EXPECT_FALSE(SpinnerShown());
    // Fetched anew, because the popup shown after the failure need not be the node that was
    // submitted. Whichever it is, it must have its dialog back, the typed address and the mark of
    // where it was opened from, or back would lead elsewhere.
    auto* again = dynamic_cast<GetPasswordPopup*>(LoginPopup());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->getChildByName(GetPasswordPopup::kDialogName), nullptr);
    EXPECT_EQ(again->GetEditText(again->GetEmailFieldTag()), "gone@example.test");
    EXPECT_TRUE(again->IsFromCreate());
}

TEST_F(AccountPopupsTest, AResetOfAnEmptyAddressAsksForOne) {
    OpenCreation();
    TapText(Creation(), "email_create_menu.forgot_password");
    auto* forgot = dynamic_cast<GetPasswordPopup*>(LoginPopup());
    ASSERT_NE(forgot, nullptr);
    TapText(forgot, "forgot_password_menu.submit");
    // Checked straight after the tap without pumping for a reply: an empty address is refused on
    // the spot, and the dialog is not taken away as it is on a real submit.
    EXPECT_TRUE(ShowsError("errors.blank_email"));
    EXPECT_NE(forgot->getChildByName(GetPasswordPopup::kDialogName), nullptr);
}

// --- User name ---

TEST_F(AccountPopupsTest, ARefusedNameOffersTheNameAgainAndSkipCompletesTheLogin) {
    OpenCreation();
    // The address is good and only the name is refused, so the account already exists when the
    // name popup opens. Skipping therefore has to finish the login with that account, which the
    // stored password proves at the end.
    FillCreation("second@example.test", "no spaces allowed!");
    TapPlay();
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.create_user_name"); }));
    auto* named = dynamic_cast<CreateUsernamePopup*>(LoginPopup());
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->GetEditText(named->GetUserNameFieldTag()), "no spaces allowed!");
    DismissError();
    // Both taps reach the popup before the login completes (the popup goes with the login screen),
    // so the second meets a skip already taken.
    const cocos2d::Vec2 skip = WindowPoint(ShownText(named, "create_username_menu.skip"));
    cctest::InjectedInput input(gl());
    input.tap(skip.x, skip.y);
    input.tap(skip.x, skip.y);
    stepFrame();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_TRUE(StoredPasswordLogsIn());
}

// --- Guest ---

TEST_F(AccountPopupsTest, ARefusedGuestLoginBringsTheChoicesBackWithTheDismissal) {
    ScopedEnv lang("LANG", "en_US.UTF-8");
    ReachLoginScreen(ExperimentManager::GetClientID(), 3);
    // Added only once the login screen is reached, so the fault meets the guest login and nothing
    // sent earlier.
    gameserver::Fault fault;
    fault.kind = gameserver::FaultKind::DropReply;
    fault.path = kCheckPath;
    server->GetFaults().Add(fault, 6);
    // The same button opens the creation popup in OpenCreation; here the tap hides the choices and
    // starts a login on the faulted path.
    Tap(Login()->GetEmailButton());
    EXPECT_FALSE(Login()->AreChoicesShown());
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.web_error"); }));
    DismissError();
    // The choices were hidden by the tap, so unless the dismissal brings them back the player is
    // left with nothing to press.
    EXPECT_TRUE(Login()->AreChoicesShown());
}

// --- Back ---

struct BackCase {
    const char* name;
    // A function rather than a node, because the table is built before main, when no scene exists
    // to hold a popup. The casts to Node in the lambdas are needed: a lambda converts only to a
    // function pointer with its exact return type.
    cocos2d::Node* (*make)();
    // True expects the choices after back, false the creation popup; the test checks both, so
    // exactly one of them may be there.
    bool toChoices;
};

const BackCase kBackCases[] = {
    {"ForgotPasswordFromCreation", [] { return static_cast<cocos2d::Node*>(GetPasswordPopup::create(true)); },
     false},
    {"LoginPopupFromChoices",
     [] {
         EmailLoginPopup* popup = EmailLoginPopup::create();
         popup->SetReturnToLogin(true);
         return static_cast<cocos2d::Node*>(popup);
     },
     true},
};

class LoginBackTest : public AccountPopupsTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(LoginBackTest, BackOverAPopupIsHandledAndLeadsToTheCreationPopupOrTheChoices) {
    ReachLoginScreen();
    // False tells the caller that back was not used up here, in contrast to the true expected once
    // a popup is open.
    EXPECT_FALSE(Login()->HandleBack()) << "nothing open";
    // The choices are hidden first, as they are when a popup is opened from them; otherwise
    // finding them shown at the end would not prove that back restored them.
    Login()->hideLoginScene();
    AccountPopups::ShowOnRunningScene(GetParam().make());
    EXPECT_TRUE(Login()->HandleBack());
    PumpFrames(1);
    EXPECT_EQ(Login()->AreChoicesShown(), GetParam().toChoices);
    // For ForgotPasswordFromCreation toChoices is false, so the choices must be hidden and a
    // creation popup open; for LoginPopupFromChoices both are the other way round.
    EXPECT_EQ(Creation() != nullptr, !GetParam().toChoices);
}

INSTANTIATE_TEST_SUITE_P(Popups, LoginBackTest, ::testing::ValuesIn(kBackCases),
                         [](const ::testing::TestParamInfo<BackCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
