#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace gameserver {

// The loopback social network's people and what its clients did: test users with their friends, the
// access tokens it issued, granted permissions, app requests, the share dialogs opened and the photos
// and links they posted. Shared by the graph calls and the game server's social logins; safe to use
// from any call.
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
    // What a share dialog posted: a photo with its caption, or a link with its title and message.
    struct Post {
        std::string id;
        std::string userId;
        std::string caption;
        std::string photo;
        std::string link;
        std::string title;
    };
    // A share dialog a client opened ("photo" or "feed") and what it answered: the new post's id, or
    // the answer set in its place.
    struct Dialog {
        std::string userId;
        std::string kind;
        std::string answer;
        bool posted = false;
    };

    // The newest posts and dialogs kept: a long local run must not grow with every share.
    static constexpr size_t kMaxPostsKept = 20;
    static constexpr size_t kMaxDialogsKept = 200;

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

    // The user declines the permission from now on, as in a permission dialog he refused; a grant of it
    // is taken back.
    void Decline(const std::string& userId, const std::string& permission);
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
    // What every later share dialog answers instead of posting: a text (even an empty one) the way the
    // network's client reports a cancelled or failed dialog; nullopt, the default, posts and answers the
    // post's id.
    void SetDialogAnswer(std::optional<std::string> answer);
    // Opens a share dialog of the kind for the post and notes it: without a set answer the post is kept
    // under a new id.
    Dialog OpenDialog(const std::string& kind, Post post);
    std::vector<Post> Posts() const;
    std::vector<Dialog> Dialogs() const;

private:
    mutable std::mutex _mutex;
    std::vector<User> _users;
    std::map<std::string, std::string> _tokens;
    std::map<std::string, std::set<std::string>> _granted;
    // Request id -> one entry per recipient.
    std::multimap<std::string, AppRequest> _requests;
    std::optional<std::string> _dialogAnswer;
    std::deque<Post> _posts;
    std::deque<Dialog> _dialogs;
    long long _nextId = 1;
};

}  // namespace gameserver
