// Spreading a sent drawing as random games: the spreader's normal game is copied, for a few players of
// the random-game pool who share no game with him, into the bucket "virus" with his drawing; each
// receiver finds an "add_game" of game type 1 in his command queue and gets a push.
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <random>

#include "CommandQueueLines.h"
#include "GameServer.h"
#include "PlayerPools.h"
#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

constexpr char kViralBucket[] = "virus";
constexpr long long kMaxGameCount = 100000;
constexpr size_t kMaxViralMessageBytes = 1024;

struct SpreadSettings {
    int copies = 1;
    long long poolWindowSeconds = 240;
    long long cooldownSeconds = 60;
};

std::string NewViralId() {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    static std::mt19937_64 random{std::random_device{}()};
    std::string id(24, '0');
    for (char& c : id) c = kDigits[random() % (sizeof(kDigits) - 1)];
    return id;
}

std::string JsonText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

// The slot (0 or 1) of the player in the record's "Players"; -1 when he plays no part in it.
int SlotOf(const rapidjson::Value& record, long long user) {
    if (!record.HasMember("Players") || !record["Players"].IsArray()) return -1;
    const auto& players = record["Players"];
    for (rapidjson::SizeType i = 0; i < players.Size() && i < 2; ++i) {
        const auto& player = players[i];
        if (player.IsObject() && player.HasMember("UserID") && player["UserID"].IsUint64() &&
            static_cast<long long>(player["UserID"].GetUint64()) == user) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string DrawingKeyOf(const rapidjson::Value& record, int slot) {
    return PoolTextMember(record["Players"][static_cast<rapidjson::SizeType>(slot)], "DrawingKey");
}

// Whether the player's game list names the other player as an opponent.
bool ListsOpponent(Storage& storage, long long owner, long long opponent) {
    const auto list = storage.ReadBlob("", std::to_string(owner) + ":gamelist");
    rapidjson::Document entries;
    if (!list || !cocos2d::JsonReader::parse(list->data, entries) || !entries.IsArray()) return false;
    for (const auto& entry : entries.GetArray()) {
        if (entry.IsObject() && entry.HasMember("OpponentID") && entry["OpponentID"].IsUint64() &&
            static_cast<long long>(entry["OpponentID"].GetUint64()) == opponent) {
            return true;
        }
    }
    return false;
}

// Pool players alive within the window who share no game with the spreader, fewest copies first.
std::vector<long long> Receivers(Call& call, long long spreader, PlayerPools& pools,
                                 const SpreadSettings& settings) {
    std::vector<long long> found;
    for (const auto& [player, beat] : pools.lastHeartbeat) {
        if (player == spreader || call.now - beat > settings.poolWindowSeconds) continue;
        if (ListsOpponent(call.storage, player, spreader) || ListsOpponent(call.storage, spreader, player))
            continue;
        found.push_back(player);
    }
    std::stable_sort(found.begin(), found.end(), [&pools](long long a, long long b) {
        return pools.viralCopiesReceived[a] < pools.viralCopiesReceived[b];
    });
    if (found.size() > static_cast<size_t>(settings.copies))
        found.resize(static_cast<size_t>(settings.copies));
    return found;
}

void SetSlotKeys(rapidjson::Value& slot, long long user, const std::string& id,
                 rapidjson::Document::AllocatorType& a) {
    const std::string drawing = std::to_string(user) + ":drawing_" + id;
    const std::string guess = std::to_string(user) + ":guess_" + id;
    slot.RemoveMember("DrawingKey");
    slot.RemoveMember("GuessTrackKey");
    slot.AddMember("DrawingKey", rapidjson::Value(drawing.c_str(), a), a);
    slot.AddMember("GuessTrackKey", rapidjson::Value(guess.c_str(), a), a);
}

void SetInt(rapidjson::Document& record, const char* name, long long value) {
    record.RemoveMember(name);
    record.AddMember(rapidjson::Value(name, record.GetAllocator()),
                     rapidjson::Value(static_cast<int64_t>(value)), record.GetAllocator());
}

// The copy of the spreader's record for a receiver: the spreader in slot 1 with the drawing's new key,
// the receiver in slot 2, whose turn it is to watch the spreader's drawing. The turn is set, not taken
// from the record: the game asks for the spread once the drawing is stored, and the record with the
// move may still be on its way.
std::string CopyRecord(const rapidjson::Value& original, int spreaderSlot, long long spreader,
                       long long receiver, const std::string& id, long long now) {
    rapidjson::Document copy;
    copy.CopyFrom(original, copy.GetAllocator());
    auto& a = copy.GetAllocator();
    rapidjson::Value players(rapidjson::kArrayType);
    rapidjson::Value first(copy["Players"][static_cast<rapidjson::SizeType>(spreaderSlot)], a);
    SetSlotKeys(first, spreader, id, a);
    rapidjson::Value second(rapidjson::kObjectType);
    second.AddMember("UserID", rapidjson::Value(static_cast<uint64_t>(receiver)), a);
    SetSlotKeys(second, receiver, id, a);
    players.PushBack(first, a).PushBack(second, a);
    copy.RemoveMember("Players");
    copy.AddMember("Players", players, a);
    SetInt(copy, "CurrentPlayer", 2);
    SetInt(copy, "PendingDrawingPlayer", 1);
    SetInt(copy, "PendingGuessTrackPlayer", 0);
    SetInt(copy, "GameType", 1);
    SetInt(copy, "GameStartingType", 1);
    SetInt(copy, "CreationTime", now);
    SetInt(copy, "LastMoveTime", now);
    copy.RemoveMember("revision");
    return JsonText(copy);
}

// The spreader's "add_game" goes to the receiver's queue as the spreader's own line, within his share;
// false (and nothing added) when it does not fit.
bool AppendCommand(Storage& storage, long long receiver, long long spreader, const std::string& command) {
    const std::string key = std::to_string(receiver) + ":commandqueue";
    StoredBlob queue = storage.ReadBlob("", key).value_or(StoredBlob{receiver, "everyone", 0, ""});
    const std::string line = command + "\n";
    if (!CommandQueueLines::Refusal(storage, receiver, spreader, queue.data, line).empty()) return false;
    queue.revision += 1;
    queue.data = CommandQueueLines::Add(storage, receiver, spreader, queue.data, line);
    storage.WriteBlob("", key, queue);
    return true;
}

// The message as the receiver reads it: his name filled in, other placeholders taken out.
std::string MessageFor(const std::string& message, const std::string& receiverName) {
    std::string text;
    size_t at = 0;
    while (at < message.size()) {
        const size_t open = message.find("{{", at);
        const size_t close = open == std::string::npos ? std::string::npos : message.find("}}", open + 2);
        if (close == std::string::npos) {
            text += message.substr(at);
            break;
        }
        text += message.substr(at, open - at);
        if (message.compare(open + 2, close - open - 2, "push_receiver_username") == 0) text += receiverName;
        at = close + 2;
    }
    return text;
}

void GiveCopy(Call& call, PlayerPools& pools, const rapidjson::Value& record, int slot, long long spreader,
              long long receiver, const std::string& drawing, const std::string& message) {
    const std::string id = NewViralId();
    const std::string key = std::to_string(spreader) + ":game_" + id;
    const std::string command = "{\"Type\":\"add_game\",\"GameID\":" + JsonString(key) +
                                ",\"GameType\":1,\"SourceUserID\":" + std::to_string(spreader) +
                                ",\"IsFromRandomQueue\":false}";
    if (!AppendCommand(call.storage, receiver, spreader, command)) return;
    call.storage.WriteBlob(
        kViralBucket, key,
        {spreader, "everyone", 1, CopyRecord(record, slot, spreader, receiver, id, call.now)});
    call.storage.WriteBlob(kViralBucket, std::to_string(spreader) + ":drawing_" + id,
                           {spreader, "everyone", 1, drawing});
    const auto account = call.storage.AccountById(receiver);
    pools.Note(call.storage, spreader, receiver, "turn_event",
               MessageFor(message, account ? account->username : ""), 1);
    pools.viralCopiesReceived[receiver] += 1;
}

struct SpreadRequest {
    std::string gameId;
    std::string message;
};

std::optional<SpreadRequest> RequestOf(const Call& call) {
    const auto body = PoolJsonBody(call);
    if (!body) return std::nullopt;
    SpreadRequest request{PoolTextMember(*body, "game_id"), PoolTextMember(*body, "notif_msg")};
    if (request.gameId.empty() || !body->HasMember("game_count")) return std::nullopt;
    const auto& count = (*body)["game_count"];
    if (!count.IsInt64() || count.GetInt64() < 0 || count.GetInt64() > kMaxGameCount) return std::nullopt;
    if (request.message.empty() || request.message.size() > kMaxViralMessageBytes) return std::nullopt;
    return request;
}

PoolHandler SpreadCall(SpreadSettings settings) {
    return [settings](Call& call, long long user, PlayerPools& pools) {
        const auto request = RequestOf(call);
        if (!request) return call.Error("invalid_params");
        const auto game = call.storage.ReadBlob("", request->gameId);
        rapidjson::Document record;
        if (!game || !cocos2d::JsonReader::parse(game->data, record) || !record.IsObject())
            return call.Error("invalid_game");
        const int slot = SlotOf(record, user);
        if (slot < 0) return call.Error("invalid_game");
        const auto drawing = call.storage.ReadBlob("", DrawingKeyOf(record, slot));
        if (!drawing || drawing->data.empty()) return call.Error("invalid_game");
        const auto last = pools.lastSpread.find(user);
        if (last != pools.lastSpread.end() && call.now - last->second < settings.cooldownSeconds)
            return call.Error("too_soon");
        pools.lastSpread[user] = call.now;
        for (const long long receiver : Receivers(call, user, pools, settings))
            GiveCopy(call, pools, record, slot, user, receiver, drawing->data, request->message);
        return Envelope().ToReply();
    };
}

}  // namespace

void AddViralCalls(GameServer& server, const std::shared_ptr<PlayerPools>& pools) {
    const SpreadSettings settings{server.GetOptions().viralCopies, 2LL * server.GetOptions().pulseRateSeconds,
                                  server.GetOptions().viralSpreadCooldownSeconds};
    server.AddCall("mobile_controller/init_viral_game", Method::Post, Form::Signed, ReplyKind::Json,
                   WithPoolUser(pools, SpreadCall(settings)));
    server.AddCall("mobile_controller/leave_from_viral_pool", Method::Get, Form::Signed, ReplyKind::Json,
                   WithPoolUser(pools, [](Call&, long long user, PlayerPools& state) {
                       state.lastHeartbeat.erase(user);
                       return Envelope().ToReply();
                   }));
}

}  // namespace gameserver
