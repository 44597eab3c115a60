#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "SocialPlugin.h"
#include "SocialPluginListener.h"

class FacebookAccount;

// The game's one client of the social network, over the social plug-in whose listener it is: logs
// the player in, reads the own profile, pages through the friends who play, reads invitable friends
// a page at a time and the app requests addressed to the player, and sends shares, invitations and
// requests. Its state lives in memory until logout; results are announced on the event bus. Main
// thread only.
class FacebookImpl : public SocialPluginListener {
public:
    struct UserInfo {
        std::string id;
        std::string name;
        std::string email;
        std::string firstName;
        std::string lastName;
        std::string picture;
        bool isFriend = false;
    };
    struct AppRequest {
        std::string requestId;
        std::string fromName;
        std::string fromId;
        // The inviter's game user id from the message's last "?label="; 0 when none or out of range.
        int64_t label = 0;
        std::string createdTime;
    };
    using Callback = std::function<void(const std::string&)>;

    static FacebookImpl* GetInstance();

    bool GetIsLoggedIn();
    void StartLogin(FacebookAccount* account);
    void GetMyInfo();
    // Logs out and forgets every list; pending callbacks are answered with "error".
    void Logout();
    std::string GetEmailAddress() const { return me.email; }
    std::string GetUserID() const { return me.id; }
    std::string GetFirstName() const { return me.firstName; }
    std::string GetLastName() const { return me.lastName; }
    std::string GetAccessToken();

    void FetchFriends();
    void FetchMoreFriends(const std::string& after);
    void FetchInvitableFriends();
    const std::vector<UserInfo*>& GetFriendList() const { return friends; }
    const std::map<std::string, UserInfo*>& GetInvitableFriendList() const { return invitableFriends; }
    const std::map<std::string, AppRequest>& GetAppRequests() const { return appRequests; }

    void FetchAppRequests();
    // Deletes each held request on the network once.
    void DeleteAppRequests();

    void RequestReadPermission(const Callback& callback);
    void RequestPublishPermission(const Callback& callback);
    bool HasPermission(const std::string& name);
    bool HasSharePermission() { return HasPermission("publish_actions"); }
    bool HasReadPermission() { return HasPermission("user_friends"); }

    void SharePhoto(const std::string& title, const std::string& imagePath, const Callback& callback);
    void DialogLink(const std::string& link, const std::string& title, const std::string& text,
                    const std::string& image, const Callback& callback);
    void InviteFriends();
    void SendToInvitableFriends(const std::vector<std::string>& tokens, const std::string& title,
                                const std::string& message);
    bool SendA2uNotification(uint64_t socialId, bool toFriend);
    void StorePossibleFBIds(const std::vector<UserInfo>& users);
    void RemoveFBId(uint64_t socialId);
    void InviteForEmailUsers(const Callback& callback);
    bool IsRequestedForInvite() const { return requestedForInvite; }

    // Back to the state of a fresh process (tests).
    void Reset();

    void onLogin(bool isLogin, const std::string& message) override;
    void onSharedSuccess(const std::string& message) override;
    void onSharedFailed(const std::string& message) override;
    void onSharedCancel() override;
    void onAPI(const std::string& tag, const std::string& jsonData) override;
    void onPermission(bool isLogin, const std::string& message) override;
    void onFetchFriends(bool, const std::string&) override {}
    void onRequestInvitableFriends(const std::vector<InvitableRecord>& records) override;
    void onInviteFriendsWithInviteIdsResult(bool result, const std::string& message) override;
    void onInviteFriendsResult(bool, const std::string&) override {}

private:
    FacebookImpl();

    void OnMe(const std::string& jsonData);
    void onMyFriendList(const std::string& jsonData);
    void OnInvitableFriends(const std::string& jsonData);
    void onAppRequests(const std::string& jsonData);
    void OnPermissionList(const std::string& jsonData);
    void ClearLists();
    static void Answer(Callback& callback, const std::string& result);

    FacebookAccount* account = nullptr;
    UserInfo me;
    std::vector<UserInfo*> friends;
    std::map<std::string, UserInfo*> invitableFriends;
    std::map<std::string, AppRequest> appRequests;
    std::string invitableCursor;
    std::vector<uint64_t> possibleIds;
    Callback shareCallback;
    Callback permissionCallback;
    Callback loginCallback;
    bool requestedForInvite = false;
    // The friend page asked for last ("" for the first) and the cursors followed since the first.
    std::string friendsPageAfter;
    std::set<std::string> friendCursorsFollowed;
    // Request ids already deleted on the network.
    std::set<std::string> deletedRequests;
};
