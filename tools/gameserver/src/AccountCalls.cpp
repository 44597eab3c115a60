#include "GameServer.h"
#include "Mailbox.h"
#include "Secrets.h"
#include "Storage.h"

namespace gameserver {

namespace {

constexpr size_t kGeneratedPasswordLength = 12;
constexpr size_t kSessionIdLength = 32;

// A new session for the account, and the account as the login replies carry it.
Envelope LoggedIn(Call& call, const Account& account) {
    const std::string session = Secrets::RandomToken(kSessionIdLength);
    call.storage.AddSession(session, account.userId);
    Envelope envelope;
    envelope.Set("user_id", account.userId)
        .Set("session_id", session)
        .Set("username", account.username)
        .Set("email_address", account.email);
    return envelope;
}

// Makes an account for an address with a generated password, which only this reply carries.
Reply CreateEmailLogin(Call& call) {
    const std::string email = TrimmedAddress(call.Param("email_address"));
    if (email.empty()) return call.Error("missing_params");
    if (!IsAddress(email)) return Reply::Validation("email", "format");
    const std::string password = Secrets::RandomToken(kGeneratedPasswordLength);
    Account account{0, email, "", Secrets::NewSalt(), ""};
    call.Unlocked([&account, &password] { account.hash = Secrets::HashPassword(password, account.salt); });
    account.userId = call.storage.CreateAccount(account);
    if (account.userId == 0) return Reply::Validation("email", "unique");
    return LoggedIn(call, account).Set("password", password).ToReply();
}

// An empty password never logs in: it is how the client asks whether an address has an account.
Reply Login(Call& call) {
    const std::string typed = call.Param("email_address");
    const std::string email = TrimmedAddress(typed);
    if (email.empty()) return call.Error("missing_params");
    // An account made before addresses were trimmed keeps the blanks it was made with.
    std::optional<Account> account = typed != email ? call.storage.AccountByEmail(typed) : std::nullopt;
    if (!account) account = call.storage.AccountByEmail(email);
    if (!account) return call.Error("invalid_account");
    const std::string password = call.Param("password");
    if (password.empty()) return call.Error("invalid_password");
    std::string hash;
    call.Unlocked([&hash, &password, &account] { hash = Secrets::HashPassword(password, account->salt); });
    if (!Secrets::SameBytes(hash, account->hash)) return call.Error("invalid_password");
    return LoggedIn(call, *account).ToReply();
}

}  // namespace

void AddAccountCalls(GameServer& server) {
    server.AddCall("mobile_controller/create_email_login", Method::Get, Form::Signed, ReplyKind::Json,
                   CreateEmailLogin);
    server.AddCall("mobile_controller/login", Method::Get, Form::Signed, ReplyKind::Json, Login);
}

}  // namespace gameserver
