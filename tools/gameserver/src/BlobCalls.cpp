#include <zlib.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "CommandQueueLines.h"
#include "GameServer.h"
#include "InviteInstalls.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

using BundleWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Anyone logged in may read a blob. A player creates blobs under his own id only, and another's command
// queue (a sender makes it when it is missing). Only the owner appends to, stores over or destroys his
// blobs, whatever permission they were made with: his game list, user record, feature records,
// drawings and guesses. Two kinds differ: anyone appends to a command queue (whole lines in his own
// name, within his share; CommandQueueLines), and a game record is written and destroyed by the
// players it names as well (a random game's by the player it was spread to, whom its copy names). The
// login bundle is its owner's alone.
constexpr char kCommandQueueName[] = "commandqueue";

// The owner id of a key "owner:name": the digits it starts with; 0 for a key without ":". Nothing
// when the digits name a number beyond the range of an owner id.
std::optional<long long> OwnerOfKey(const std::string& key) {
    if (key.find(':') == std::string::npos) return 0;
    long long owner = 0;
    for (const char c : key) {
        if (c < '0' || c > '9') break;
        if (__builtin_mul_overflow(owner, 10, &owner) || __builtin_add_overflow(owner, c - '0', &owner)) {
            return std::nullopt;
        }
    }
    return owner;
}

// The checks every blob call starts with; a reply when one fails.
std::optional<Reply> Refuse(const Call& call, long long& user) {
    if (call.Param("key").empty()) return call.Error("missing_params");
    if (!OwnerOfKey(call.Param("key"))) return call.Error("invalid_params");
    user = call.SessionUser();
    if (user == 0) return call.Error("login");
    return std::nullopt;
}

// The feature blob "<owner>:incfeature" belongs to its owner alone, whatever permission it was made
// with, and holds at most a mebibyte.
constexpr char kFeatureBlobName[] = "incfeature";
constexpr size_t kMaxFeatureBlobBytes = 1 << 20;

bool IsFeatureBlob(const std::string& key) {
    const size_t colon = key.find(':');
    return colon != std::string::npos && key.compare(colon + 1, std::string::npos, kFeatureBlobName) == 0;
}

// The login bundle nests each record two levels down (the bundle, then its section), and the client
// reads no JSON nested deeper than its limit: a record nested deeper than this would make the
// bundle of every player who holds it unreadable.
constexpr unsigned kMaxRecordNesting = cocos2d::JsonReader::kMaxDepth - 2;

// How deep the brackets of the bytes nest, outside strings; the bytes need not be JSON, so that a
// record built up by appends is measured as it grows.
unsigned NestingOf(const std::string& data) {
    unsigned depth = 0;
    unsigned deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : data) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        if (c == '{' || c == '[') deepest = std::max(deepest, ++depth);
        if ((c == '}' || c == ']') && depth > 0) --depth;
    }
    return deepest;
}

std::optional<Reply> RefuseTooDeep(const Call& call, const std::string& data) {
    if (NestingOf(data) <= kMaxRecordNesting) return std::nullopt;
    return call.Error("invalid_params");
}

constexpr size_t kMaxQueueBundleBytes = CommandQueueLines::kMaxQueueBytes;

size_t EscapedLength(const std::string& text) {
    return CommandQueueLines::EscapedLength(text);
}

bool IsCommandQueue(const std::string& bucket, const std::string& key) {
    const size_t colon = key.find(':');
    return bucket.empty() && colon != std::string::npos &&
           key.compare(colon + 1, std::string::npos, kCommandQueueName) == 0;
}

// A command queue written whole (made, stored) is held to the same bound as one appended to.
std::optional<Reply> RefuseLongQueue(const Call& call) {
    if (!IsCommandQueue(call.Param("bucket"), call.Param("key"))) return std::nullopt;
    if (EscapedLength(call.body) <= kMaxQueueBundleBytes) return std::nullopt;
    return call.Error("invalid_params");
}

