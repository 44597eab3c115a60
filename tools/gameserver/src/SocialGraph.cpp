/*
 * Keeps a small social network in memory: users, the tokens and permissions they hold, the
 * requests sent between them and the share dialogs they opened. Users come from Load or AddUser;
 * IssueToken then ties a token to a user id, and later lookups go from token to id to a copy of
 * the user. One non-recursive mutex guards everything, so a method that calls another locking
 * method must not hold the lock at that moment. Request ids and post ids draw on the same counter.
 */
#include "SocialGraph.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "Secrets.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr size_t kGraphTokenLength = 40;

// A member that is absent or not a string reads as "", so callers need no check of their own. The
// explicit length keeps a text whole even when it contains a zero byte.
std::string GraphText(const rapidjson::Value& object, const char* name) {
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsString()) return "";
    return std::string(found->value.GetString(), found->value.GetStringLength());
}

std::vector<std::string> GraphTextList(const rapidjson::Value& object, const char* name) {
    std::vector<std::string> texts;
    const auto found = object.FindMember(name);
    if (found == object.MemberEnd() || !found->value.IsArray()) return texts;
    for (const rapidjson::Value& item : found->value.GetArray()) {
        // Items that are not strings are left out, and the rest keep their order.
        if (item.IsString()) texts.emplace_back(item.GetString(), item.GetStringLength());
    }
    return texts;
}

std::string GraphIsoTime(long long seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    // gmtime_r gives UTC, which makes the fixed "+0000" true: 0 seconds becomes
    // "1970-01-01T00:00:00+0000". Those 24 characters and the closing zero fit the buffer.
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S+0000", &parts);
    return text;
}

}  // namespace

// Adds to the users already there. The document's shape is checked before the first user is added,
// so a false result leaves the graph as it was. The lock is taken by AddUser for one user at a
// time, so a concurrent reader can see part of the list.
bool SocialGraph::Load(const std::string& json, std::string& error) {
    rapidjson::Document document;
    if (!cocos2d::JsonReader::parse(json, document, &error)) return false;
    if (!document.IsObject() || !document.HasMember("users") || !document["users"].IsArray()) {
        error = "no \"users\" array";
        return false;
    }
    for (const rapidjson::Value& entry : document["users"].GetArray()) {
        if (!entry.IsObject()) continue;
        User user{GraphText(entry, "id"),          GraphText(entry, "login"),
                  GraphText(entry, "name"),        GraphText(entry, "first_name"),
                  GraphText(entry, "last_name"),   GraphText(entry, "email"),
                  GraphTextList(entry, "friends"), {}};
        for (const std::string& name : GraphTextList(entry, "declined")) user.declined.insert(name);
        // Lookups go by id, so an entry without one is dropped.
        if (!user.id.empty()) AddUser(std::move(user));
    }
    return true;
}

void SocialGraph::AddUser(User user) {
    std::lock_guard<std::mutex> lock(_mutex);
    _users.push_back(std::move(user));
}

// Works in three steps: find the user under the lock, grant the permissions, then store the token
// under the lock again. The inner block ends before Grant, which locks the same mutex and would
// otherwise deadlock. Earlier tokens of the user stay valid.
std::optional<std::string> SocialGraph::IssueToken(const std::string& login,
                                                   const std::vector<std::string>& permissions) {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto user = std::find_if(_users.begin(), _users.end(), [&login](const User& u) {
            // An empty login matches nobody, even a user loaded without a login name.
            return !login.empty() && u.login == login;
        });
        if (user == _users.end()) return std::nullopt;
        id = user->id;
    }
    Grant(id, permissions);
    const std::string token = Secrets::RandomToken(kGraphTokenLength);
    std::lock_guard<std::mutex> lock(_mutex);
    _tokens[token] = id;
    return token;
}

std::optional<SocialGraph::User> SocialGraph::UserOfToken(const std::string& token) const {
    std::string id;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        const auto found = _tokens.find(token);
        if (token.empty() || found == _tokens.end()) return std::nullopt;
        id = found->second;
    }
    // The lock is released by now, since UserById takes it again.
    return UserById(id);
}

std::optional<SocialGraph::User> SocialGraph::UserById(const std::string& id) const {
    std::lock_guard<std::mutex> lock(_mutex);
    // The first user added under an id answers for it. The result is a copy, so it stays usable
    // after the lock is gone, but later changes do not reach it.
    const auto user = std::find_if(_users.begin(), _users.end(), [&id](const User& u) { return u.id == id; });
    if (user == _users.end()) return std::nullopt;
    return *user;
}

long long SocialGraph::LedgerUser(const std::string& token) const {
    const std::optional<User> user = UserOfToken(token);
    if (!user) return 0;
    // User id "12" gives -12. An id that does not start with a positive number, such as "abc",
    // gives 0, the same as an unknown token.
    const long long id = std::strtoll(user->id.c_str(), nullptr, 10);
    return id > 0 ? -id : 0;
}

