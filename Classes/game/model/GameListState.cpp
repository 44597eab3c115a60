/*
 * Keeps a player's games as an ordered list and answers questions about it, such as whose turn it
 * is and which game to play next. The entries are owned by _entries, while _byId and _byOpponent
 * hold plain pointers to them, so adding, removing and clearing must change all three together.
 * Lists come in from JSON or a server blob through AddGameToGameList and go out through ToJson.
 * Turns, move times and streaks are looked up in GameDataManager by entry id. GetLocalGame
 * reorders the list itself, so later reads and saves see the new order.
 */
#include "game/model/GameListState.h"

#include <algorithm>

#include "ExperimentManager.h"
#include "GameDataManager.h"
#include "ServerBlob.h"
#include "YondelServer.h"
#include "game/model/GameData.h"

namespace {

constexpr int kSecondsPerDay = 86400;
constexpr int kRecentDays = 7;
// Experiment values that GetLocalGame acts on; with any other value the list is sorted by last
// move alone.
constexpr int kLatestFirstThenStreak = 2;
constexpr int kStreakFirst = 3;

GameData* RecordOf(const GameListState::Entry& entry) {
    return GameDataManager::GetInstance()->FindGameStateByUniqueID(entry.id);
}

GameData* KeyedRecord(const GameListState::Entry& entry) {
    return GameDataManager::GetInstance()->GetGameData(entry.id);
}

bool LaterMove(const std::unique_ptr<GameListState::Entry>& a,
               const std::unique_ptr<GameListState::Entry>& b) {
    const GameData* first = RecordOf(*a);
    const GameData* second = RecordOf(*b);
    return first != nullptr && second != nullptr && first->GetLastMoveTime() > second->GetLastMoveTime();
}

bool LongerStreak(const std::unique_ptr<GameListState::Entry>& a,
                  const std::unique_ptr<GameListState::Entry>& b) {
    const GameData* first = RecordOf(*a);
    const GameData* second = RecordOf(*b);
    return first != nullptr && second != nullptr && first->GetCurrentStreak() > second->GetCurrentStreak();
}

}  // namespace

GameListState::~GameListState() = default;

// The maps go first, so that they never point at freed entries. Owner and revision stay as they
// are.
void GameListState::Clear() {
    _byId.clear();
    _byOpponent.clear();
    _entries.clear();
}

// Appends to the current list without clearing it. When an id occurs twice, the first element
// wins, and the result is still true.
bool GameListState::ReadFromJson(const rapidjson::Value& array) {
    if (!array.IsArray()) return false;
    for (const auto& element : array.GetArray()) {
        std::string id;
        RecordJson::ReadString(element, "ID", id);
        uint64_t opponent = 0;
        RecordJson::ReadUint64(element, "OpponentID", opponent);
        int32_t creationTime = 0;
        RecordJson::ReadInt(element, "CreationTime", creationTime);
        bool isRandom = false;
        bool marked = false;
        RecordJson::ReadBool(element, "IsRandom", isRandom);
        RecordJson::ReadBool(element, "MarkedForDelete", marked);
        AddGameToGameList(id.c_str(), opponent, isRandom, marked, creationTime);
    }
    return true;
}

// A blob that is no list leaves the list and its revision as they were: saving an emptied list would
// wipe the player's games on the server.
bool GameListState::ReadFromBlob(const ServerBlob* blob) {
    if (blob == nullptr) return false;
    rapidjson::Document document;
    if (!RecordJson::Parse(*blob, document) || !document.IsArray()) return false;
    // Clearing has to wait until the parse and the array check have passed; it is needed because
    // ReadFromJson only appends.
    Clear();
    _revision = static_cast<unsigned long long>(blob->GetRevision());
    return ReadFromJson(document);
}

