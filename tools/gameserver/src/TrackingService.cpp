/*
 * Handles device registration, token issue, experiment lookups and batches of counts, all on one
 * path. Get picks the work by the single method in its payload; Post checks a whole batch before
 * storing any of it. Register, IssueToken and the batch insert run inside Once, which replays the
 * reply stored for a request id instead of doing the work again. A client registers first, trades
 * its userId and password for a token, then sends that token to reach ExperimentService. The
 * helpers above the class read JSON members without failing on missing or mistyped ones.
 */
#include "TrackingService.h"

#include <openssl/rand.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cctype>
#include <set>
#include <stdexcept>

#include "ExperimentService.h"
#include "GameServer.h"
#include "Secrets.h"
#include "Storage.h"
#include "TrackingApps.h"
#include "TrackingLimits.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// CheckTrackCall accepts these method names and no others, with an exact, case-sensitive match.
const char* const kTrackMethods[] = {"Track.logCount",    "Track.logAssociate", "Track.logLanguage",
                                     "Track.logVisit",    "Track.logInstall",   "Track.logGoodsPurchase",
                                     "Track.logGoodsUse", "Track.logEconomy"};

// Null covers both a value that is not an object and a missing name, so callers can chain lookups
// without testing each level. The pointer aims into the document and lives only as long as it
// does.
const rapidjson::Value* TrackingMember(const rapidjson::Value& object, const char* name) {
    if (!object.IsObject()) return nullptr;
    const auto found = object.FindMember(name);
    return found == object.MemberEnd() ? nullptr : &found->value;
}

// A missing member, a number and an empty string all come back as "", so the caller cannot tell
// them apart. The length is passed along, which keeps text containing a zero byte whole.
std::string TextMember(const rapidjson::Value& object, const char* name) {
    const rapidjson::Value* value = TrackingMember(object, name);
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                                 : "";
}

// The error text goes into the JSON unescaped, so pass only plain words such as "payload". Once
// keeps only replies with status 200, so a refusal is never replayed.
Reply TrackingRefused(int status, const char* error) {
    return Reply{status, "application/json", std::string("{\"error\":\"") + error + "\"}", {}};
}

// The payload of a one-call request: the call's method and args, or null when it is not one.
const rapidjson::Value* OneCall(const rapidjson::Document& request, std::string& method) {
    // The returned args point into request, which must outlive them. Zero calls or two calls give
    // null, and method is then left untouched.
    const rapidjson::Value* calls = TrackingMember(request, "calls");
    if (calls == nullptr || !calls->IsArray() || calls->Size() != 1) return nullptr;
    method = TextMember((*calls)[0], "method");
    const rapidjson::Value* args = TrackingMember((*calls)[0], "args");
    return args != nullptr && args->IsObject() ? args : nullptr;
}

// Exactly ten ASCII letters or digits in the default C locale; the cast matters because isalnum is
// undefined for negative char values.
bool IsPassword(const std::string& password) {
    if (password.size() != 10) return false;
    for (char c : password) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Two digits per byte, high half first: byte 0xAF becomes "af", and 16 bytes give 32 characters. A
// failure of the random source throws rather than returning predictable text.
std::string RandomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : raw) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// With a null secret only the id has to match, as in IssueToken; Post passes the secret to have it
// checked too.
bool KnownApp(const std::string& id, const std::string* secret) {
    for (const TrackingApps::App& app : TrackingApps::kAll) {
        if (id != app.id) continue;
        return secret == nullptr || Secrets::SameBytes(*secret, app.secret);
    }
    return false;
}

// The members arrive as ready JSON text without outer braces, so "\"a\":1" becomes
// {"calls":[{"data":{"a":1}}]}.
std::string DataReply(const std::string& members) {
    return "{\"calls\":[{\"data\":{" + members + "}}]}";
}

// Runs before each use of the tables; IF NOT EXISTS makes repeats leave existing rows alone.
void CreateTrackingTables(Storage& storage) {
    storage.Run(
        "CREATE TABLE IF NOT EXISTS tracking_devices(xid INTEGER PRIMARY KEY, user_id BLOB UNIQUE NOT NULL, "
        "salt BLOB NOT NULL, hash BLOB NOT NULL)");
    storage.Run(
        "CREATE TABLE IF NOT EXISTS tracking_tokens(token BLOB PRIMARY KEY, xid INTEGER NOT NULL, "
        "expires INTEGER NOT NULL)");
    storage.Run(
        "CREATE TABLE IF NOT EXISTS tracking_requests(request_id BLOB PRIMARY KEY, status INTEGER NOT NULL, "
        "body BLOB NOT NULL)");
    storage.Run(
        "CREATE TABLE IF NOT EXISTS tracking_calls(row INTEGER PRIMARY KEY AUTOINCREMENT, player BLOB NOT "
        "NULL, method BLOB NOT NULL, args BLOB NOT NULL)");
    // The trim after each batch walks one player's rows, newest first, not the whole table.
    storage.Run("CREATE INDEX IF NOT EXISTS tracking_calls_by_player ON tracking_calls(player, row)");
}

