/*
 * Joins the social network client to the game's own accounts. A login event starts the client's
 * login, and OnLoginComplete then asks the game server to log in with it. Server replies come to
 * Callback, which passes them on by operation; a login the server answers with ErrorInvalidAccount
 * turns into an account creation with a reply of its own. Both successful routes store the reply
 * in GameSettings before they tell LoginManager that the login is complete.
 */
#include "FacebookAccount.h"

#include <utility>

#include "BlitzquizManager.h"
#include "ExperimentManager.h"
#include "FBLogoutEvent.h"
#include "FacebookImpl.h"
#include "FacebookLoginEvent.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LocalNotificationManager.h"
#include "LoginManager.h"
#include "StreakChallengeManager.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/ui/ErrorPopup.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/ScreenManager.h"

namespace {

// A reply that is no object, a missing member and a member that is no string all give empty text.
// The type check has to come first, as RapidJSON's GetString may only be called on a string.
std::string ReplyText(YondelServerOp* op, const char* member) {
    if (!op->reply.IsObject()) return "";
    auto found = std::as_const(op->reply).FindMember(member);
    return found != std::as_const(op->reply).MemberEnd() && found->value.IsString() ? found->value.GetString()
                                                                                    : "";
}

// user_id wins over mobile_user_id, but a member that is not an unsigned integer is passed over:
// with user_id "7" as text and mobile_user_id 9, the result is 9. 0 means that no id was found.
unsigned long long MobileUserID(YondelServerOp* op) {
    if (!op->reply.IsObject()) return 0;
    for (const char* member : {"user_id", "mobile_user_id"}) {
        auto found = std::as_const(op->reply).FindMember(member);
        if (found != std::as_const(op->reply).MemberEnd() && found->value.IsUint64())
            return found->value.GetUint64();
    }
    return 0;
}

}  // namespace

// Made at first use and never deleted, so the event registrations that point to it stay valid
// until the program ends.
FacebookAccount* FacebookAccount::GetInstance() {
    static FacebookAccount* instance = new FacebookAccount();
    return instance;
}

void FacebookAccount::Init() {
    // A second registration could run each handler twice for one event.
    if (_registered) return;
    _registered = true;
    // The event type is spelt out because callbackfunc is overloaded and its name alone does not
    // tell which one is meant.
    EventManager::GetInstance()->RegisterForEvent<FacebookAccount, FacebookLoginEvent>(
        this, &FacebookAccount::callbackfunc);
    EventManager::GetInstance()->RegisterForEvent<FacebookAccount, FBLogoutEvent>(
        this, &FacebookAccount::callbackfunc);
}

// The argument is not used: the client reports to this object instead.
void FacebookAccount::Login(IRequestCallBack*) {
    FacebookImpl::GetInstance()->StartLogin(this);
}

void FacebookAccount::Logout() {
    if (FacebookImpl::GetInstance()->GetIsLoggedIn()) FacebookImpl::GetInstance()->Logout();
}

bool FacebookAccount::IsLoggedIn() {
    return FacebookImpl::GetInstance()->GetIsLoggedIn();
}

std::string FacebookAccount::GetEmailAddress() {
    return FacebookImpl::GetInstance()->GetEmailAddress();
}

std::string FacebookAccount::GetUserID() {
    return FacebookImpl::GetInstance()->GetUserID();
}

// Without a callback the reply comes to this object's Callback, as in the retry from OnLoginReply.
// The result true means that the request was handed over, not that the account exists.
bool FacebookAccount::Create(const char*, IRequestCallBack* callback) {
    LoginManager::ShowSpinner("server_status.creating_account", false);
    YondelServer::CreateFacebookAccount(callback != nullptr ? callback : this, nullptr);
    return true;
}

