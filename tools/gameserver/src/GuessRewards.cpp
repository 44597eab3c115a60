#include "GuessRewards.h"

#include <rapidjson/document.h>
#include <zlib.h>

#include <optional>

#include "Storage.h"
#include "base/JsonReader.h"

namespace gameserver {

namespace {

const char kTurnTally[] = "guess_turns";
const char kDrawingTally[] = "guess_rewards";
// How far back a late claim may reach, in turns and in drawings of the opponent.
constexpr long long kLookedBack = 64;
// The word block sits at the start of a track: a few hundred bytes at most.
constexpr size_t kTrackHeadBytes = 1024;
// Track command codes and the header's time codes the word block is read with.
constexpr unsigned kVersionCode = 11;
constexpr unsigned kWordCode = 0;
constexpr unsigned kTimeNone = 3;

// The first bytes of a track, inflated when it was stored as gzip data.
std::string HeadOf(const std::string& track) {
    const bool gzip = track.size() >= 2 && static_cast<unsigned char>(track[0]) == 0x1F &&
                      static_cast<unsigned char>(track[1]) == 0x8B;
    if (!gzip) return track.substr(0, kTrackHeadBytes);
    std::string head(kTrackHeadBytes, '\0');
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return "";
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(track.data()));
    stream.avail_in = static_cast<uInt>(track.size());
    stream.next_out = reinterpret_cast<Bytef*>(head.data());
    stream.avail_out = static_cast<uInt>(head.size());
    inflate(&stream, Z_SYNC_FLUSH);
    head.resize(head.size() - stream.avail_out);
    inflateEnd(&stream);
    return head;
}

// Reads one command header at `at`: its code, with `at` moved past the header and its time.
std::optional<unsigned> HeaderAt(const std::string& bytes, size_t& at) {
    if (at >= bytes.size()) return std::nullopt;
    const unsigned header = static_cast<unsigned char>(bytes[at++]);
    const unsigned timeCode = header & 0x0F;
    if (timeCode > kTimeNone) return std::nullopt;
    at += timeCode == kTimeNone ? 0 : timeCode + 1;
    return header >> 4;
}

// A player of a game record: his id and the keys of his drawing and guess track.
struct Slot {
    long long user = 0;
    std::string drawingKey;
    std::string guessKey;
};

std::string TextMember(const rapidjson::Value& object, const char* name) {
    const auto member = object.FindMember(name);
    return member != object.MemberEnd() && member->value.IsString()
               ? std::string(member->value.GetString(), member->value.GetStringLength())
               : std::string();
}

// The game record of the bucket and key when it names both players; its turn count and the two slots.
struct Game {
    long long turn = 0;
    // Whether the record's current player is the player: the opponent's move brought the turn to him.
    bool playersTurn = false;
    Slot player;
    Slot opponent;
};

std::optional<Game> GameOf(Storage& storage, const std::string& bucket, const std::string& key, long long user,
                           long long opponent) {
    const std::optional<StoredBlob> blob = storage.ReadBlob(bucket, key);
    rapidjson::Document record;
    if (!blob || !cocos2d::JsonReader::parse(blob->data, record) || !record.IsObject()) return std::nullopt;
    const auto players = std::as_const(record).FindMember("Players");
    if (players == std::as_const(record).MemberEnd() || !players->value.IsArray()) return std::nullopt;
    Game game;
    const auto current = std::as_const(record).FindMember("CurrentPlayer");
    const long long currentSlot =
        current != std::as_const(record).MemberEnd() && current->value.IsInt64() ? current->value.GetInt64() : 0;
    long long number = 0;
    for (const auto& entry : players->value.GetArray()) {
        ++number;
        if (!entry.IsObject() || !entry.HasMember("UserID") || !entry["UserID"].IsUint64()) continue;
        const long long id = static_cast<long long>(entry["UserID"].GetUint64());
        Slot slot{id, TextMember(entry, "DrawingKey"), TextMember(entry, "GuessTrackKey")};
        if (id == user) {
            game.player = slot;
            game.playersTurn = number == currentSlot;
        }
        if (id == opponent) game.opponent = slot;
    }
    if (game.player.user == 0 || game.opponent.user == 0) return std::nullopt;
    const auto turns = std::as_const(record).FindMember("TotalTurns");
    if (turns != std::as_const(record).MemberEnd() && turns->value.IsInt64()) game.turn = turns->value.GetInt64();
    return game;
}

// The newest of newest, newest - step, ... down to lowest (looking back kLookedBack) that the tally holds
// unpaid under the prefix.
std::optional<long long> Unpaid(Storage& storage, const char* tally, long long user, const std::string& prefix,
                                long long newest, long long lowest, long long step) {
    for (long long at = newest; at >= lowest && newest - at < kLookedBack; at -= step) {
        if (storage.Tally(tally, user, prefix + std::to_string(at)) == 0) return at;
    }
    return std::nullopt;
}

// Pays for one game of the opponent's drawing key in the bucket, when it is owed; 0 otherwise.
long long ClaimGame(Call& call, long long user, long long opponent, const std::string& bucket,
                    const std::string& drawingKey, long long drawingRevision) {
    const std::string unique = drawingKey.substr(drawingKey.find(":drawing_") + 9);
    for (const long long creator : {user, opponent}) {
        const std::string gameKey = std::to_string(creator) + ":game_" + unique;
        const std::optional<Game> game = GameOf(call.storage, bucket, gameKey, user, opponent);
        if (!game || game->opponent.drawingKey != drawingKey) continue;
        // The player's own guess track, which only he can store.
        const std::string& guessKey = game->player.guessKey;
        if (guessKey.rfind(std::to_string(user) + ":", 0) != 0 || !call.storage.ReadBlob(bucket, guessKey))
            continue;
        const std::string turns = bucket + "/" + gameKey + "@";
        const std::string drawings = bucket + "/" + drawingKey + "@";
        // Turns alternate: the player guesses in every other one, the newest being the current turn while
        // it is his, or the one before once he drew (a claim held back past his own move).
        const long long newestGuess = game->playersTurn ? game->turn : game->turn - 1;
        const std::optional<long long> turn = Unpaid(call.storage, kTurnTally, user, turns, newestGuess, 0, 2);
        const std::optional<long long> drawn =
            Unpaid(call.storage, kDrawingTally, user, drawings, drawingRevision, 1, 1);
        if (!turn || !drawn) return 0;
        call.storage.AddTally(kTurnTally, user, turns + std::to_string(*turn), 1, call.now);
        call.storage.AddTally(kDrawingTally, user, drawings + std::to_string(*drawn), 1, call.now);
        const std::optional<StoredBlob> drawing = call.storage.ReadBlob(bucket, drawingKey);
        return GuessRewards::WordValueOf(drawing ? drawing->data : "");
    }
    return 0;
}

}  // namespace

