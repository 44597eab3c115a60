/*
 * Drives the state behind the social friends screen. start pushes the screen and sets off a chain
 * of login, read permission and friend fetch, where a non-empty result text or a missing
 * permission ends the chain quietly. Answers from the network client come back through callbacks
 * tagged with the visit they belong to. The finished list arrives as an event, and
 * _waitingForFriends records whether this object is subscribed to it and so whether a spinner is
 * owed a hide.
 */
#include "FBInviteScreenController.h"

#include "EventManager.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookImpl.h"
#include "Spinner.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

FBInviteScreenController::FBInviteScreenController() = default;

FBInviteScreenController::~FBInviteScreenController() {
    StopWaiting();
}

void FBInviteScreenController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    // Raised before LoginToFacebook copies it into its callback. The first start makes it 1 and
    // end makes it 2, so an answer still carrying 1 is dropped.
    ++_visit;
    LoginToFacebook();
    ScreenManager::sharedManager()->pushScreen(ScreenID::FB_INVITE, animate);
}

void FBInviteScreenController::end() {
    // The flag has to be read before StopWaiting clears it, or the spinner would outlive the
    // state.
    if (_waitingForFriends) Spinner::GetInstance()->HideSpinner();
    StopWaiting();
    ++_visit;
    m_active = false;
    AbstractGameboardController::end();
}

// Does nothing when no subscription is open, so the destructor can call it again after end. Hiding
// the spinner is left to the callers.
void FBInviteScreenController::StopWaiting() {
    if (!_waitingForFriends) return;
    _waitingForFriends = false;
    EventManager::GetInstance()->UnRegisterForEvent(
        this, &FBInviteScreenController::OnFacebookFriendListAvailableEvent);
}

void FBInviteScreenController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
}

void FBInviteScreenController::LoginToFacebook() {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (social->GetIsLoggedIn()) return OnLoggedInToFacebookCallback("");
    const unsigned visit = _visit;
    social->InviteForEmailUsers([this, visit](const std::string& result) {
        if (visit == _visit) OnLoggedInToFacebookCallback(result);
    });
}

void FBInviteScreenController::OnLoggedInToFacebookCallback(const std::string& result) {
    if (!result.empty()) return;
    if (!FacebookImpl::GetInstance()->HasReadPermission()) return RequestFacebookFriendsPermission();
    OnFacebookFriendsPermissionCallback("");
}

void FBInviteScreenController::RequestFacebookFriendsPermission() {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!social->GetIsLoggedIn()) return;
    if (social->HasReadPermission()) return OnFacebookFriendsPermissionCallback("");
    const unsigned visit = _visit;
    social->RequestReadPermission([this, visit](const std::string& result) {
        if (visit == _visit) OnFacebookFriendsPermissionCallback(result);
    });
}

void FBInviteScreenController::OnFacebookFriendsPermissionCallback(const std::string& result) {
    FacebookImpl* social = FacebookImpl::GetInstance();
    // A list that is already loaded needs neither a request nor a spinner.
    if (!result.empty() || !social->HasReadPermission() || !social->GetFriendList().empty()) return;
    FetchFacebookFriends();
}

void FBInviteScreenController::FetchFacebookFriends() {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!social->GetIsLoggedIn() || !social->HasReadPermission()) return;
    if (!social->GetFriendList().empty()) {
        Spinner::GetInstance()->HideSpinner();
        return;
    }
    // A repeated fetch must not subscribe twice, because StopWaiting takes back one subscription.
    if (!_waitingForFriends) {
        _waitingForFriends = true;
        EventManager::GetInstance()->RegisterForEvent(
            this, &FBInviteScreenController::OnFacebookFriendListAvailableEvent);
    }
    social->FetchFriends();
    Spinner::GetInstance()->ShowSpinner(kLoadingText, false);
}

void FBInviteScreenController::OnFacebookFriendListAvailableEvent(FacebookFriendListAvailableEvent*) {
    StopWaiting();
    Spinner::GetInstance()->HideSpinner();
}
