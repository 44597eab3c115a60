/*
 * Runs the email side of logging in: it turns account events into server requests and the replies
 * into stored settings, popups or the next request. Init subscribes the single instance to the
 * events; each handler fills the shared fields and sends a request, and Callback passes the answer
 * to the handler for its operation. A create event normally goes through an address check, which
 * leads to a login popup or a creation, and a creation with a chosen name sends a further name
 * request before the login completes. Unanswered creations and logins of the stored account are
 * sent again by two separate retry schedules, while an in-flight flag keeps create and login taps
 * from overlapping.
 */
#include "EmailAccount.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>

#include "AccountOps.h"
#include "CreateUsernameEvent.h"
#include "EmailCreateEvent.h"
#include "EmailLoginEvent.h"
#include "EmailLogoutEvent.h"
#include "ExperimentManager.h"
#include "ForgotPasswordEvent.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "LoginManager.h"
#include "ReloginEvent.h"
#include "XTracker.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/CreateUsernamePopup.h"
#include "game/view/login/EmailLoginPopup.h"
#include "game/view/login/GetPasswordPopup.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/ScreenManager.h"

namespace {

const char* AccountKind() {
    return GameSettings::IsGuest() ? "guest" : "email";
}

// Gives an empty string when the reply is no object, the member is missing or its value is not a
// string, so callers can store the result without checks of their own.
std::string ReplyText(YondelServerOp* op, const char* member) {
    if (!op->reply.IsObject()) return "";
    auto found = std::as_const(op->reply).FindMember(member);
    return found != std::as_const(op->reply).MemberEnd() && found->value.IsString() ? found->value.GetString()
                                                                                    : "";
}

// The flag tells a member that holds 0 from one that is missing. Negative, fractional and quoted
// numbers count as not found. The reply must already be known to be an object, since a member
// lookup on anything else is invalid.
unsigned long long ReplyNumber(const rapidjson::Value& reply, const char* member, bool& found) {
    auto it = reply.FindMember(member);
    found = it != reply.MemberEnd() && it->value.IsUint64();
    return found ? it->value.GetUint64() : 0;
}

// The reply's "user_id", else its "mobile_user_id", else 0.
unsigned long long MobileUserID(YondelServerOp* op) {
    if (!op->reply.IsObject()) return 0;
    bool found = false;
    const unsigned long long id = ReplyNumber(op->reply, "user_id", found);
    // A number that is present wins even when it is 0: user_id 0 with mobile_user_id 7 gives 0,
    // while user_id "12" as text is not a number and gives 7.
    if (found) return id;
    return ReplyNumber(op->reply, "mobile_user_id", found);
}

// One mailbox, however its letters were typed: the server tells addresses apart without case.
bool SameAddress(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal walks the second string for the length of
    // the first. The casts matter too: tolower is undefined for a negative char, which a non-ASCII
    // byte can be. Nothing is trimmed, so a trailing space makes two addresses differ.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

void ShowError(const char* key) {
    // A guest's login has no popup of its own: the choices come back with the dismissal.
    if (GameSettings::IsGuest()) {
        ErrorPopup::ShowErrorMessage(key, &AccountPopups::ChoicesBackOnDismissal, EP_Standard);
        return;
    }
    ErrorPopup::ShowErrorMessage(key, nullptr, EP_Standard);
}

}  // namespace

EmailAccount* EmailAccount::GetInstance() {
    // Created on first use and never deleted, so the event registrations and pending callbacks
    // that hold this pointer stay valid until the program ends.
    static EmailAccount* instance = new EmailAccount();
    return instance;
}

void EmailAccount::Init() {
    // Reset leaves this flag alone, so calling Init again after a Reset does not register the
    // handlers a second time.
    if (_registered) return;
    _registered = true;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent<EmailAccount, EmailCreateEvent>(this, &EmailAccount::callbackfunc);
    events->RegisterForEvent<EmailAccount, EmailLoginEvent>(this, &EmailAccount::callbackfunc);
    events->RegisterForEvent<EmailAccount, CreateUsernameEvent>(this, &EmailAccount::callbackfunc);
    events->RegisterForEvent<EmailAccount, EmailLogoutEvent>(this, &EmailAccount::callbackfunc);
    events->RegisterForEvent<EmailAccount, ForgotPasswordEvent>(this, &EmailAccount::callbackfunc);
    events->RegisterForEvent<EmailAccount, ReloginEvent>(this, &EmailAccount::callbackfunc);
}

void EmailAccount::Reset() {
    _retry.Reset();
    _createRetry.Reset();
    _createEmail.clear();
    _createRequestId.clear();
    _inFlight = false;
    _email.clear();
    _password.clear();
    _pendingUserName.clear();
    _existingAccount = false;
}

void EmailAccount::Login(IRequestCallBack* callback) {
    // The flag marks only requests answered to this object, because only its own Callback clears
    // it. With a foreign callback it would stay set and block later create and login taps.
    _inFlight = callback == nullptr;
    LoginManager::ShowSpinner("server_status.login", true);
    YondelServer::DoEmailLogin(_email.c_str(), _password.c_str(), callback != nullptr ? callback : this,
                               nullptr);
}

void EmailAccount::CheckEmail(const char* email, IRequestCallBack* callback) {
    _inFlight = callback == nullptr;
    LoginManager::ShowSpinner("server_status.checking_email", false);
    YondelServer::DoEmailCheck(email, callback != nullptr ? callback : this, nullptr);
}

bool EmailAccount::Create(const char* email, IRequestCallBack* callback) {
    if (email == nullptr) return false;
    // A creation whose reply was lost is sent again under its first request id, so that the server
    // answers with the account it made (and its password) instead of refusing the address.
    if (_createEmail != email) {
        // A different address starts a new creation with its own request id and a fresh retry
        // schedule. The comparison is exact, so retyping "Ann" as "ann" also counts as new,
        // although the login code treats the two as one mailbox.
        _createEmail = email;
        _createRequestId = YondelServer::NewRequestId();
        _createRetry.Reset();
    }
    _inFlight = callback == nullptr;
    LoginManager::ShowSpinner("server_status.creating_account", false);
    return YondelServer::CreateEmailAccount(email, callback != nullptr ? callback : this, nullptr,
                                            _createRequestId) != 0;
}

// Tells a creation whose outcome is unknown from one the server decided. An error reply, result 3,
// counts as unanswered only with the server or lock code; other codes are real refusals and are
// not sent again.
bool EmailAccount::IsCreationUnanswered(YondelServerOp* op) {
    if (op->result == 4 || op->result == 5) return true;
    return op->result == 3 &&
           (op->errorCode == YondelServer::ErrorServer || op->errorCode == YondelServer::ErrorLock);
}

void EmailAccount::OnCreateReply(YondelServerOp* op) {
    if (op->result == 1) {
        // The finished creation is forgotten before anything else happens. If its id stayed, a
        // later create event for this address would skip the check and repeat the old request.
        _createEmail.clear();
        _createRequestId.clear();
        _createRetry.Reset();
        // The account kind is read here, before OnCreated saves the new details, so the tracker
        // gets the state the player was in when the reply arrived.
        OnCreated(op, AccountKind());
        return;
    }
    if (IsCreationUnanswered(op)) {
        // The address is copied because the retry runs after this call has returned and must not
        // depend on the operation's memory.
        const std::string email = op->GetEmailAddress();
        LoginManager::ShowSpinner("server_status.creating_account", false);
        if (_createRetry.Schedule([this, email] { Create(email.c_str(), nullptr); })) {
            // Callback has just cleared the flag. Setting it again makes taps during the wait do
            // nothing, so no second creation starts beside the scheduled one.
            _inFlight = true;
            return;
        }
        // The schedule has no tries left. The address and request id are kept on purpose: when the
        // player taps again for the same address, the creation continues under its first id with a
        // restarted schedule.
        LoginManager::HideSpinner();
        _createRetry.Reset();
        ShowError("errors.web_error");
        return;
    }
    ShowError(op->result == 2 ? "errors.web_error" : "errors.create_email_account.validation");
}

void EmailAccount::Logout() {
    GameSettings::ClearSessionData();
}

void EmailAccount::ShowEmailLoginPopup(void*) {
    AccountPopups::ShowOnRunningScene(EmailLoginPopup::create());
}

void EmailAccount::ReopenEmailLoginPopup() {
    EmailLoginPopup* popup = EmailLoginPopup::create();
    if (popup == nullptr) return;
    // The popup on screen is read before the new one replaces it, so the choice to return to the
    // login scene carries over.
    if (auto* shown = dynamic_cast<EmailLoginPopup*>(AccountPopups::OnRunningScene()))
        popup->SetReturnToLogin(shown->GetReturnToLogin());
    AccountPopups::ShowOnRunningScene(popup);
}

// Uses the address the forgot-password event left in _email. The new dialog counts as opened from
// account creation only if the one on screen was a password dialog that did.
void EmailAccount::ReopenGetPasswordPopup() {
    auto* shown = dynamic_cast<GetPasswordPopup*>(AccountPopups::OnRunningScene());
    LoginManager::GetInstance()->SetCurrentEmailAddress(_email.c_str());
    AccountPopups::ShowOnRunningScene(GetPasswordPopup::create(shown != nullptr && shown->IsFromCreate()));
}

void EmailAccount::SaveAccountDetails(YondelServerOp* op) {
    const unsigned long long userId = MobileUserID(op);
    // Another account logging in on this device: the one kept here leaves first, as at a logout, so
    // that nothing of it reaches the newcomer.
    const unsigned long long kept = GameSettings::GetMobileUserID();
    // With no account kept (id 0), or when the same id logs in again, nothing is logged out. The
    // logout has to come before the setters below, or it could wipe what they store for the new
    // account.
    if (kept != 0 && kept != userId) LoginManager::LogOutAccount();
    LoginManager::GetInstance()->SetCurrentEmailAddress("");
    GameSettings::SetCountry(ReplyText(op, "country"));
    // Read before the new id is stored, so that the log entry can pair the previous id with the
    // new one.
    const std::string oldId = std::to_string(GameSettings::GetXID());
    const std::string newId = std::to_string(userId);
    XTracker::GetTracker()->LogCount("associate_account", "Postlogin _uid_changed_to", oldId.c_str(),
                                     newId.c_str(),
                                     GameSettings::IsGuest() ? "anon_to_guest" : "anon_to_email");
    GameSettings::SetMobileUserID(userId);
    GameSettings::SetSessionID(ReplyText(op, "session_id"));
    GameSettings::SetUserName(ReplyText(op, "username"));
    // Address and password come from the operation, not from this object's fields: OnLoginReply
    // has already cleared _password by now. A later retry of the stored login reads them back from
    // these settings.
    GameSettings::SetEmailLogin(op->GetEmailAddress());
    GameSettings::SetEmailLoginPassword(op->GetPassword());
    GameSettings::SetIsLoggedIn(true);
    GameSettings::UpdateFirstLoginTime(YondelServer::GetNow());
    GameSettings::SetLoginInType(GameSettings::GetFrictionlessFBLogin() ? LOGIN_TYPE_FACEBOOK
                                                                        : LOGIN_TYPE_EMAIL);
}

void EmailAccount::Callback(YondelServerOp* op, const void*) {
    // The spinner and flag are cleared before the reply is handled, because a handler may start
    // the next request or a retry that sets them again. Done afterwards, this would hide the new
    // spinner and let a second tap through.
    LoginManager::HideSpinner();
    _inFlight = false;
    switch (op->operation) {
        case OP_CREATE_EMAIL_ACCOUNT:
            OnCreateReply(op);
            break;
        case OP_EMAIL_LOGIN:
            OnLoginReply(op);
            break;
        case OP_EMAIL_CHECK:
            OnCheckReply(op);
            break;
        case OP_UPDATE_ACCOUNT:
            OnUserNameReply(op);
            break;
        case OP_FORGOT_PASSWORD:
            OnForgotPasswordReply(op);
            break;
        default:
            break;
    }
}

void EmailAccount::OnCreated(YondelServerOp* op, const char* kind) {
    SaveAccountDetails(op);
    GameSettings::SetFirstInstall(true);
    LoginManager::GetInstance()->LogAssociateMappingForUser();
    LocalNotificationManager::ScheduleNewUserNotification();
    // With a chosen name waiting, the login is not completed here; OnUserNameReply does that once
    // the server accepts the name. Without one it completes at once.
    if (!_pendingUserName.empty()) {
        XTracker::GetTracker()->LogCount("flows", "login_email_created", kind, "auto", "ok");
        YondelServer::SetUserName(_pendingUserName.c_str(), this, nullptr);
        LoginManager::ShowSpinner("server_status.setting_username", false);
    } else {
        XTracker::GetTracker()->LogCount("flows", "login_success", kind, "auto", "ok");
        LoginManager::GetInstance()->OnLoginComplete(false);
    }
    op->ShowRewards();
    GameSettings::SetIsAccountCreate(true);
    ExperimentManager::getInstance()->RPOXExperimentCall(0);
}

void EmailAccount::OnLoginReply(YondelServerOp* op) {
    // The password has done its work; a stored account's is read again from the settings if needed.
    _password.clear();
    if (op->result == 1) {
        _retry.Reset();
        SaveAccountDetails(op);
        LoginManager::GetInstance()->OnLoginComplete(false);
        ExperimentManager::getInstance()->RPOXExperimentCall(0);
        return;
    }
    const bool stored = IsStoredAccount(op->GetEmailAddress());
    // A server that could not answer has refused nothing: a stored account's login waits for it.
    const bool serverTrouble = op->result == 3 && (op->errorCode == YondelServer::ErrorServer ||
                                                   op->errorCode == YondelServer::ErrorLock);
    if (stored && (op->result == 5 || serverTrouble)) {
        RetryStoredLogin();
        return;
    }
    // The branch above has already taken the server and lock errors, so a stored account that gets
    // here was really refused and is left instead of being retried.
    if (op->result == 3 && stored) {
        LeaveRefusedAccount(op->GetEmailAddress());
        return;
    }
    if (op->result == 3) {
        ReopenEmailLoginPopup();
        ShowError("errors.login_failed.invalid_password");
        return;
    }
    // No reply means the server could not be reached: a typed login tells the player and leaves the
    // popup up.
    ShowError(op->result == 2 || op->result == 5 ? "errors.web_error" : "errors.login_failed");
}

bool EmailAccount::IsStoredAccount(const std::string& email) {
    const std::string stored = GameSettings::GetEmailLogin();
    // An empty stored address matches nothing, not even an empty argument, so without a stored
    // account every login is handled as a typed one.
    return !stored.empty() && SameAddress(email, stored);
}

// The player sees why, and gets the login popup with the address to type the new password.
void EmailAccount::LeaveRefusedAccount(const std::string& email) {
    LoginManager::LeaveRefusedAccount("errors.login_failed.invalid_password", [email](void* unused) {
        // This runs after the error message, when things may have moved on: if the player is
        // logged in or another popup is up, it does nothing.
        if (GameSettings::GetIsLoggedIn() || AccountPopups::OnRunningScene() != nullptr) return;
        INavigationController* nav = ScreenManager::sharedManager()->getNavController();
        auto* login = nav != nullptr ? dynamic_cast<LoginScene*>(nav->getCurrentNode()) : nullptr;
        if (login == nullptr) {
            AccountPopups::ChoicesBackOnDismissal(unused);
            return;
        }
        LoginManager::GetInstance()->SetCurrentEmailAddress(email.c_str());
        EmailLoginPopup* popup = EmailLoginPopup::create();
        // Checked before the login scene is hidden, so a popup that could not be created does not
        // leave the player with an empty screen.
        if (popup == nullptr) return;
        popup->SetReturnToLogin(true);
        login->hideLoginScene();
        AccountPopups::ShowOnRunningScene(popup);
    });
}

void EmailAccount::RetryStoredLogin() {
    LoginManager::ShowSpinner("server_status.login", true);
    _retry.ScheduleKeepingLastDelay([this] {
        // The login details are read when the retry fires, not when it is scheduled. If the stored
        // address has been cleared meanwhile, the retry ends without sending anything.
        _email = GameSettings::GetEmailLogin();
        _password = GameSettings::GetEmailLoginPassword();
        if (_email.empty()) return;
        Login(nullptr);
    });
}

void EmailAccount::OnCheckReply(YondelServerOp* op) {
    if (op->result == 1) {
        SaveAccountDetails(op);
        XTracker::GetTracker()->LogCount("flows", "login_success", AccountKind(), "auto", "ok");
        return;
    }
    // A wrong-password answer to the check means the address already has an account, so the player
    // is asked to log in to it. The flag set here also keeps OnUserNameReply quiet if a name
    // change fails.
    if (op->result == 3 && op->errorCode == YondelServer::ErrorInvalidPassword) {
        _existingAccount = true;
        LoginManager::GetInstance()->SetCurrentEmailAddress(op->GetEmailAddress());
        ReopenEmailLoginPopup();
        return;
    }
    if (op->result == 3 && op->errorCode == YondelServer::ErrorInvalidAccount) {
        // An unknown address is free, so the creation follows directly from the check. The name
        // kept from the create event is applied when that creation succeeds.
        Create(op->GetEmailAddress(), nullptr);
        _existingAccount = false;
        return;
    }
    if (op->result == 3) {
        ShowError("errors.create_login_failed");
        return;
    }
    ShowError(op->result == 2 || op->result == 5 ? "errors.web_error" : "errors.auto_login_failed");
}

void EmailAccount::OnUserNameReply(YondelServerOp* op) {
    if (op->result == 1) {
        auto* update = static_cast<UpdateAccountOp*>(op);
        // Only fields the update carried are stored; an empty one was not part of the request and
        // must not overwrite the saved value.
        if (!update->GetUserName().empty()) GameSettings::SetUserName(update->GetUserName());
        if (*op->GetEmailAddress() != '\0') GameSettings::SetEmailLogin(op->GetEmailAddress());
        if (*op->GetPassword() != '\0') GameSettings::SetEmailLoginPassword(op->GetPassword());
        XTracker::GetTracker()->LogCount("flows", "login_account_updated", AccountKind(), "auto", "ok");
        LoginManager::GetInstance()->OnLoginComplete(false);
        return;
    }
    if (_existingAccount) return;
    ShowError("errors.create_user_name");
    AccountPopups::ShowOnRunningScene(CreateUsernamePopup::create(_pendingUserName));
}

void EmailAccount::OnForgotPasswordReply(YondelServerOp* op) {
    LoginManager::HideSpinner();
    auto reopen = [this](void* unused) { ShowEmailLoginPopup(unused); };
    if (op->result == 1) {
        ErrorPopup::ShowErrorMessage("forgot_password_menu.password_sent", reopen, EP_Standard);
        XTracker::GetTracker()->LogCount("flows", "login_password_reset", "attempt");
        return;
    }
    if (op->result != 3) {
        // The request never got an answer: the player gets the dialog back to try again.
        ShowError("errors.web_error");
        ReopenGetPasswordPopup();
        return;
    }
    ErrorPopup::ShowServerErrorMessage(op->errorCode == YondelServer::ErrorMissingEmail
                                           ? "errors.forgot_password.missing_email"
                                           : "errors.forgot_password.invalid_email",
                                       reopen);
}

// A second tap before the first one's answer starts nothing: one request per tap at most.
void EmailAccount::callbackfunc(EmailCreateEvent* event) {
    if (event == nullptr || _inFlight) return;
    _pendingUserName = event->userName;
    // An earlier creation for this address is still unanswered, and the server may have made the
    // account. A check could then find it and ask for a password the player never received, so the
    // creation is repeated under its id instead.
    if (!_createRequestId.empty() && event->email == _createEmail) {
        Create(event->email.c_str(), nullptr);
        return;
    }
    CheckEmail(event->email.c_str(), nullptr);
}

void EmailAccount::callbackfunc(EmailLoginEvent* event) {
    if (event == nullptr || _inFlight) return;
    // A typed login replaces a waiting retry of the stored one. Left running, that retry would
    // overwrite the address and password set below.
    _retry.Reset();
    _email = event->email;
    _password = event->password;
    Login(nullptr);
}

void EmailAccount::callbackfunc(CreateUsernameEvent* event) {
    if (event == nullptr) return;
    _pendingUserName = event->userName;
    YondelServer::SetUserName(_pendingUserName.c_str(), this, nullptr);
}

void EmailAccount::callbackfunc(ForgotPasswordEvent* event) {
    if (event == nullptr) return;
    // Kept beyond the request, because ReopenGetPasswordPopup puts it back into the dialog when no
    // answer comes.
    _email = event->email;
    YondelServer::ForgotPasswordRequest(_email.c_str(), this, nullptr);
}

void EmailAccount::callbackfunc(EmailLogoutEvent* event) {
    if (event == nullptr) return;
    Logout();
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    GameSettings::SetIsLoggedIntoFacebook(false);
    // SaveAccountDetails reads this flag to choose the login type, so clearing it makes the next
    // email login count as an email one.
    GameSettings::SetFrictionlessFBLogin(false);
}

// The same account logs in again: moves and list entries whose stores the ended session cut off stay,
// and the new session resumes them.
void EmailAccount::callbackfunc(ReloginEvent* event) {
    if (event == nullptr) return;
    GameDataManager::GetInstance()->ClearKeepingStores();
    GameListManager::GetInstance()->ClearKeepingStores();
}
