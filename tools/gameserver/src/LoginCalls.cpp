/*
 * Registers the calls that change an account or log a player in through a social identity, and
 * holds their handlers. A social login goes from an access token to a social id by the server's
 * token table, from that id to a user by a link kept in storage, and from the user to the account.
 * Creating a social login writes that link, so it has to happen before a social login with the
 * same id can succeed. Both end by opening a new session, while changing an account needs a
 * session that already names a user.
 */
#include "GameServer.h"
#include "Secrets.h"
#include "Storage.h"

namespace gameserver {

namespace {

constexpr size_t kSessionIdLength = 32;
// The bucket that maps a social id (the key) to its game account (the owner).
constexpr char kSocialBucket[] = "social_identity";

// Opens a session for the account and answers with what the client needs to go on. The account
// must already carry its stored user id, since the session is bound to it.
Reply LoggedIn(Call& call, const Account& account) {
    const std::string session = Secrets::RandomToken(kSessionIdLength);
    call.storage.AddSession(session, account.userId);
    Envelope envelope;
    envelope.Set("user_id", account.userId)
        .Set("session_id", session)
        .Set("username", account.username)
        .Set("email_address", account.email);
    return envelope.ToReply();
}

// Changes the logged-in account's address, name or password; the password is kept as a salted hash.
Reply UpdateAccount(Call& call) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    std::optional<Account> account = call.storage.AccountById(user);
    if (!account) return call.Error("invalid_account");
    const std::string email = call.Param("email");
    const std::string username = call.Param("username");
    const std::string password = call.Param("password");
    // An empty parameter leaves its field as it was. All changes go to the local copy of the
    // account, so a refusal here or further down leaves the stored one untouched.
    if (!email.empty() && email.find('@') == std::string::npos) return Reply::Validation("email", "format");
    if (!email.empty()) account->email = email;
    if (!username.empty()) account->username = username;
    if (!password.empty()) {
        account->salt = Secrets::NewSalt();
        // The slow hashing runs through Unlocked, so the function handed over must work on local
        // values only and keep away from call.storage.
        call.Unlocked([&account, &password] { account->hash = Secrets::HashPassword(password, account->salt); });
    }
    // A refused update is reported as a value already taken, on the email when one was sent and on
    // the username otherwise.
    if (!call.storage.UpdateAccount(*account)) {
        return Reply::Validation(email.empty() ? "username" : "email", "unique");
    }
    Envelope envelope;
    envelope.Set("user_id", account->userId).Set("username", account->username);
    return envelope.ToReply();
}

Reply DefaultSocialNetwork(Call&) {
    Envelope envelope;
    envelope.Set("snid", 1);
    return envelope.ToReply();
}

// The device-id login is not offered; the calls are taken and change nothing.
Reply DeviceId(Call& call) {
    if (call.SessionUser() == 0) return call.Error("login");
    return Envelope().ToReply();
}

// The social identity a token stands for, when a test registered it.
std::optional<std::string> SocialIdOf(const Call& call, const std::map<std::string, std::string>& tokens) {
    // The token must be in the table and the fbid sent must equal the id listed for it; a known
    // token with another player's id gives nothing.
    const auto found = tokens.find(call.Param("fb_access_token"));
    if (found == tokens.end() || found->second != call.Param("fbid")) return std::nullopt;
    return found->second;
}

Reply SocialLogin(Call& call, const std::map<std::string, std::string>& tokens) {
    const std::optional<std::string> socialId = SocialIdOf(call, tokens);
    if (!socialId) return call.Error("invalid_access_token");
    // The link holds the user id as the blob's owner. A missing link and a link to a missing
    // account give the same error.
    const std::optional<StoredBlob> link = call.storage.ReadBlob(kSocialBucket, *socialId);
    const std::optional<Account> account = link ? call.storage.AccountById(link->owner) : std::nullopt;
    if (!account) return call.Error("invalid_account");
    return LoggedIn(call, *account);
}

Reply CreateSocialLogin(Call& call, const std::map<std::string, std::string>& tokens) {
    const std::optional<std::string> socialId = SocialIdOf(call, tokens);
    if (!socialId) return call.Error("invalid_access_token");
    // One social id links to one account: a second creation is refused before an account is made,
    // so the existing link is never overwritten.
    if (call.storage.ReadBlob(kSocialBucket, *socialId)) return call.Error("existing_key");
    std::string email = call.Param("email");
    if (email.empty() || call.storage.AccountByEmail(email)) email = "sn_" + *socialId + "@social.invalid";
    // No password logs into a social account: its hash is of nothing anyone holds.
    Account account{0, email, "", Secrets::NewSalt(), Secrets::RandomToken(kSessionIdLength)};
    // The user id is known only after this call, and 0 means that no account was made. The link
    // and the session both need the id, so they come after it.
    account.userId = call.storage.CreateAccount(account);
    if (account.userId == 0) return Reply::Validation("email", "unique");
    call.storage.WriteBlob(kSocialBucket, *socialId, StoredBlob{account.userId, "", 1, ""});
    return LoggedIn(call, account);
}

}  // namespace

void AddLoginCalls(GameServer& server) {
    // The handlers run long after this function has returned, so each takes its own copy of the
    // table.
    const std::map<std::string, std::string> tokens = server.GetOptions().socialTokens;
    server.AddCall("mobile_controller/update_account", Method::Get, Form::Signed, ReplyKind::Json, UpdateAccount);
    server.AddCall("mobile_controller/default_sn", Method::Get, Form::Signed, ReplyKind::Json, DefaultSocialNetwork);
    server.AddCall("mobile_controller/save_device_id", Method::Post, Form::Signed, ReplyKind::Json, DeviceId);
    server.AddCall("mobile_controller/remove_device_id", Method::Post, Form::Signed, ReplyKind::Json, DeviceId);
    server.AddCall("mobile_controller/facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [tokens](Call& call) { return SocialLogin(call, tokens); });
    server.AddCall("mobile_controller/create_facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [tokens](Call& call) { return CreateSocialLogin(call, tokens); });
}

}  // namespace gameserver
