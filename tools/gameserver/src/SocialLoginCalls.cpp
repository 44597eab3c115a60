#include "GameServer.h"
#include "Secrets.h"
#include "Storage.h"

namespace gameserver {

namespace {

constexpr size_t kSessionIdLength = 32;
// The bucket that maps a social id (the key) to its game account (the owner).
constexpr char kSocialBucket[] = "social_identity";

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

// The social identity a token stands for, when a test registered it.
std::optional<std::string> SocialIdOf(const Call& call, const std::map<std::string, std::string>& tokens) {
    const auto found = tokens.find(call.Param("fb_access_token"));
    if (found == tokens.end() || found->second != call.Param("fbid")) return std::nullopt;
    return found->second;
}

Reply SocialLogin(Call& call, const std::map<std::string, std::string>& tokens) {
    const std::optional<std::string> socialId = SocialIdOf(call, tokens);
    if (!socialId) return call.Error("invalid_access_token");
    const std::optional<StoredBlob> link = call.storage.ReadBlob(kSocialBucket, *socialId);
    const std::optional<Account> account = link ? call.storage.AccountById(link->owner) : std::nullopt;
    if (!account) return call.Error("invalid_account");
    return LoggedIn(call, *account);
}

Reply CreateSocialLogin(Call& call, const std::map<std::string, std::string>& tokens) {
    const std::optional<std::string> socialId = SocialIdOf(call, tokens);
    if (!socialId) return call.Error("invalid_access_token");
    if (call.storage.ReadBlob(kSocialBucket, *socialId)) return call.Error("existing_key");
    std::string email = call.Param("email");
    if (email.empty() || call.storage.AccountByEmail(email)) email = "sn_" + *socialId + "@social.invalid";
    // No password logs into a social account: its hash is of nothing anyone holds.
    Account account{0, email, "", Secrets::NewSalt(), Secrets::RandomToken(kSessionIdLength)};
    account.userId = call.storage.CreateAccount(account);
    if (account.userId == 0) return Reply::Validation("email", "unique");
    call.storage.WriteBlob(kSocialBucket, *socialId, StoredBlob{account.userId, "", 1, ""});
    return LoggedIn(call, account);
}

}  // namespace

void AddSocialLoginCalls(GameServer& server) {
    const std::map<std::string, std::string> tokens = server.GetOptions().socialTokens;
    server.AddCall("mobile_controller/facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [tokens](Call& call) { return SocialLogin(call, tokens); });
    server.AddCall("mobile_controller/create_facebook_login", Method::Get, Form::Signed, ReplyKind::Json,
                   [tokens](Call& call) { return CreateSocialLogin(call, tokens); });
}

}  // namespace gameserver
