#pragma once

#include <string>
#include <vector>

// What the social plug-in reports back. It has one listener, which gets every result on the main
// thread.
class SocialPluginListener {
public:
    // One friend that can be invited, as the plug-in reads it from an "invitable_friends" reply.
    struct InvitableRecord {
        std::string token;
        std::string name;
        std::string firstName;
        std::string lastName;
        std::string picture;
    };

    virtual ~SocialPluginListener() = default;
    virtual void onLogin(bool isLogin, const std::string& message) = 0;
    virtual void onSharedSuccess(const std::string& message) = 0;
    virtual void onSharedFailed(const std::string& message) = 0;
    virtual void onSharedCancel() = 0;
    virtual void onAPI(const std::string& tag, const std::string& jsonData) = 0;
    virtual void onPermission(bool isLogin, const std::string& message) = 0;
    virtual void onFetchFriends(bool ok, const std::string& message) = 0;
    virtual void onRequestInvitableFriends(const std::vector<InvitableRecord>& records) = 0;
    virtual void onInviteFriendsWithInviteIdsResult(bool result, const std::string& message) = 0;
    virtual void onInviteFriendsResult(bool result, const std::string& message) = 0;
};
