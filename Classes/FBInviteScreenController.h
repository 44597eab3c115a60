#pragma once

#include <string>

#include "game/model/gameboard/controller/AbstractGameboardController.h"

class FacebookFriendListAvailableEvent;
class FacebookFriendListIdsMappedEvent;

// The social friends state: makes sure the social network is logged in with the friends permission,
// has the friend list fetched, and shows the social friends screen. The spinner it shows while the list
// comes goes when the list has come, or when the state ends; answers that come later change nothing.
class FBInviteScreenController : public AbstractGameboardController {
public:
    static constexpr const char* kLoadingText = "Loading";

    FBInviteScreenController();
    ~FBInviteScreenController() override;

    void start(bool animate) override;
    void end() override;
    void onBackButton(cocos2d::Ref* sender) override;

    void LoginToFacebook();
    void OnLoggedInToFacebookCallback(const std::string& result);
    void RequestFacebookFriendsPermission();
    void OnFacebookFriendsPermissionCallback(const std::string& result);
    void FetchFacebookFriends();
    void OnFacebookFriendListAvailableEvent(FacebookFriendListAvailableEvent* event);

private:
    void StopWaiting();

    // Counts the visits to the state: an answer to an earlier visit is ignored.
    unsigned _visit = 0;
    bool _waitingForFriends = false;
};