std::string GameListState::ToJson() const {
    rapidjson::StringBuffer buffer;
    RecordJson::Writer w(buffer);
    w.StartArray();
    for (const auto& entry : _entries) {
        w.StartObject();
        RecordJson::WriteString(w, "ID", entry->id);
        w.Key("OpponentID");
        w.Uint64(entry->opponent);
        w.Key("CreationTime");
        w.Int(entry->creationTime);
        w.Key("IsRandom");
        w.Bool(entry->isRandom);
        // Written only when set: ReadFromJson starts from false, so a missing member reads back as
        // unmarked.
        if (entry->markedForDelete) {
            w.Key("MarkedForDelete");
            w.Bool(true);
        }
        w.EndObject();
    }
    w.EndArray();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void GameListState::WriteToBlob(ServerBlob* blob) const {
    if (blob == nullptr) return;
    // The revision goes out as it was read or set; it is not counted up here.
    blob->SetRevision(static_cast<long long>(_revision));
    blob->SetData(ToJson());
}

bool GameListState::AddGameToGameList(const char* id, unsigned long long opponent, bool isRandom, bool marked,
                                      int creationTime) {
    if (id == nullptr) return false;
    // One lookup both tests for the id and reserves its slot. A repeated id returns here with the
    // list and both maps unchanged; a new one has its null pointer filled in below.
    const auto [slot, added] = _byId.try_emplace(id, nullptr);
    if (!added) return false;
    _entries.push_back(std::make_unique<Entry>(Entry{id, opponent, creationTime, isRandom, marked}));
    // The pointer stays good while the list grows or is sorted, because only the unique_ptrs move,
    // not the entries they own.
    slot->second = _entries.back().get();
    _byOpponent[opponent].push_back(slot->second);
    return true;
}

bool GameListState::HasGameWithID(const char* id) const {
    return id != nullptr && _byId.count(id) != 0;
}

GameListState::Entry* GameListState::GetEntry(const char* id) {
    if (id == nullptr) return nullptr;
    const auto found = _byId.find(id);
    return found == _byId.end() ? nullptr : found->second;
}

bool GameListState::RemoveGameFromList(const char* id) {
    const Entry* entry = GetEntry(id);
    if (entry == nullptr) return false;
    std::vector<Entry*>& withOpponent = _byOpponent[entry->opponent];
    std::erase(withOpponent, entry);
    // An opponent without games keeps no empty vector in the map. The reference withOpponent is
    // dead after this erase.
    if (withOpponent.empty()) _byOpponent.erase(entry->opponent);
    _byId.erase(entry->id);
    // Frees the entry, so it must come last: the map updates above still read its opponent and id.
    std::erase_if(_entries, [entry](const auto& listed) { return listed.get() == entry; });
    return true;
}

// True only when the mark is newly set; an unknown id or an entry already marked gives false. The
// entry stays in the list.
bool GameListState::MarkGameForDelete(const char* id) {
    Entry* entry = GetEntry(id);
    if (entry == nullptr || entry->markedForDelete) return false;
    entry->markedForDelete = true;
    return true;
}

int GameListState::CountRandomGames() const {
    return static_cast<int>(
        std::count_if(_entries.begin(), _entries.end(), [](const auto& entry) { return entry->isRandom; }));
}

int GameListState::CountYourTurnGames() const {
    int count = 0;
    for (const auto& entry : _entries) {
        const GameData* record = KeyedRecord(*entry);
        if (record != nullptr && record->GetIsLocalPlayersTurn()) ++count;
    }
    return count;
}

// Counts games whose record exists and where the local player is not to move. A since of 0 turns
// the time filter off; otherwise a last move at exactly since still counts, so with since 100 a
// move at 100 is in and one at 99 is out.
int GameListState::CountTheirTurns(int since) const {
    int count = 0;
    for (const auto& entry : _entries) {
        const GameData* record = KeyedRecord(*entry);
        if (record == nullptr || record->GetIsLocalPlayersTurn()) continue;
        if (since != 0 && record->GetLastMoveTime() < since) continue;
        ++count;
    }
    return count;
}

std::vector<GameListState::Entry*> GameListState::GetActiveGames() const {
    std::vector<Entry*> games;
    for (const auto& entry : _entries) games.push_back(entry.get());
    return games;
}

// In the order the games were added.
std::vector<GameListState::Entry*> GameListState::GetGameEntriesWithOpponent(
    unsigned long long opponent) const {
    const auto found = _byOpponent.find(opponent);
    return found == _byOpponent.end() ? std::vector<Entry*>() : found->second;
}

// Takes the first match in the current list order, which GetLocalGame may have changed. The
// pointer belongs to the entry and dies with it.
const char* GameListState::GetGameIDWithOpponent(unsigned long long opponent) const {
    for (const auto& entry : _entries) {
        if (entry->opponent == opponent) return entry->id.c_str();
    }
    return nullptr;
}

GameListState::Entry* GameListState::FindDeletedGameWithOpponent(unsigned long long opponent) const {
    for (const auto& entry : _entries) {
        if (entry->opponent == opponent && entry->markedForDelete) return entry.get();
    }
    return nullptr;
}

// In list order, with an opponent repeated once for each shared game.
std::vector<uint64_t> GameListState::GetOpponentsIds() const {
    std::vector<uint64_t> ids;
    for (const auto& entry : _entries) ids.push_back(entry->opponent);
    return ids;
}

// Writes bare numbers, so the caller must have opened an array.
void GameListState::WriteOpponentsToJSON(RecordJson::Writer& writer) const {
    for (const auto& entry : _entries) writer.Uint64(entry->opponent);
}

// The sort is stable: games with equal move times keep their order in the list.
void GameListState::SortByLastMove() {
    std::stable_sort(_entries.begin(), _entries.end(), LaterMove);
}

// Orders only the entries before end and leaves the rest in place.
void GameListState::SortByStreak(std::vector<std::unique_ptr<Entry>>::iterator end) {
    std::stable_sort(_entries.begin(), end, LongerStreak);
}

GameListState::Entry* GameListState::GetLocalGame() {
    const int rule =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_TURN_TILE_ORDER);
    if (rule == kStreakFirst) {
        SortByStreak(_entries.end());
    } else {
        SortByLastMove();
    }
    // The list is already sorted by last move here, so the recent games form its front part. Only
    // that part is sorted again by streak; older games stay behind it, latest first.
    if (rule == kLatestFirstThenStreak) {
        const long long now = YondelServer::GetNow();
        auto recentEnd = std::find_if(_entries.begin(), _entries.end(), [now](const auto& entry) {
            const GameData* record = RecordOf(*entry);
            // An entry without a record does not end the recent part.
            if (record == nullptr) return false;
            const int32_t moved =
                record->GetLastMoveTime() != 0 ? record->GetLastMoveTime() : record->GetCreationTime();
            // Whole days are compared, so a game counts as recent until eight full days have
            // passed: 691199 seconds give 7 and stay in, 691200 give 8 and end the part.
            return (now - moved) / kSecondsPerDay > kRecentDays;
        });
        SortByStreak(recentEnd);
    }
    for (const auto& entry : _entries) {
        GameData* record = RecordOf(*entry);
        // The delete mark tested is the one on the game record, not the entry's markedForDelete.
        if (record != nullptr && record->GetIsLocalPlayersTurn() && !record->IsForDelete())
            return entry.get();
    }
    return nullptr;
}