// Appended text is judged line by line: a stranger's unbalanced line is its own, and never makes the
// lines appended after it too deep. The first line goes on from the stored blob's unfinished last line.
std::optional<Reply> RefuseDeepLine(const Call& call, const std::string& stored) {
    const size_t lastBreak = stored.rfind('\n');
    std::string line = lastBreak == std::string::npos ? stored : stored.substr(lastBreak + 1);
    for (const char c : call.body) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (auto refused = RefuseTooDeep(call, line)) return refused;
        line.clear();
    }
    return RefuseTooDeep(call, line);
}

bool IsGameRecord(const std::string& bucket, const std::string& key) {
    const size_t colon = key.find(':');
    return (bucket.empty() || bucket == "virus") && colon != std::string::npos &&
           key.compare(colon + 1, 5, "game_") == 0;
}

// Whether the record's "Players" name the user.
bool NamesPlayer(const std::string& record, long long user) {
    rapidjson::Document game;
    if (!cocos2d::JsonReader::parse(record, game) || !game.IsObject()) return false;
    if (!game.HasMember("Players") || !game["Players"].IsArray()) return false;
    for (const auto& player : game["Players"].GetArray()) {
        if (player.IsObject() && player.HasMember("UserID") && player["UserID"].IsUint64() &&
            static_cast<long long>(player["UserID"].GetUint64()) == user)
            return true;
    }
    return false;
}

// Whether the user may store over, append to or destroy the stored blob.
bool MayReplace(const StoredBlob& blob, const std::string& bucket, const std::string& key, long long user) {
    if (blob.owner == user) return true;
    return IsGameRecord(bucket, key) && NamesPlayer(blob.data, user);
}

// A feature blob written by anyone but its owner, or too large; nothing for other keys.
std::optional<Reply> RefuseFeatureWrite(const Call& call, long long user) {
    const std::string key = call.Param("key");
    if (!IsFeatureBlob(key)) return std::nullopt;
    if (*OwnerOfKey(key) != user) return call.Error("permission");
    if (call.body.size() > kMaxFeatureBlobBytes) return call.Error("invalid_params");
    return std::nullopt;
}

// The shared checks and, for a call that writes, those of the feature blob and the command queue.
std::optional<Reply> RefuseWrite(const Call& call, long long& user) {
    if (auto refused = Refuse(call, user)) return refused;
    if (auto refused = RefuseLongQueue(call)) return refused;
    return RefuseFeatureWrite(call, user);
}

Reply Stored(const StoredBlob& blob) {
    return Envelope()
        .Set("blob-revision", blob.revision)
        .Set("blob-size", static_cast<long long>(blob.data.size()))
        .ToReply();
}

