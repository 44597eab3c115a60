// Pushes between players, as a stand-in for the phone makers' push services: each push is noted for
// its receiver (200 kept, shared out among their senders) and reaches a device only when he stored a
// token; the stand-in device fetches what reached it, with its badge, through "device_pushes". Tokens,
// pushes and badges are kept in the file: a restart of this server loses no device and no push on its
// way.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>

#include "GameServer.h"
#include "PlayerPools.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

// Both text limits count bytes, not characters: an alert made only of 4-byte UTF-8 characters may
// hold 256 of them.
constexpr size_t kMaxAlertBytes = 1024;
constexpr size_t kMaxPushNameBytes = 64;
constexpr size_t kMaxBulkIds = 500;
// Smaller than the 200 pushes kept for a receiver, so a device that is far behind fetches several
// times, each time passing the last id it got as "after".
constexpr size_t kPushesPerFetch = 50;
const char kPushSequence[] = "push_ids";

// Each helper below runs this before touching a push table, and IF NOT EXISTS makes the repeats
// harmless. The table has to exist before its index is made and its columns are looked up.
void CreatePushTables(Storage& storage) {
    storage.Run("CREATE TABLE IF NOT EXISTS push_tokens(token BLOB PRIMARY KEY, owner INTEGER NOT NULL)");
    storage.Run(
        "CREATE TABLE IF NOT EXISTS push_notes(id INTEGER PRIMARY KEY, receiver INTEGER NOT NULL, name BLOB NOT "
        "NULL, alert BLOB NOT NULL, badge INTEGER NOT NULL, delivered INTEGER NOT NULL, sender INTEGER NOT NULL "
        "DEFAULT 0)");
    // Serves the queries that pick one receiver's pushes in id order: the device fetch and the
    // pruning in Note.
    storage.Run("CREATE INDEX IF NOT EXISTS push_notes_by_receiver ON push_notes(receiver, id)");
    // Files made before pushes named their sender: their pushes count as one unknown sender's.
    if (storage.Rows("SELECT 1 FROM pragma_table_info('push_notes') WHERE name = 'sender'").empty())
        storage.Run("ALTER TABLE push_notes ADD COLUMN sender INTEGER NOT NULL DEFAULT 0");
    storage.Run("CREATE TABLE IF NOT EXISTS push_badges(user INTEGER PRIMARY KEY, badge INTEGER NOT NULL)");
}

// Rows hands columns back as text. An empty column reads as 0; text that is no number makes
// std::stoll throw.
long long Number(const std::string& text) {
    return text.empty() ? 0 : std::stoll(text);
}

// The owner of a stored token; 0 when no player stored it.
long long OwnerOfToken(Storage& storage, const std::string& token) {
    CreatePushTables(storage);
    const auto rows = storage.Rows("SELECT owner FROM push_tokens WHERE token = ?", {token});
    return rows.empty() ? 0 : Number(rows[0][0]);
}

// One stored token is enough; a player may own several, one for each device.
bool HasToken(Storage& storage, long long user) {
    CreatePushTables(storage);
    return !storage.Rows("SELECT 1 FROM push_tokens WHERE owner = ? LIMIT 1", {user}).empty();
}

// A player without a row has badge 0, so no row is needed until his first delivered push or reset.
int BadgeOf(Storage& storage, long long user) {
    CreatePushTables(storage);
    const auto rows = storage.Rows("SELECT badge FROM push_badges WHERE user = ?", {user});
    return rows.empty() ? 0 : static_cast<int>(Number(rows[0][0]));
}

void SetBadge(Storage& storage, long long user, int badge) {
    CreatePushTables(storage);
    storage.Run("INSERT OR REPLACE INTO push_badges(user, badge) VALUES(?, ?)",
                {user, static_cast<long long>(badge)});
}

