#pragma once

#include <string>
#include <vector>

class FacebookAccount;

// The social-network client. This build has no social network: the client installed at start-up
// answers every login with a failure and holds no identity. Tests install a client of their own.
class FacebookImpl {
public:
    struct UserInfo {
        // The friend's social id in decimal.
        std::string id;
        std::string name;
    };

    virtual ~FacebookImpl() = default;

    // The installed client; the failing one until another is installed.
    static FacebookImpl* GetInstance();
    // Installs a client (the caller keeps it); null puts the failing one back.
    static void SetInstance(FacebookImpl* client);
    // Plugs the client's identity into the server calls that send it.
    static void PlugIntoServerCalls();

    // The network's own login; reports to the account through OnLoginComplete, onFBLoginCancelled or
    // onFBLoginFailed.
    virtual void StartLogin(FacebookAccount* account);
    virtual bool GetIsLoggedIn() { return false; }
    virtual void Logout() {}
    virtual void FetchFriends() {}
    virtual void FetchInvitableFriends() {}
    virtual void FetchAppRequests() {}
    virtual const std::vector<UserInfo*>& GetFriendList();
    // 1 when the current login was asked for only to invite friends.
    virtual int IsRequestedForInvite() { return 0; }
    virtual std::string GetUserID() { return ""; }
    virtual std::string GetEmailAddress() { return ""; }
    virtual std::string GetAccessToken() { return ""; }
};