void SocialGraph::Decline(const std::string& userId, const std::string& permission) {
    std::lock_guard<std::mutex> lock(_mutex);
    for (User& user : _users) {
        if (user.id == userId) user.declined.insert(permission);
    }
    const auto granted = _granted.find(userId);
    // The grant is erased in the same locked step, so a reader does not find the permission both
    // granted and declined.
    if (granted != _granted.end()) granted->second.erase(permission);
}

std::vector<std::pair<std::string, bool>> SocialGraph::Permissions(const std::string& userId) const {
    // Fetched before the lock is taken, because UserById locks the mutex itself. The granted names
    // (true) come first and the declined ones (false) after them, each group in the order of its
    // set.
    const std::optional<User> user = UserById(userId);
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<std::pair<std::string, bool>> permissions;
    const auto granted = _granted.find(userId);
    if (granted != _granted.end()) {
        for (const std::string& name : granted->second) permissions.emplace_back(name, true);
    }
    if (user) {
        for (const std::string& name : user->declined) permissions.emplace_back(name, false);
    }
    return permissions;
}

std::vector<std::string> SocialGraph::Grant(const std::string& userId,
                                            const std::vector<std::string>& permissions) {
    const std::optional<User> user = UserById(userId);
    std::lock_guard<std::mutex> lock(_mutex);
    std::set<std::string>& granted = _granted[userId];
    for (const std::string& name : permissions) {
        // An id without a user has no declined list, so each non-empty name is granted to it.
        // Names granted earlier stay, and the returned list includes them.
        if (!name.empty() && (!user || user->declined.count(name) == 0)) granted.insert(name);
    }
    return std::vector<std::string>(granted.begin(), granted.end());
}

std::string SocialGraph::InviteToken(const std::string& inviterId, const std::string& friendId) {
    // The token is computed from the two ids and stored nowhere, so the same pair gives the same
    // token each time.
    return "AVk" + Secrets::Signature(inviterId, friendId, "invite");
}

std::optional<std::string> SocialGraph::FriendOfInviteToken(const std::string& inviterId,
                                                            const std::string& token) const {
    const std::optional<User> inviter = UserById(inviterId);
    if (!inviter) return std::nullopt;
    // The token cannot be turned back into an id, so the token of each friend is computed again
    // and compared. Somebody who is not in the inviter's list is therefore not found.
    for (const std::string& friendId : inviter->friends) {
        if (InviteToken(inviterId, friendId) == token) return friendId;
    }
    return std::nullopt;
}

std::string SocialGraph::AddRequests(const std::string& appId, const std::string& fromId,
                                     const std::vector<std::string>& toIds, const std::string& message,
                                     long long now) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The counter starts at 1, so the first id drawn here can be 900000000001. The recipients
    // share this id, one entry each; an empty list of recipients still uses up an id and stores
    // nothing.
    const std::string requestId = std::to_string(900000000000LL + _nextId++);
    for (const std::string& to : toIds)
        _requests.emplace(requestId, AppRequest{requestId, appId, fromId, to, message, GraphIsoTime(now)});
    return requestId;
}

std::vector<SocialGraph::AppRequest> SocialGraph::RequestsTo(const std::string& userId) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<AppRequest> found;
    for (const auto& [id, request] : _requests) {
        if (request.toId == userId) found.push_back(request);
    }
    return found;
}

bool SocialGraph::DeleteRequest(const std::string& userId, const std::string& requestId) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto [first, last] = _requests.equal_range(requestId);
    for (auto it = first; it != last; ++it) {
        if (it->second.toId != userId) continue;
        // Removes one recipient's entry and leaves the others under the same id. The erase
        // invalidates the iterator, so the loop must end here.
        _requests.erase(it);
        return true;
    }
    return false;
}

void SocialGraph::SetDialogAnswer(std::optional<std::string> answer) {
    std::lock_guard<std::mutex> lock(_mutex);
    _dialogAnswer = std::move(answer);
}

SocialGraph::Dialog SocialGraph::OpenDialog(const std::string& kind, Post post) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The test is whether an answer is set, not whether it has text: an empty answer still means
    // that nothing is posted. The user id is copied here, before the post is moved away below.
    Dialog dialog{post.userId, kind, _dialogAnswer.value_or(""), !_dialogAnswer.has_value()};
    if (dialog.posted) {
        // User "7" with the counter at 5 gets post id "7_5".
        post.id = post.userId + "_" + std::to_string(_nextId++);
        dialog.answer = post.id;
        _posts.push_back(std::move(post));
        // Trimmed after the push, so the 21st post drops the oldest one.
        if (_posts.size() > kMaxPostsKept) _posts.pop_front();
    }
    _dialogs.push_back(dialog);
    if (_dialogs.size() > kMaxDialogsKept) _dialogs.pop_front();
    return dialog;
}

std::vector<SocialGraph::Post> SocialGraph::Posts() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::vector<Post>(_posts.begin(), _posts.end());
}

std::vector<SocialGraph::Dialog> SocialGraph::Dialogs() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return std::vector<Dialog>(_dialogs.begin(), _dialogs.end());
}

}  // namespace gameserver