// Walks the text one character at a time: the lead byte gives the length, and each following byte
// must start with the bits 10. For the bytes C3 A9, C3 >> 5 is 6, so the length is 2, and A9 >> 6
// is 2, so the pair passes. Empty text passes too; ContentOf refuses it separately.
bool IsUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const size_t length = lead < 0x80           ? 1
                              : (lead >> 5) == 0x6  ? 2
                              : (lead >> 4) == 0xE  ? 3
                              : (lead >> 3) == 0x1E ? 4
                                                    : 0;
        // The length is checked against the end of the text before the loop below reads the
        // following bytes. A lead byte that fits no pattern, such as a stray continuation byte,
        // has length 0 and would otherwise leave i standing still.
        if (length == 0 || i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return false;
        }
        i += length;
    }
    return true;
}

// Note prints the name to the server's output, so limiting it to lower-case letters and
// underscores also keeps line breaks out of that line.
bool IsPushName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPushNameBytes) return false;
    for (const char c : name) {
        if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
    }
    return true;
}

// The alert, name and badge of a push body; nullopt when one is out of bounds.
struct PushContent {
    std::string alert;
    std::string name;
    int badge = 0;
};

std::optional<PushContent> ContentOf(const rapidjson::Value& body) {
    // PoolTextMember gives "" for a missing or non-string member, so the emptiness checks below
    // refuse those as well.
    PushContent content{PoolTextMember(body, "alert"), PoolTextMember(body, "name"), 0};
    if (content.alert.empty() || content.alert.size() > kMaxAlertBytes || !IsUtf8(content.alert))
        return std::nullopt;
    if (!IsPushName(content.name)) return std::nullopt;
    // The badge must be present, even when it is 0, which adds nothing to the receiver's count. No
    // upper bound is set here; Note caps the value.
    if (!body.HasMember("badge") || !body["badge"].IsInt() || body["badge"].GetInt() < 0) return std::nullopt;
    content.badge = body["badge"].GetInt();
    return content;
}

// The token as sent: from the query, or from the body's "token".
std::string TokenOf(const Call& call, bool inBody) {
    // Gives "" when the token is absent or the body is no JSON object; the callers answer that
    // with "invalid_params".
    if (!inBody) return call.Param("token");
    const auto body = PoolJsonBody(call);
    return body ? PoolTextMember(*body, "token") : "";
}

Handler StoreTokenCall(const std::shared_ptr<PlayerPools>& pools, bool inBody) {
    return WithPoolUser(pools, [inBody](Call& call, long long user, PlayerPools&) {
        const std::string token = TokenOf(call, inBody);
        if (token.empty()) return call.Error("invalid_params");
        // A device's token belongs to the player who stored it last.
        CreatePushTables(call.storage);
        // The token is the primary key, so storing it for a second player moves the row to him. If
        // it was the first player's only token, later pushes to that player are noted as
        // undelivered.
        call.storage.Run("INSERT OR REPLACE INTO push_tokens(token, owner) VALUES(?, ?)", {token, user});
        return Envelope().ToReply();
    });
}

Reply RemoveTokenCall(Call& call, long long user, PlayerPools&) {
    const std::string token = TokenOf(call, true);
    if (token.empty()) return call.Error("invalid_params");
    CreatePushTables(call.storage);
    // Matching the owner as well means a late removal by a former owner leaves the row of the
    // player who stored the token since. The answer is a success even when no row matched.
    call.storage.Run("DELETE FROM push_tokens WHERE token = ? AND owner = ?", {token, user});
    return Envelope().ToReply();
}

// The badge is kept per player, not per device, so a reset from one device clears the count that
// his other devices fetch too.
Reply ResetBadgeCall(Call& call, long long user, PlayerPools&) {
    if (TokenOf(call, true).empty()) return call.Error("invalid_params");
    SetBadge(call.storage, user, 0);
    return Envelope().ToReply();
}

Reply PushCall(Call& call, long long user, PlayerPools& pools) {
    const auto body = PoolJsonBody(call);
    const auto content = body ? ContentOf(*body) : std::nullopt;
    if (!content) return call.Error("invalid_params");
    const long long receiver = call.IntParam("mobile_user_id");
    // Checked before Note, so that no push is stored for a receiver without an account.
    if (!call.storage.AccountById(receiver)) return call.Error("invalid_account");
    pools.Note(call.storage, user, receiver, content->name, content->alert, content->badge);
    return Envelope().ToReply();
}

