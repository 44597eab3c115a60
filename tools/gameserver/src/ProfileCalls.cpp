// Account details, user lookups, the default social network and device ids.
#include <rapidjson/document.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "GameServer.h"
#include "InviteInstalls.h"
#include "Mailbox.h"
#include "Secrets.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr size_t kMinPasswordLength = 6;
constexpr size_t kMaxPasswordLength = 128;
constexpr size_t kMinUsernameLength = 3;
constexpr size_t kMaxUsernameLength = 20;
// The social network the server offers by default.
constexpr long long kDefaultSocialNetwork = 1;

bool IsUsernameCharacter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

bool IsUsername(const std::string& name) {
    if (name.size() < kMinUsernameLength || name.size() > kMaxUsernameLength) return false;
    for (const char c : name) {
        if (!IsUsernameCharacter(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

Envelope AccountEnvelope(const Account& account) {
    Envelope envelope;
    envelope.Set("user_id", account.userId)
        .Set("username", account.username)
        .Set("email_address", account.email);
    return envelope;
}

// A new password's salt and hash, made while other calls go on; nothing for a call that changes no
// password or names one of a refused length.
struct NewPassword {
    std::string salt;
    std::string hash;
};

std::optional<NewPassword> HashedPassword(Call& call) {
    const std::string password = call.Param("password");
    if (!call.Has("password") || password.size() < kMinPasswordLength || password.size() > kMaxPasswordLength)
        return std::nullopt;
    NewPassword made{Secrets::NewSalt(), ""};
    call.Unlocked([&made, &password] { made.hash = Secrets::HashPassword(password, made.salt); });
    return made;
}

// Checks every change before any is written, so that a refused change leaves the account as it was.
// The password is hashed before the account is read: a change another call stores meanwhile is then
// never written over with what the account held before it.
Reply UpdateAccount(Call& call) {
    if (call.SessionUser() == 0) return call.Error("login");
    const std::optional<NewPassword> newPassword = HashedPassword(call);
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    std::optional<Account> account = call.storage.AccountById(user);
    if (!account) return call.Error("invalid_account");
    if (call.Has("email")) {
        const std::string email = TrimmedAddress(call.Param("email"));
        if (!IsAddress(email)) return Reply::Validation("email", "format");
        const std::optional<Account> owner = call.storage.AccountByEmail(email);
        if (owner && owner->userId != user) return Reply::Validation("email", "unique");
        account->email = email;
    }
    if (call.Has("username")) {
        const std::string name = call.Param("username");
        if (!IsUsername(name)) return Reply::Validation("username", "format");
        const std::optional<Account> owner = call.storage.AccountByUsername(name);
        if (owner && owner->userId != user) return Reply::Validation("username", "unique");
        account->username = name;
    }
    if (call.Has("password")) {
        if (!newPassword) return Reply::Validation("password", "format");
        account->salt = newPassword->salt;
        account->hash = newPassword->hash;
    }
    if (!call.storage.UpdateAccount(*account)) return call.Error("validation");
    return AccountEnvelope(*account).ToReply();
}

// This server sends no mail; the answer is the same whether or not the address has an account, so
// that the call cannot be used to learn which addresses are registered.
Reply ForgotPassword(Call& call) {
    if (call.Param("email").empty()) return call.Error("missing_params");
    return Envelope().ToReply();
}

// Another player's id and name; the address stays private.
Reply LookupUser(Call& call) {
    if (call.SessionUser() == 0) return call.Error("login");
    const std::string type = call.Param("type");
    const std::string id = call.Param("lookup_id");
    std::optional<Account> found;
    if (type == "username") found = call.storage.AccountByUsername(id);
    if (type == "email") found = call.storage.AccountByEmail(id);
    if (type == "facebook_id") {
        const std::optional<StoredBlob> link =
            id.empty() ? std::nullopt : call.storage.ReadBlob(kSocialIdentityBucket, id);
        if (link) found = call.storage.AccountById(link->owner);
    }
    if (type.empty()) return call.Error("missing_params");
    if (!found) return call.Error("invalid_account");
    return Envelope().Set("user_id", found->userId).Set("username", found->username).ToReply();
}

// More than a friend list holds (its pages end at 5,000 friends).
constexpr size_t kMaxLookedUpSocialIds = 5000;

// The game accounts linked to the listed social ids; ids without one are left out.
Reply LookupSocialUsers(Call& call) {
    if (call.SessionUser() == 0) return call.Error("login");
    rapidjson::Document ids;
    if (!cocos2d::JsonReader::parse(call.body, ids) || !ids.IsArray()) return call.Error("invalid_params");
    if (ids.Size() > kMaxLookedUpSocialIds) return call.Error("invalid_params");
    std::string users = "{";
    for (const rapidjson::Value& id : ids.GetArray()) {
        const std::string socialId = id.IsUint64()   ? std::to_string(id.GetUint64())
                                     : id.IsString() ? std::string(id.GetString(), id.GetStringLength())
                                                     : std::string();
        const std::optional<StoredBlob> link =
            socialId.empty() ? std::nullopt : call.storage.ReadBlob(kSocialIdentityBucket, socialId);
        if (!link) continue;
        if (users.size() > 1) users += ",";
        users += JsonString(socialId) + ":" + std::to_string(link->owner);
    }
    return Envelope().SetRaw("mobile_users", users + "}").ToReply();
}

struct Devices {
    // Device id -> the users that saved it.
    std::map<std::string, std::set<long long>> owners;
};

std::optional<std::string> DeviceOf(const Call& call) {
    rapidjson::Document body;
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject() || !body.HasMember("udid") ||
        !body["udid"].IsString())
        return std::nullopt;
    return std::string(body["udid"].GetString(), body["udid"].GetStringLength());
}

// The devices that asked whether they are a new install by invitation, kept in the file: a device is
// new only at its first check, whichever player asks and however often the server restarts. The fact
// holds the request id of that first check, so the same check sent again still hears "new".
const char kInstallCheckFact[] = "invite_install_checks";
constexpr size_t kMaxDeviceIdLength = 128;

bool IsPrintableDeviceId(const std::string& udid) {
    if (udid.empty() || udid.size() > kMaxDeviceIdLength) return false;
    return std::all_of(udid.begin(), udid.end(), [](char c) { return c >= 0x20 && c <= 0x7e; });
}

Reply CheckIsNewInstallByInvite(Call& call) {
    const long long user = call.SessionUser();
    if (user == 0) return call.Error("login");
    const std::optional<std::string> udid = DeviceOf(call);
    if (!udid || !IsPrintableDeviceId(*udid)) return call.Error("invalid_params");
    const std::string requestId = call.Param("request_id");
    const std::optional<Fact> first = call.storage.ReadFact(kInstallCheckFact, *udid);
    bool fresh = !first.has_value();
    if (first && !requestId.empty() && first->data == requestId) fresh = true;
    if (!first) {
        call.storage.WriteFact(kInstallCheckFact, *udid, Fact{user, 1, requestId});
        // An install the server checked: it counts for the inviter this player names.
        InviteInstalls::NoteNewDevice(call, user);
    }
    return Envelope().SetRaw("is_new_device", fresh ? "true" : "false").ToReply();
}

}  // namespace

void AddProfileCalls(GameServer& server) {
    const auto get = [&server](const char* path, Handler handler) {
        server.AddCall(path, Method::Get, Form::Signed, ReplyKind::Json, std::move(handler));
    };
    const auto post = [&server](const char* path, Handler handler) {
        server.AddCall(path, Method::Post, Form::Signed, ReplyKind::Json, std::move(handler));
    };
    get("mobile_controller/update_account", UpdateAccount);
    get("mobile_controller/forgot_password", ForgotPassword);
    get("mobile_controller/mobile_user_lookup", LookupUser);
    post("mobile_controller/multi_fb_mobile_user_lookup", LookupSocialUsers);
    get("mobile_controller/default_sn",
        [](Call&) { return Envelope().Set("snid", kDefaultSocialNetwork).ToReply(); });

    auto devices = std::make_shared<Devices>();
    post("mobile_controller/save_device_id", [devices](Call& call) {
        const long long user = call.SessionUser();
        if (user == 0) return call.Error("login");
        const std::optional<std::string> udid = DeviceOf(call);
        if (!udid || udid->empty()) return call.Error("invalid_params");
        devices->owners[*udid].insert(user);
        return Envelope().ToReply();
    });
    post("mobile_controller/remove_device_id", [devices](Call& call) {
        const long long user = call.SessionUser();
        if (user == 0) return call.Error("login");
        const std::optional<std::string> udid = DeviceOf(call);
        if (!udid) return call.Error("invalid_params");
        devices->owners[*udid].erase(user);
        return Envelope().ToReply();
    });
    post("mobile_controller/check_is_new_install_by_invite", CheckIsNewInstallByInvite);
}

}  // namespace gameserver