void FacebookAccount::OnLoginComplete() {
    FacebookImpl* client = FacebookImpl::GetInstance();
    // A frictionless login already logs into the game server with the stored e-mail account; a login
    // made only to invite friends logs nobody in.
    if (!LoginManager::_IsFrictionLess && !client->IsRequestedForInvite()) {
        LoginManager::ShowSpinner("server_status.login", !GameSettings::IsGuest());
        YondelServer::DoFacebookLogin(this, nullptr);
    }
    // Set before the server has answered; OnLoginReply takes it back when the login fails for
    // good. The fetches below do not wait for that answer either.
    GameSettings::SetFrictionlessFBLogin(true);
    client->FetchFriends();
    client->FetchInvitableFriends();
    client->FetchAppRequests();
}

void FacebookAccount::onFBLoginCancelled() {
    XTracker::GetTracker()->LogCount("flows", "login_screen", "fb_connect", "cancel");
    INavigationController* nav = ScreenManager::sharedManager()->getNavController();
    cocos2d::Node* current = nav != nullptr ? nav->getCurrentNode() : nullptr;
    if (current == nullptr) return;
    // A guest or a logged-in player goes on where he was. Anyone else has no session to return to
    // and gets the login choices again, provided the login scene is the current node.
    if (GameSettings::IsGuest() || GameSettings::GetIsLoggedIn()) {
        current->resume();
        return;
    }
    if (auto* login = dynamic_cast<LoginScene*>(current)) login->showLoginScene();
}

void FacebookAccount::onFBLoginFailed() {
    LoginManager::HideSpinner();
    ErrorPopup::ShowErrorMessage("errors.facebook_login_failed", &AccountPopups::ChoicesBackOnDismissal,
                                 EP_Standard);
}

void FacebookAccount::CountAssociation(YondelServerOp* op, bool wasGuest, unsigned long long guestId) {
    const std::string newId = std::to_string(MobileUserID(op));
    // A guest's old id is handed in by the caller, while for others it is read from the settings
    // here.
    const std::string oldId = std::to_string(wasGuest ? guestId : GameSettings::GetXID());
    XTracker::GetTracker()->LogCount("associate_account", "Postlogin _uid_changed_to", oldId.c_str(),
                                     newId.c_str(), wasGuest ? "guest_to_fb" : "anon_to_fb");
}

// Fields are stored unchecked, so one missing from the reply replaces the old value with empty
// text or 0. Call it only for a successful reply.
void FacebookAccount::SaveAccountDetails(YondelServerOp* op) {
    LoginManager::GetInstance()->SetCurrentEmailAddress("");
    GameSettings::SetCountry(ReplyText(op, "country"));
    // Has to come before SetMobileUserID, which overwrites the guest's id. For guest 41 and a
    // reply with id 97, the change is counted as 41 to 97.
    CountAssociation(op, GameSettings::IsGuest(), GameSettings::GetMobileUserID());
    GameSettings::SetMobileUserID(MobileUserID(op));
    GameSettings::SetSessionID(ReplyText(op, "session_id"));
    GameSettings::SetIsLoggedIn(true);
    GameSettings::SetLoginInType(LOGIN_TYPE_FACEBOOK);
    GameSettings::SetUserName(ReplyText(op, "username"));
    GameSettings::SetEmailLogin(FacebookImpl::GetInstance()->GetEmailAddress());
    GameSettings::SetIsLoggedIntoFacebook(true);
    GameSettings::UpdateFirstLoginTime(YondelServer::GetNow());
}

void FacebookAccount::Callback(YondelServerOp* op, const void*) {
    // Hidden before the reply is handled: OnLoginReply may call Create, which shows a spinner of
    // its own, and hiding afterwards would take that one down.
    LoginManager::HideSpinner();
    if (op->operation == OP_FACEBOOK_LOGIN) OnLoginReply(op);
    if (op->operation == OP_CREATE_FACEBOOK_ACCOUNT) OnCreateReply(op);
}