// The receivers of a bulk push: each listed player once; nullopt when the list is malformed or long.
std::optional<std::set<long long>> BulkReceivers(const rapidjson::Value& body) {
    std::set<long long> receivers;
    size_t listed = 0;
    // Both lists count towards the limit although only "gamelist_ids" yields receivers: 300 game
    // ids and 250 social ids make 550 and are refused. Repeated ids count here too, and the set
    // drops them afterwards.
    for (const char* member : {"gamelist_ids", "facebook_ids"}) {
        if (!body.HasMember(member)) continue;
        if (!body[member].IsArray()) return std::nullopt;
        listed += body[member].Size();
        if (listed > kMaxBulkIds) return std::nullopt;
    }
    // An empty set is not an error: a body with social ids alone is answered with success and
    // sends nothing, while nullopt becomes "invalid_params".
    if (!body.HasMember("gamelist_ids")) return receivers;
    for (const auto& id : body["gamelist_ids"].GetArray()) {
        if (!id.IsUint64()) return std::nullopt;
        receivers.insert(static_cast<long long>(id.GetUint64()));
    }
    return receivers;
}

// Social ids name no account here: this server knows no social network's players.
Reply BulkPushCall(Call& call, long long user, PlayerPools& pools) {
    const auto body = PoolJsonBody(call);
    const auto content = body ? ContentOf(*body) : std::nullopt;
    const auto receivers = content ? BulkReceivers(*body) : std::nullopt;
    if (!receivers) return call.Error("invalid_params");
    for (const long long receiver : *receivers) {
        // Ids without an account are passed over, so one stale id does not stop the push to the
        // others, unlike in PushCall.
        if (call.storage.AccountById(receiver))
            pools.Note(call.storage, user, receiver, content->name, content->alert, content->badge);
    }
    return Envelope().ToReply();
}

void WritePush(rapidjson::Writer<rapidjson::StringBuffer>& writer, const NotedPush& push) {
    writer.StartObject();
    writer.Key("id");
    writer.Int64(push.id);
    writer.Key("name");
    writer.String(push.name.c_str(), static_cast<rapidjson::SizeType>(push.name.size()));
    writer.Key("alert");
    writer.String(push.alert.c_str(), static_cast<rapidjson::SizeType>(push.alert.size()));
    writer.Key("badge");
    writer.Int(push.badge);
    writer.EndObject();
}

// The stand-in device asks, by its token, for the pushes that reached it after the id it last saw.
Handler DevicePushesCall() {
    // Not wrapped in WithPoolUser: the token, not a session, tells whose pushes are meant. A token
    // that no player stored gets an empty list and badge 0.
    return [](Call& call) {
        const std::string token = call.Param("token");
        if (token.empty()) return call.Error("invalid_params");
        const long long owner = OwnerOfToken(call.storage, token);
        const long long after = call.IntParam("after");
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartArray();
        if (owner != 0) {
            // Fetching neither deletes nor marks a push, so the same "after" can be asked again
            // when an answer was lost. With 120 pushes waiting, successive fetches return 50, 50
            // and 20.
            const auto rows = call.storage.Rows(
                "SELECT id, name, alert, badge FROM push_notes WHERE receiver = ? AND delivered = 1 AND id > ? "
                "ORDER BY id LIMIT ?",
                {owner, after, static_cast<long long>(kPushesPerFetch)});
            for (const auto& row : rows)
                WritePush(writer, {Number(row[0]), row[1], row[2], static_cast<int>(Number(row[3])), true});
        }
        writer.EndArray();
        return Envelope()
            .SetRaw("pushes", std::string(buffer.GetString(), buffer.GetSize()))
            .Set("badge", owner != 0 ? BadgeOf(call.storage, owner) : 0)
            .ToReply();
    };
}

}  // namespace