// Runs the change on the stored blob after the shared checks; "invalid_key" when there is none.
template <class Change>
Reply OnExisting(Call& call, bool ownerOnly, Change change) {
    long long user = 0;
    if (auto refused = Refuse(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    std::optional<StoredBlob> blob = call.storage.ReadBlob(bucket, key);
    if (!blob) return call.Error("invalid_key");
    if (ownerOnly && !MayReplace(*blob, bucket, key, user)) return call.Error("permission");
    return change(*blob, bucket, key);
}

// The owner wrote his queue whole (he clears it after running it): the senders' shares start afresh.
void NoteQueueWritten(Call& call, const std::string& bucket, const std::string& key) {
    if (IsCommandQueue(bucket, key)) CommandQueueLines::Cleared(call.storage, *OwnerOfKey(key));
}

// The lines a sender adds to a command queue: whole, deep within bounds, in his own name and share.
std::optional<Reply> RefuseQueueLines(Call& call, long long owner, long long user,
                                      const std::string& stored) {
    if (auto refused = RefuseDeepLine(call, "")) return refused;
    const std::string refusal = CommandQueueLines::Refusal(call.storage, owner, user, stored, call.body);
    if (!refusal.empty()) return call.Error(refusal.c_str());
    return std::nullopt;
}

Reply Create(Call& call) {
    long long user = 0;
    if (auto refused = RefuseWrite(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    const bool queue = IsCommandQueue(bucket, key);
    if (*OwnerOfKey(key) != user && !queue) return call.Error("permission");
    if (call.storage.ReadBlob(bucket, key)) return call.Error("existing_key");
    if (auto refused = RefuseTooDeep(call, call.body)) return *refused;
    StoredBlob blob{*OwnerOfKey(key), call.Param("permission"), 1, call.body};
    if (queue && user != blob.owner) {
        if (auto refused = RefuseQueueLines(call, blob.owner, user, "")) return *refused;
        blob.data = CommandQueueLines::Add(call.storage, blob.owner, user, "", call.body);
    }
    call.storage.WriteBlob(bucket, key, blob);
    return Stored(blob);
}

Reply Store(Call& call) {
    long long user = 0;
    if (auto refused = RefuseWrite(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    StoredBlob blob = call.storage.ReadBlob(bucket, key).value_or(StoredBlob{*OwnerOfKey(key), "", 0, ""});
    if (!MayReplace(blob, bucket, key, user)) return call.Error("permission");
    if (auto refused = RefuseTooDeep(call, call.body)) return *refused;
    blob.revision += 1;
    blob.data = call.body;
    call.storage.WriteBlob(bucket, key, blob);
    NoteQueueWritten(call, bucket, key);
    return Stored(blob);
}

// A player slot's first drawing is sent against revision 0, before any blob exists under its key:
// that store creates the blob at revision 1.
Reply CompareAndStore(Call& call) {
    long long user = 0;
    if (auto refused = RefuseWrite(call, user)) return *refused;
    const std::string bucket = call.Param("bucket");
    const std::string key = call.Param("key");
    if (auto refused = RefuseTooDeep(call, call.body)) return *refused;
    if (call.IntParam("revision") == 0 && !call.storage.ReadBlob(bucket, key)) {
        const StoredBlob blob{*OwnerOfKey(key), "", 1, call.body};
        if (!MayReplace(blob, bucket, key, user)) return call.Error("permission");
        call.storage.WriteBlob(bucket, key, blob);
        NoteQueueWritten(call, bucket, key);
        return Stored(blob);
    }
    return OnExisting(call, true,
                      [&call](StoredBlob& blob, const std::string& bucket, const std::string& key) {
                          if (blob.revision != call.IntParam("revision"))
                              return call.Error("revision_mismatch");
                          blob.revision += 1;
                          blob.data = call.body;
                          call.storage.WriteBlob(bucket, key, blob);
                          NoteQueueWritten(call, bucket, key);
                          return Stored(blob);
                      });
}

Reply AppendToQueue(Call& call, long long user, StoredBlob& blob, const std::string& bucket,
                    const std::string& key) {
    if (auto refused = RefuseQueueLines(call, blob.owner, user, blob.data)) return *refused;
    InviteInstalls::NoteAppendedLines(call, *OwnerOfKey(key), call.body);
    blob.revision += 1;
    blob.data = CommandQueueLines::Add(call.storage, blob.owner, user, blob.data, call.body);
    call.storage.WriteBlob(bucket, key, blob);
    return Stored(blob);
}

Reply Append(Call& call) {
    const long long user = call.SessionUser();
    const bool queue = IsCommandQueue(call.Param("bucket"), call.Param("key"));
    return OnExisting(
        call, !queue,
        [&call, user, queue](StoredBlob& blob, const std::string& bucket, const std::string& key) {
            // The owner's own lines are his to shape; the lines of others start on a line of their own.
            if (queue && user != blob.owner) return AppendToQueue(call, user, blob, bucket, key);
            if (auto refused = RefuseDeepLine(call, blob.data)) return *refused;
            if (EscapedLength(blob.data) + EscapedLength(call.body) > kMaxQueueBundleBytes)
                return call.Error("invalid_params");
            blob.revision += 1;
            blob.data += call.body;
            call.storage.WriteBlob(bucket, key, blob);
            return Stored(blob);
        });
}

Reply Destroy(Call& call) {
    return OnExisting(call, true,
                      [&call](StoredBlob& blob, const std::string& bucket, const std::string& key) {
                          if (blob.revision != call.IntParam("revision"))
                              return call.Error("revision_mismatch");
                          call.storage.DestroyBlob(bucket, key);
                          NoteQueueWritten(call, bucket, key);
                          return Envelope().ToReply();
                      });
}

Reply Read(Call& call) {
    return OnExisting(call, false, [](StoredBlob& blob, const std::string&, const std::string&) {
        return Reply::Blob(blob.data, blob.revision);
    });
}

Reply CompareAndRead(Call& call) {
    return OnExisting(call, false, [&call](StoredBlob& blob, const std::string&, const std::string&) {
        if (blob.revision == call.IntParam("revision")) return call.Error("revision_match");
        return Reply::Blob(blob.data, blob.revision);
    });
}

std::string Deflate(const std::string& text) {
    uLongf length = compressBound(static_cast<uLong>(text.size()));
    std::string packed(length, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), Z_BEST_COMPRESSION);
    packed.resize(length);
    return packed;
}

// The game inflates the login bundle into 2 MiB. The player's own records (his list, random-game list,
// queue, feature records and user record) go in whole; what they leave of it, less room for the names
// and the bundle's frame, goes to the records of his games and of other players in bundle order, each
// at most kMaxBundledRecordBytes. A record that does not fit is left out and named under "left_out"
// (by section: "games", "nudges", "vgames", "users"), for the game to read on its own: one stranger's
// oversized record can then never make the bundle too large and hide the player's games.
constexpr size_t kBundleInflateLimit = 2 * 1024 * 1024;
constexpr size_t kBundleFrameBytes = 64 * 1024;
constexpr size_t kMaxBundledRecordBytes = 64 * 1024;
// A name's quotes, colon and comma.
constexpr size_t kNameFrameBytes = 4;

class RecordBudget {
public:
    explicit RecordBudget(size_t ownBytes)
        : _left(ownBytes + kBundleFrameBytes < kBundleInflateLimit
                    ? kBundleInflateLimit - ownBytes - kBundleFrameBytes
                    : 0) {}
    // Whether a record of the section this long goes in, its name counted with it; one that does not is
    // named as left out, its name taken from what is left where it fits.
    bool Take(const char* section, const std::string& name, size_t length) {
        const size_t named = name.size() + kNameFrameBytes;
        if (length <= kMaxBundledRecordBytes && length + named <= _left) {
            _left -= length + named;
            return true;
        }
        _leftOut[section].push_back(name);
        _left -= std::min(_left, named);
        return false;
    }
    void WriteLeftOut(BundleWriter& writer) const {
        if (_leftOut.empty()) return;
        writer.Key("left_out");
        writer.StartObject();
        for (const auto& [section, names] : _leftOut) {
            writer.Key(section.c_str(), static_cast<rapidjson::SizeType>(section.size()));
            writer.StartArray();
            for (const std::string& name : names)
                writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
            writer.EndArray();
        }
        writer.EndObject();
    }

private:
    size_t _left;
    std::map<std::string, std::vector<std::string>> _leftOut;
};

// A stored record in its login form: its JSON with its revision added. Nothing when it is no JSON
// object.
std::optional<std::string> RecordText(const StoredBlob& blob) {
    rapidjson::Document record;
    if (!cocos2d::JsonReader::parse(blob.data, record) || !record.IsObject()) return std::nullopt;
    record.RemoveMember("revision");
    record.AddMember("revision", rapidjson::Value(static_cast<int64_t>(blob.revision)),
                     record.GetAllocator());
    rapidjson::StringBuffer buffer;
    BundleWriter writer(buffer);
    record.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void WriteRaw(BundleWriter& writer, const std::string& name, const std::string& text) {
    writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.RawValue(text.c_str(), text.size(), rapidjson::kObjectType);
}

// A stored record as a member of the login bundle, when it is a JSON object and the budget has room
// for it (without a budget: always).
bool WriteRecord(BundleWriter& writer, const std::string& name, const StoredBlob& blob, const char* section,
                 RecordBudget* budget) {
    // Far too large whatever its spacing: left out without reading it.
    if (budget != nullptr && blob.data.size() > 2 * kMaxBundledRecordBytes)
        return budget->Take(section, name, blob.data.size());
    const std::optional<std::string> text = RecordText(blob);
    if (!text) return false;
    if (budget != nullptr && !budget->Take(section, name, text->size())) return false;
    WriteRaw(writer, name, *text);
    return true;
}

std::string NameOf(const std::string& key) {
    return key.substr(key.find(':') + 1);
}

// The games of the list, each record with its revision; the user's nudge records.
void WriteGames(BundleWriter& writer, Call& call, const rapidjson::Value& list,
                const std::vector<std::pair<std::string, StoredBlob>>& own, RecordBudget& budget) {
    writer.Key("games");
    writer.StartObject();
    for (const auto& entry : list.GetArray()) {
        if (!entry.IsObject() || !entry.HasMember("ID") || !entry["ID"].IsString()) continue;
        const std::string id = entry["ID"].GetString();
        if (const std::optional<StoredBlob> game = call.storage.ReadBlob("", id))
            WriteRecord(writer, id, *game, "games", &budget);
    }
    writer.EndObject();
    writer.Key("nudges");
    writer.StartObject();
    for (const auto& [key, blob] : own) {
        if (NameOf(key).rfind("nudge_", 0) == 0) WriteRecord(writer, key, blob, "nudges", &budget);
    }
    writer.EndObject();
}

// The player's random-game list and, for the first 200 of its games, their records, all in the bucket
// "virus"; nothing before the player has such a list.
constexpr size_t kMaxBundledRandomGames = 200;

std::optional<StoredBlob> RandomGameList(Call& call, long long user) {
    return call.storage.ReadBlob("virus", std::to_string(user) + ":vgamelist");
}

void WriteRandomGames(BundleWriter& writer, Call& call, long long user, RecordBudget& budget) {
    const std::optional<StoredBlob> stored = RandomGameList(call, user);
    rapidjson::Document list;
    if (!stored || !cocos2d::JsonReader::parse(stored->data, list) || !list.IsArray()) return;
    writer.Key("vgamelist");
    writer.StartObject();
    writer.Key("revision");
    writer.Int64(stored->revision);
    writer.Key("value");
    list.Accept(writer);
    writer.EndObject();
    writer.Key("vgames");
    writer.StartObject();
    size_t written = 0;
    for (const auto& entry : list.GetArray()) {
        if (written == kMaxBundledRandomGames) break;
        if (!entry.IsObject() || !entry.HasMember("ID") || !entry["ID"].IsString()) continue;
        const std::string id = entry["ID"].GetString();
        if (const std::optional<StoredBlob> game = call.storage.ReadBlob("virus", id))
            written += WriteRecord(writer, id, *game, "vgames", &budget) ? 1 : 0;
    }
    writer.EndObject();
}

std::optional<StoredBlob> UserRecord(Call& call, long long user) {
    return call.storage.ReadBlob("", std::to_string(user) + ":user");
}

// The player's and the opponents' user records; the player's own goes in whole.
void WriteUsers(BundleWriter& writer, Call& call, long long user, const rapidjson::Value& list,
                RecordBudget& budget) {
    std::set<long long> users{user};
    for (const auto& entry : list.GetArray()) {
        if (entry.IsObject() && entry.HasMember("OpponentID") && entry["OpponentID"].IsInt64())
            users.insert(entry["OpponentID"].GetInt64());
    }
    writer.Key("users");
    writer.StartObject();
    for (const long long id : users) {
        if (const std::optional<StoredBlob> record = UserRecord(call, id))
            WriteRecord(writer, std::to_string(id), *record, "users", id == user ? nullptr : &budget);
    }
    writer.EndObject();
}

// The player's feature blob in its login form: its revision and its stored array as JSON. Left out
// when the player has none or its bytes are no array.
void WriteFeatures(BundleWriter& writer, Call& call, long long user) {
    writer.Key("incfeature");
    writer.StartObject();
    const std::string owner = std::to_string(user);
    const std::optional<StoredBlob> features = call.storage.ReadBlob("", owner + ":" + kFeatureBlobName);
    rapidjson::Document value;
    if (features && cocos2d::JsonReader::parse(features->data, value) && value.IsArray()) {
        writer.Key(owner.c_str(), static_cast<rapidjson::SizeType>(owner.size()));
        writer.StartObject();
        writer.Key("revision");
        writer.Int64(features->revision);
        writer.Key("value");
        value.Accept(writer);
        writer.EndObject();
    }
    writer.EndObject();
}

// What the player's own records take of the login bundle.
size_t OwnBundleBytes(Call& call, long long user, const StoredBlob& gamelist,
                      const std::optional<StoredBlob>& queue) {
    size_t bytes = gamelist.data.size() + (queue ? EscapedLength(queue->data) : 0);
    if (const auto randomGames = RandomGameList(call, user)) bytes += randomGames->data.size();
    if (const auto features = call.storage.ReadBlob("", std::to_string(user) + ":" + kFeatureBlobName))
        bytes += features->data.size();
    if (const auto record = UserRecord(call, user)) bytes += record->data.size();
    return bytes;
}

// The login bundle, compressed: the player's games with their nudges, game list, user records,
// command queue and coins, and the records left out of it (RecordBudget); its revision is that of the
// game list. A player without a game list has
// no bundle yet ("invalid_key").
Reply InitApp(Call& call) {
    long long caller = 0;
    if (auto refused = Refuse(call, caller)) return *refused;
    if (*OwnerOfKey(call.Param("key")) != caller) return call.Error("permission");
    return OnExisting(call, false, [&call](StoredBlob& gamelist, const std::string&, const std::string& key) {
        const long long user = *OwnerOfKey(key);
        rapidjson::Document list;
        if (!cocos2d::JsonReader::parse(gamelist.data, list) || !list.IsArray()) list.SetArray();
        const auto own = call.storage.BlobsOf(user);
        const std::optional<StoredBlob> queue =
            call.storage.ReadBlob("", std::to_string(user) + ":commandqueue");
        RecordBudget budget(OwnBundleBytes(call, user, gamelist, queue));
        rapidjson::StringBuffer buffer;
        BundleWriter writer(buffer);
        writer.StartObject();
        WriteGames(writer, call, list, own, budget);
        writer.Key("gamelist");
        writer.StartObject();
        writer.Key("revision");
        writer.Int64(gamelist.revision);
        writer.Key("value");
        list.Accept(writer);
        writer.EndObject();
        WriteRandomGames(writer, call, user, budget);
        WriteUsers(writer, call, user, list, budget);
        writer.Key("commandqueue");
        writer.StartObject();
        if (queue) {
            writer.Key(std::to_string(user).c_str());
            writer.StartObject();
            writer.Key("value");
            writer.String(queue->data.data(), static_cast<rapidjson::SizeType>(queue->data.size()));
            writer.Key("revision");
            writer.Int64(queue->revision);
            writer.EndObject();
        }
        writer.EndObject();
        writer.Key("currencybalance");
        writer.StartObject();
        writer.Key("gc_mqhr_hard");
        writer.Int64(call.storage.Coins(user));
        writer.EndObject();
        WriteFeatures(writer, call, user);
        budget.WriteLeftOut(writer);
        writer.EndObject();
        return Reply::Blob(Deflate(std::string(buffer.GetString(), buffer.GetSize())), gamelist.revision);
    });
}

}  // namespace

void AddBlobCalls(GameServer& server) {
    const auto json = ReplyKind::Json;
    const auto blob = ReplyKind::HeaderBlob;
    server.AddCall("mobile_controller/blob/create", Method::Post, Form::Plain, json, Create);
    server.AddCall("mobile_controller/blob/store", Method::Post, Form::Plain, json, Store);
    server.AddCall("mobile_controller/blob/cas", Method::Post, Form::Plain, json, CompareAndStore);
    server.AddCall("mobile_controller/blob/append", Method::Post, Form::Plain, json, Append);
    server.AddCall("mobile_controller/blob/read", Method::Get, Form::Plain, blob, Read);
    server.AddCall("mobile_controller/blob/car", Method::Get, Form::Plain, blob, CompareAndRead);
    server.AddCall("mobile_controller/blob/destroy", Method::Get, Form::Plain, json, Destroy);
    server.AddCall("mobile_controller/blob/init_app", Method::Get, Form::Plain, blob, InitApp);
}

}  // namespace gameserver