long long GuessRewards::WordValueOf(const std::string& track) {
    const std::string head = HeadOf(track);
    size_t at = 0;
    if (HeaderAt(head, at) != kVersionCode || at >= head.size()) return 1;
    // Word blocks before version 2 carry the word alone.
    if (static_cast<unsigned char>(head[at++]) < 2) return 1;
    if (HeaderAt(head, at) != kWordCode) return 1;
    // Sub-version, the category's length (inverted) and the category, then the inverted difficulty
    // class and word value.
    if (at + 2 > head.size()) return 1;
    const size_t categoryLength = static_cast<unsigned char>(~static_cast<unsigned char>(head[at + 1]));
    at += 2 + categoryLength + 1;
    if (at >= head.size()) return 1;
    const long long value = static_cast<unsigned char>(~static_cast<unsigned char>(head[at]));
    return value >= 1 && value <= 9 ? value : 1;
}

long long GuessRewards::Claim(Call& call, long long user, long long opponent) {
    if (opponent <= 0 || opponent == user) return 0;
    for (const char* bucket : {"", "virus"}) {
        for (const auto& [key, revision] : call.storage.KeysOf(opponent, bucket, "drawing_")) {
            if (const long long coins = ClaimGame(call, user, opponent, bucket, key, revision)) return coins;
        }
    }
    return 0;
}

}  // namespace gameserver