void PlayerPools::Note(Storage& storage, long long sender, long long receiver, const std::string& name,
                       const std::string& alert, int badge) {
    // Settled once, when the push is noted: storing a token later does not make earlier pushes
    // fetchable.
    const bool delivered = HasToken(storage, receiver);
    // Kept in the file: a device's "seen up to" id stays below every push noted after a restart.
    lastPushId = storage.NextInSequence(kPushSequence, lastPushId);
    storage.Run(
        "INSERT INTO push_notes(id, receiver, name, alert, badge, delivered, sender) VALUES(?, ?, ?, ?, ?, ?, ?)",
        {lastPushId, receiver, name, alert, static_cast<long long>(badge), delivered ? 1LL : 0LL, sender});
    // The new push is already in the count, as are undelivered ones. Each call adds one row, so
    // removing one row is enough to return to the limit.
    const auto kept = storage.Rows("SELECT COUNT(*) FROM push_notes WHERE receiver = ?", {receiver});
    if (!kept.empty() && Number(kept[0][0]) > static_cast<long long>(kPushesKept)) {
        // The inner query picks the sender with the most pushes, on a tie the one holding the
        // oldest. With 150 from A and 51 from B, A's oldest goes, even if B sent the new one.
        storage.Run(
            "DELETE FROM push_notes WHERE id = (SELECT id FROM push_notes WHERE receiver = ? AND sender = (SELECT "
            "sender FROM push_notes WHERE receiver = ? GROUP BY sender ORDER BY COUNT(*) DESC, MIN(id) LIMIT 1) "
            "ORDER BY id LIMIT 1)",
            {receiver, receiver});
    }
    if (delivered)
        SetBadge(storage, receiver, std::min(kMaxBadge, BadgeOf(storage, receiver) + std::min(badge, kMaxBadge)));
    std::printf("gameserver: push %s to %lld (%zu bytes), %s\n", name.c_str(), receiver, alert.size(),
                delivered ? "delivered" : "no device");
    // Flushed so that the line shows at once even when the output goes to a pipe or a file.
    std::fflush(stdout);
}

// The returned handler holds its own shared_ptr, so the pools live as long as any call that uses
// them, and all handlers made from the same pointer share one state.
Handler WithPoolUser(const std::shared_ptr<PlayerPools>& pools, PoolHandler handler) {
    return [pools, handler](Call& call) {
        const long long user = call.SessionUser();
        if (user == 0) return call.Error("login");
        return handler(call, user, *pools);
    };
}

std::optional<rapidjson::Document> PoolJsonBody(const Call& call) {
    rapidjson::Document body;
    // The object check matters to callers: HasMember, here and in PoolTextMember, may only be used
    // on a JSON object.
    if (!cocos2d::JsonReader::parse(call.body, body) || !body.IsObject()) return std::nullopt;
    return body;
}

// A missing member and one of another type both give "", so callers cannot tell them apart.
// Copying by length keeps any zero bytes inside the text.
std::string PoolTextMember(const rapidjson::Value& object, const char* name) {
    if (!object.HasMember(name) || !object[name].IsString()) return "";
    return std::string(object[name].GetString(), object[name].GetStringLength());
}

void AddPushCalls(GameServer& server, const std::shared_ptr<PlayerPools>& pools) {
    const auto post = [&](const char* path, PoolHandler handler) {
        server.AddCall(path, Method::Post, Form::Signed, ReplyKind::Json,
                       WithPoolUser(pools, std::move(handler)));
    };
    // The two store calls bypass the post helper because StoreTokenCall already wraps its handler
    // in WithPoolUser, and this one is a GET with the token in the query.
    server.AddCall("mobile_controller/store_apns_token", Method::Get, Form::Signed, ReplyKind::Json,
                   StoreTokenCall(pools, false));
    server.AddCall("mobile_controller/store_c2dm_token", Method::Post, Form::Signed, ReplyKind::Json,
                   StoreTokenCall(pools, true));
    post("mobile_controller/remove_token", RemoveTokenCall);
    post("mobile_controller/reset_notification_badge", ResetBadgeCall);
    post("mobile_controller/ios_push_notification", PushCall);
    post("mobile_controller/bulk_push_notification", BulkPushCall);
    server.AddCall("mobile_controller/device_pushes", Method::Get, Form::Signed, ReplyKind::Json,
                   DevicePushesCall());
}

}  // namespace gameserver