void FacebookAccount::OnLoginReply(YondelServerOp* op) {
    if (op->result == 1) {
        SaveAccountDetails(op);
        const bool guest = GameSettings::IsGuest();
        LoginManager::GetInstance()->OnLoginComplete(guest);
        ExperimentManager::getInstance()->RPOXExperimentCall(0);
        UserManager::GetInstance()->LookupFacebookUsers(nullptr);
        XTracker::GetTracker()->LogCount("flows", "login_success", "facebook");
        // The rest concerns only a guest who has moved to an account and leaves local data behind.
        if (!guest) return;
        XTracker::GetTracker()->LogCount("flows", "login_success", "facebook", "guest");
        GameSettings::SetFirstInstall(false);
        IncrementalFeatureManager::GetInstance()->Clear();
        // The guest's leaderboards and streak challenge go (his feature records went with the clear above).
        BlitzquizManager::GetInstance()->ClearAllLeaderboardData();
        if (StreakChallengeManager* streak = StreakChallengeManager::GetInstance(false)) streak->Clear();
        return;
    }
    // The login carries on as a creation and ends in OnCreateReply. Returning here leaves the
    // frictionless flags as they are, since nothing has failed yet.
    if (op->result == 3 && op->errorCode == YondelServer::ErrorInvalidAccount) {
        Create("", nullptr);
        return;
    }
    GameSettings::SetFrictionlessFBLogin(false);
    // OnLoginComplete reads this flag too: if it stayed true, the next social login would skip the
    // server login there.
    LoginManager::_IsFrictionLess = false;
    // The social account kept on the device was refused: it leaves the device as at a logout.
    const bool refused = op->result == 3 && op->errorCode != YondelServer::ErrorServer &&
                         op->errorCode != YondelServer::ErrorLock;
    // A server or lock error says nothing against the account itself, so the account stays on the
    // device and only the message below is shown. The same holds when the settings record no
    // social login.
    if (refused && GameSettings::GetIsLoggedIntoFacebook()) {
        LoginManager::LeaveRefusedAccount("errors.facebook_login_failed",
                                          &AccountPopups::ChoicesBackOnDismissal);
        return;
    }
    ErrorPopup::ShowErrorMessage("errors.facebook_login_failed", &AccountPopups::ChoicesBackOnDismissal,
                                 EP_Standard);
}

void FacebookAccount::OnCreateReply(YondelServerOp* op) {
    // A failed creation leaves the stored settings untouched, so the player can choose again from
    // the popup.
    if (op->result != 1) {
        XTracker::GetTracker()->LogCount("flows", "login_screen", "fb_connect", "error");
        ErrorPopup::ShowErrorMessage("errors.create_fb_account", &AccountPopups::ChoicesBackOnDismissal,
                                     EP_Standard);
        return;
    }
    const bool guest = GameSettings::IsGuest();
    SaveAccountDetails(op);
    op->ShowRewards();
    GameSettings::SetShowFacebookReward(true);
    GameSettings::SetFirstInstall(true);
    CountAssociation(op, guest, GameSettings::GetMobileUserID());
    GameSettings::SetIsLoggedIntoFacebook(true);
    LoginManager::GetInstance()->LogAssociateMappingForUser();
    // Scheduled only on this route, because an ordinary login brings back an existing player.
    LocalNotificationManager::ScheduleNewUserNotification();
    XTracker::GetTracker()->LogCount("flows", "login_screen", "fb_connect", "create");
    LoginManager::GetInstance()->OnLoginComplete(false);
    GameSettings::SetIsAccountCreate(true);
    ExperimentManager::getInstance()->RPOXExperimentCall(0);
    UserManager::GetInstance()->LookupFacebookUsers(nullptr);
}

void FacebookAccount::callbackfunc(FacebookLoginEvent* event) {
    if (event == nullptr) return;
    Login(nullptr);
}

// Logout does nothing when the client is already logged out, but the two settings are cleared in
// either case, so they cannot go on recording a login that has ended.
void FacebookAccount::callbackfunc(FBLogoutEvent* event) {
    if (event == nullptr) return;
    Logout();
    GameSettings::SetIsLoggedIntoFacebook(false);
    GameSettings::SetFrictionlessFBLogin(false);
}
