/*
 * Logs players in through the social graph and creates game accounts for them. Both calls first
 * match the token with the claimed id, then go through a blob in the social identity bucket whose
 * key is the social id and whose owner is the game account. Login needs that blob to exist,
 * creation needs it to be absent, and both end by opening a session.
 */
#include "GameServer.h"
#include "Secrets.h"
#include "Storage.h"

namespace gameserver {

const char kSocialIdentityBucket[] = "social_identity";

namespace {

constexpr size_t kSessionIdLength = 32;

Reply LoggedIn(Call& call, const Account& account) {
    const std::string session = Secrets::RandomToken(kSessionIdLength);
    // Written in the call's own transaction, so the session lasts only if the call commits.
    call.storage.AddSession(session, account.userId);
    Envelope envelope;
    envelope.Set("user_id", account.userId)
        .Set("session_id", session)
        .Set("username", account.username)
        .Set("email_address", account.email);
    return envelope.ToReply();
}

// The social identity of the call: its "fbid", when the graph issued the token for that id.
std::optional<std::string> SocialIdOf(const Call& call, const SocialGraph& graph) {
    const std::optional<SocialGraph::User> user = graph.UserOfToken(call.Param("fb_access_token"));
    // A valid token is not enough: it must belong to the very id the call names.
    if (!user || user->id != call.Param("fbid")) return std::nullopt;
    return user->id;
}

Reply SocialLogin(Call& call, const SocialGraph& graph) {
    const std::optional<std::string> socialId = SocialIdOf(call, graph);
    if (!socialId) return call.Error("invalid_access_token");
    const std::optional<StoredBlob> link = call.storage.ReadBlob(kSocialIdentityBucket, *socialId);
    // A missing link and a link to an account that does not exist give the same error.
    const std::optional<Account> account = link ? call.storage.AccountById(link->owner) : std::nullopt;
    if (!account) return call.Error("invalid_account");
    return LoggedIn(call, *account);
}

// A game account for the social id; nullopt when the address is taken by a concurrent creation.
std::optional<Account> NewSocialAccount(Storage& storage, const std::string& socialId, std::string email) {
    if (email.empty() || storage.AccountByEmail(email)) email = "sn_" + socialId + "@social.invalid";
    // No password logs into a social account: its hash is of nothing anyone holds.
    Account account{0, email, "", Secrets::NewSalt(), Secrets::RandomToken(kSessionIdLength)};
    account.userId = storage.CreateAccount(account);
    if (account.userId == 0) return std::nullopt;
    // The blob's owner is the new account's id, which SocialLogin reads back. Account and link are
    // written in one transaction, so neither is kept without the other.
    storage.WriteBlob(kSocialIdentityBucket, socialId, StoredBlob{account.userId, "", 1, ""});
    return account;
}

Reply CreateSocialLogin(Call& call, const SocialGraph& graph) {
    const std::optional<std::string> socialId = SocialIdOf(call, graph);
    if (!socialId) return call.Error("invalid_access_token");
    if (call.storage.ReadBlob(kSocialIdentityBucket, *socialId)) return call.Error("existing_key");
    const std::optional<Account> account = NewSocialAccount(call.storage, *socialId, call.Param("email"));
    if (!account) return Reply::Validation("email", "unique");
    return LoggedIn(call, *account);
}

}  // namespace

long long GameServer::AddSocialAccount(const std::string& socialId) {
    // This runs outside a client call, so it takes the call lock and ends the transaction itself.
    // An id that is already linked gives 0 and no second account.
    std::lock_guard<std::mutex> lock(_callMutex);
    const std::optional<Account> account = _storage->ReadBlob(kSocialIdentityBucket, socialId)
                                               ? std::nullopt
                                               : NewSocialAccount(*_storage, socialId, "");
    _storage->FinishCall();
    return account ? account->userId : 0;
}

void AddSocialLoginCalls(GameServer& server) {
    // The handlers keep this reference, so the graph must live as long as they can be called.
    const SocialGraph& graph = server.GetSocialGraph();
    server.AddCall("mobile_controller/facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [&graph](Call& call) { return SocialLogin(call, graph); });
    server.AddCall("mobile_controller/create_facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [&graph](Call& call) { return CreateSocialLogin(call, graph); });
}

}  // namespace gameserver