// Null when the call may be stored, else what is wrong with it.
const char* CheckTrackCall(const rapidjson::Value& call) {
    const std::string method = TextMember(call, "method");
    bool known = false;
    for (const char* name : kTrackMethods) known = known || method == name;
    if (!known) return "method";
    const rapidjson::Value* args = TrackingMember(call, "args");
    if (args == nullptr || !args->IsObject() || args->MemberCount() > TrackingLimits::kMaxArgs) return "args";
    // Arguments must be flat: short text, booleans and whole numbers pass, while null, fractions,
    // arrays and nested objects are refused.
    for (const auto& member : args->GetObject()) {
        const rapidjson::Value& value = member.value;
        if (member.name.GetStringLength() > TrackingLimits::kMaxTextBytes) return "args";
        if (value.IsString() && value.GetStringLength() <= TrackingLimits::kMaxTextBytes) continue;
        if (value.IsBool() || value.IsInt64() || value.IsUint64()) continue;
        return "args";
    }
    return nullptr;
}

std::string JsonOf(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace

TrackingService::TrackingService(ExperimentService& experiments, long long tokenSeconds)
    : _experiments(experiments), _tokenSeconds(tokenSeconds) {}

// The lookup comes before work, so a repeated id causes no second insert of a device, token or
// batch. With an empty id nothing is looked up or kept, and work runs every time.
Reply TrackingService::Once(Call& call, const std::string& requestId, const std::function<Reply()>& work) {
    CreateTrackingTables(call.storage);
    if (!requestId.empty()) {
        const auto kept =
            call.storage.Rows("SELECT status, body FROM tracking_requests WHERE request_id = ?", {requestId});
        if (!kept.empty()) return Reply{std::stoi(kept[0][0]), "application/json", kept[0][1], {}};
    }
    Reply reply = work();
    // Only success is kept, so a request refused once can be retried under the same id and may
    // then succeed.
    if (!requestId.empty() && reply.status == 200) {
        call.storage.Run("INSERT INTO tracking_requests(request_id, status, body) VALUES(?, ?, ?)",
                         {requestId, static_cast<long long>(reply.status), reply.body});
    }
    return reply;
}

Reply TrackingService::Get(Call& call) {
    if (call.Param("version") != "1.2") return TrackingRefused(400, "version");
    rapidjson::Document request;
    if (!cocos2d::JsonReader::parse(call.Param("payload"), request) || !request.IsObject())
        return TrackingRefused(400, "payload");
    std::string method;
    const rapidjson::Value* args = OneCall(request, method);
    // Null args also cover a payload with several calls, so the method comparisons below always
    // concern exactly one call.
    if (args == nullptr) return TrackingRefused(400, "calls");
    if (method == "Auth.registerDevice") {
        const std::string password = TextMember(*args, "password");
        return Once(call, call.Param("request_id"), [&] { return Register(call, password); });
    }
    if (method == "Auth.issueToken") {
        const std::string appId = TextMember(*args, "appId");
        const std::string password = TextMember(*args, "password");
        const std::string userId = TextMember(*args, "userId");
        return Once(call, call.Param("request_id"),
                    [&] { return IssueToken(call, appId, password, userId); });
    }
    // This path does not pass through Once, so the tables must be created here before the token
    // lookup.
    CreateTrackingTables(call.storage);
    const std::string token = TextMember(request, "token");
    // The comparison is strict: a token whose expires is 5000 works at 4999 and is refused at
    // 5000.
    const auto issued = call.storage.Rows(
        "SELECT expires FROM tracking_tokens WHERE token = ? AND expires > ?", {token, call.now});
    if (issued.empty()) return TrackingRefused(403, "token");
    return _experiments.Answer(call);
}

Reply TrackingService::Register(Call& call, const std::string& password) {
    if (!IsPassword(password)) return TrackingRefused(400, "password");
    const std::string salt = Secrets::NewSalt();
    std::string hash;
    // Hashing runs inside Unlocked and touches only local strings, not storage.
    call.Unlocked([&hash, &password, &salt] { hash = Secrets::HashPassword(password, salt); });
    // Read after the hashing, so no Unlocked stands between finding the largest xid and inserting
    // the next one.
    const auto last = call.storage.Rows("SELECT MAX(xid) FROM tracking_devices");
    // MAX over an empty table yields one row holding NULL, hence the test for empty text. The
    // first device gets 20000000001, the next 20000000002.
    const long long xid = last.empty() || last[0][0].empty() ? kFirstXid : std::stoll(last[0][0]) + 1;
    const std::string userId = Secrets::RandomToken(20);
    if (!call.storage.Run("INSERT INTO tracking_devices(xid, user_id, salt, hash) VALUES(?, ?, ?, ?)",
                          {xid, userId, salt, hash})) {
        return TrackingRefused(500, "storage");
    }
    return Reply{200,
                 "application/json",
                 DataReply("\"xid\":" + std::to_string(xid) + ",\"userId\":" + JsonString(userId)),
                 {}};
}

Reply TrackingService::IssueToken(Call& call, const std::string& appId, const std::string& password,
                                  const std::string& userId) {
    if (!KnownApp(appId, nullptr)) return TrackingRefused(403, "appId");
    const auto device =
        call.storage.Rows("SELECT xid, salt, hash FROM tracking_devices WHERE user_id = ?", {userId});
    if (device.empty()) return TrackingRefused(403, "userId");
    std::string hash;
    // The stored salt must be used again, since a new one would give a different hash for the same
    // password.
    const std::string salt = device[0][1];
    call.Unlocked([&hash, &password, &salt] { hash = Secrets::HashPassword(password, salt); });
    if (!Secrets::SameBytes(hash, device[0][2])) return TrackingRefused(403, "password");
    const std::string token = RandomHex(16);
    // With now at 1000 and a lifetime of 3600 seconds, expires is 4600.
    const long long expires = call.now + _tokenSeconds;
    if (!call.storage.Run("INSERT INTO tracking_tokens(token, xid, expires) VALUES(?, ?, ?)",
                          {token, std::stoll(device[0][0]), expires})) {
        return TrackingRefused(500, "storage");
    }
    return Reply{200,
                 "application/json",
                 DataReply("\"token\":" + JsonString(token) + ",\"expires\":" + std::to_string(expires)),
                 {}};
}

Reply TrackingService::Post(Call& call) {
    // Size is checked first, before the form and its JSON are parsed.
    if (call.body.size() > TrackingLimits::kMaxBatchBytes) return TrackingRefused(400, "size");
    httplib::Params form;
    httplib::detail::parse_query_text(call.body, form);
    const auto version = form.find("version");
    if (version == form.end() || version->second != "1.2") return TrackingRefused(400, "version");
    const auto payload = form.find("payload");
    rapidjson::Document request;
    if (payload == form.end() || !cocos2d::JsonReader::parse(payload->second, request) || !request.IsObject())
        return TrackingRefused(400, "payload");
    const rapidjson::Value* token = TrackingMember(request, "token");
    const std::string secret = token != nullptr ? TextMember(*token, "secret") : "";
    if (token == nullptr || !KnownApp(TextMember(*token, "appId"), &secret))
        return TrackingRefused(403, "app");
    const rapidjson::Value* calls = TrackingMember(request, "calls");
    // An empty array passes and is answered with an empty "calls" list.
    if (calls == nullptr || !calls->IsArray() || calls->Size() > kMaxCalls)
        return TrackingRefused(400, "calls");
    // Every call is checked before the first insert, so one bad call refuses the batch with
    // nothing stored. It also guarantees the args member that the loop below dereferences without
    // a null test.
    for (const auto& one : calls->GetArray()) {
        if (const char* error = CheckTrackCall(one)) return TrackingRefused(400, error);
    }
    return Once(call, call.Param("request_id"), [&] {
        // A set, so a player with many calls in the batch is trimmed once, after all inserts.
        std::set<std::string> players;
        std::string answers;
        for (const auto& one : calls->GetArray()) {
            const rapidjson::Value& args = *TrackingMember(one, "args");
            const std::string player = TextMember(args, "xid");
            players.insert(player);
            call.storage.Run("INSERT INTO tracking_calls(player, method, args) VALUES(?, ?, ?)",
                             {player, TextMember(one, "method"), JsonOf(args)});
            // One empty data object per call, comma-separated, so the answer has as many entries
            // as the batch.
            answers += answers.empty() ? "{\"data\":{}}" : ",{\"data\":{}}";
        }
        for (const std::string& player : players) {
            // OFFSET skips the newest kKeptPerPlayer rows and picks the next one; it and
            // everything older goes. If a player holds rows 1 to 100003, the subquery gives row 3
            // and rows 1 to 3 are deleted. With 100000 rows or fewer it gives NULL, the comparison
            // matches nothing and all stay.
            call.storage.Run(
                "DELETE FROM tracking_calls WHERE player = ? AND row <= (SELECT row FROM tracking_calls "
                "WHERE "
                "player = ? ORDER BY row DESC LIMIT 1 OFFSET ?)",
                {player, player, kKeptPerPlayer});
        }
        return Reply{200, "application/json", "{\"calls\":[" + answers + "]}", {}};
    });
}

void AddTrackingCalls(GameServer& server, TrackingService& service) {
    // The variants handed out here are the ones the game plays by: the invite coins the server pays
    // follow them too.
    server.SetExperiments(&service.Experiments());
    // Both handlers hold the service by reference, and share one path split by HTTP method.
    server.AddCall(kExperimentsPath, Method::Get, Form::Open, ReplyKind::Json,
                   [&service](Call& call) { return service.Get(call); });
    server.AddCall(kExperimentsPath, Method::Post, Form::Open, ReplyKind::Json,
                   [&service](Call& call) { return service.Post(call); });
}

}  // namespace gameserver
