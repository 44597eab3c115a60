#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gameserver {

// The loopback social network's people and what its clients did: test users with their friends, the
// access tokens it issued, granted permissions, app requests, posted photos and feed stories. Shared
// by the graph calls and the game server's social logins; safe to use from any call.
class SocialGraph {
public:
    struct User {
        std::string id;
        // The name a test login asks for ("player2").
        std::string login;
        std::string name;
        std::string firstName;
        std::string lastName;
        std::string email;
        std::vector<std::string> friends;
        std::set<std::string> declined;
    };
    struct AppRequest {
        std::string id;
        std::string appId;
        std::string fromId;
        std::string toId;
        std::string message;
        std::string createdTime;
    };

    // Users from a JSON document {"users":[{"id","login","name","first_name","last_name","email",
    // "friends":[ids],"declined":[permissions]}]}; members of another kind are skipped. False, with
    // the reason, when the text is not such a document.
    bool Load(const std::string& json, std::string& error);
    // Test set-up: a user added in code.
    void AddUser(User user);

    // A new token for the test user of that login name; nullopt for an unknown name.
    std::optional<std::string> IssueToken(const std::string& login,
                                          const std::vector<std::string>& permissions);
    // The user a token was issued to.
    std::optional<User> UserOfToken(const std::string& token) const;
    std::optional<User> UserById(const std::string& id) const;
    // The request ledger's key of the token's user: negative, apart from every game user id; 0 for
    // no user.
    long long LedgerUser(const std::string& token) const;

    // The permissions granted to the user, and the declined ones.
    std::vector<std::pair<std::string, bool>> Permissions(const std::string& userId) const;
    // Grants each asked permission the user has not declined; the granted list afterwards.
    std::vector<std::string> Grant(const std::string& userId, const std::vector<std::string>& permissions);

    // The invite token of a friend for one inviter, and back.
    static std::string InviteToken(const std::string& inviterId, const std::string& friendId);
    std::optional<std::string> FriendOfInviteToken(const std::string& inviterId,
                                                   const std::string& token) const;

    // A request to each recipient; the new request id.
    std::string AddRequests(const std::string& appId, const std::string& fromId,
                            const std::vector<std::string>& toIds, const std::string& message, long long now);
    std::vector<AppRequest> RequestsTo(const std::string& userId) const;
    // False when no such request is addressed to the user.
    bool DeleteRequest(const std::string& userId, const std::string& requestId);
    std::string AddPost(const std::string& userId);

private:
    mutable std::mutex _mutex;
    std::vector<User> _users;
    std::map<std::string, std::string> _tokens;
    std::map<std::string, std::set<std::string>> _granted;
    // Request id -> one entry per recipient.
    std::multimap<std::string, AppRequest> _requests;
    long long _nextId = 1;
};

}  // namespace gameserver
