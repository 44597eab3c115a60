/*
 * Keeps the player's random games in memory: the lists by owner, the records by key, and the
 * savers that send changes to the server. Requests leave through Send, which registers a context,
 * and replies return through Callback, which hands them to the handler for that context. A game is
 * started from its opponent's drawing, and when it ends it may be converted into a normal game:
 * the create is sent, read back if in doubt, then the answer drawing is stored and the random game
 * erased. Unfinished conversions and unstored answers are listed on disk and taken up again after
 * a login.
 */
#include "VirusGameManager.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_set>

#include "CommandManager.h"
#include "EventManager.h"
#include "ExperimentManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "Heartbeat.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "LogoutEvent.h"
#include "PushNotificationManager.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "UserExperimentVariantEvent.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VGameRefreshEndEvent.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "game/model/GameStartModel.h"
#include "game/model/KeyHelpers.h"
#include "game/model/Model.h"
#include "game/model/RecordJson.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"

namespace {

constexpr const char* kViralBucket = "virus";
constexpr int kStartModeYourTurn = 3;
// A list read from outside makes at most this many record loads at once.
constexpr int kMaxRecordLoadsPerList = 200;

// Needed beside the operation code, because two kinds of request can share one operation: a
// conversion's read-back and a drawing load both answer as OP_READ_BLOB, a record load and a list
// load both as OP_CAR_BLOB.
enum ContextType : int {
    kConversion = 1,
    kConversionReadBack = 2,
    kGameLoad = 3,
    kDrawingLoad = 6,
    kListLoad = 8,
};

uint64_t LocalViralPlayer() {
    return GameSettings::GetMobileUserID();
}

// Reading stops at the first character after the leading number, so a key starting "42:" gives 42.
// A key without a leading number gives 0.
uint64_t OwnerOfViralKey(const std::string& key) {
    return std::strtoull(key.c_str(), nullptr, 10);
}

std::unique_ptr<ServerBlob> ViralListBlob(uint64_t owner) {
    auto blob = std::make_unique<ServerBlob>(owner, "%s", "vgamelist");
    blob->SetBucket(kViralBucket);
    return blob;
}

// Gives 0 both for a null record and for a record without another user, so callers need a single
// test before they notify anyone.
uint64_t ViralOpponentOf(GameData* game) {
    GameData::User* other = game != nullptr ? game->GetOtherUser() : nullptr;
    return other != nullptr ? other->UserID : 0;
}

// All three names must be empty. OnGameReceivedInTurn then sets a flag on the user instead of
// scheduling reminders for somebody it cannot name.
bool ViralOpponentNameless(const UserData* user) {
    return user->GetUserName().empty() && user->GetFacebookName().empty() && user->GetSinaName().empty();
}

}  // namespace

VirusGameManager* VirusGameManager::spVGameManager = nullptr;


// The pointer is set before init runs, so code reached from init that asks for the instance gets
// this one instead of making a second.
VirusGameManager* VirusGameManager::GetInstance() {
    if (spVGameManager == nullptr) {
        spVGameManager = new VirusGameManager();
        spVGameManager->init();
    }
    return spVGameManager;
}

VirusGameManager::VirusGameManager() = default;

void VirusGameManager::init() {
    EventManager::GetInstance()->RegisterForEvent(this, &VirusGameManager::OnLogoutEvent);
    EventManager::GetInstance()->RegisterForEvent(this, &VirusGameManager::OnExperimentVariantEvent);
    // A stored reply only moves the list's revision on, while a conflict replaces the list's
    // content with the server's. Both lambdas hold a bare this, which works because the saver
    // belongs to the manager and does not outlive it.
    _listSaver = std::make_unique<RevisionedSaver>(
        RevisionedSaver::Owner{[this](const ServerBlob& stored) { OnListStored(stored); },
                               [this](const ServerBlob& server) { OnListConflict(server); }, nullptr});
    // A random game removed or erased is gone for good only once the list says so on the server.
    _listSaver->KeepTrying();
}

// --- Queries ---

VGameListState* VirusGameManager::FindList(uint64_t owner) const {
    const auto found = _lists.find(owner);
    return found != _lists.end() ? found->second.get() : nullptr;
}

// The owner is set as soon as the list is made, because UpdateVGameList compares it with the local
// player to decide whether the list must be reconciled.
VGameListState* VirusGameManager::FindOrCreateList(uint64_t owner) {
    if (VGameListState* list = FindList(owner)) return list;
    auto list = std::make_unique<VGameListState>();
    list->SetOwner(owner);
    return _lists.emplace(owner, std::move(list)).first->second.get();
}

// Null until LoadVGameList has made a list for the account now logged in, and null again after a
// logout. The methods below that change the list check for this and do nothing without one.
VGameListState* VirusGameManager::GetLocalVGameList() const {
    return FindList(LocalViralPlayer());
}

// Gives copies of the entries, so a caller may remove games from the list while it walks the
// result.
std::vector<VirusGameManager::Entry> VirusGameManager::GetActiveGames() const {
    std::vector<Entry> entries;
    if (const VGameListState* list = GetLocalVGameList()) {
        for (const Entry* entry : list->GetActiveGames()) entries.push_back(*entry);
    }
    return entries;
}

std::vector<VirusGameManager::Entry> VirusGameManager::GetYourTurnGames(bool skipMarked) const {
    std::vector<Entry> entries;
    for (const Entry& entry : GetActiveGames()) {
        const VGameData* game = GetVGameData(entry.id);
        // Whose turn it is stands in the record, so an entry whose record is not in memory is left
        // out rather than guessed at.
        if (game == nullptr || !game->GetIsLocalPlayersTurn()) continue;
        if (skipMarked && entry.markedForDelete) continue;
        entries.push_back(entry);
    }
    return entries;
}

VGameData* VirusGameManager::GetVGameData(const std::string& key) const {
    const auto found = _games.find(key);
    return found != _games.end() ? found->second.get() : nullptr;
}

// A logout or a deletion can take the record being played out of _games; it is then parked in
// _retired, so that the boards' pointer stays good, and is found there by its key. A record loaded
// again under the same key is found first and wins over the parked one.
VGameData* VirusGameManager::GetActiveVGameData() const {
    if (_activeKey.empty()) return nullptr;
    if (VGameData* game = GetVGameData(_activeKey)) return game;
    for (const auto& retired : _retired) {
        if (retired->GetGameKey() == _activeKey) return retired.get();
    }
    return nullptr;
}

bool VirusGameManager::streakLengthCompare(const VGameData* a, const VGameData* b) {
    return a->GetCurrentStreak() < b->GetCurrentStreak();
}

// The best changes only for a strictly longer streak, so among streaks of 3, 5 and 5 the first 5
// is returned. The record looked up here is present, since GetYourTurnGames has dropped the
// entries without one. Null when it is nobody's turn but the opponents'.
VGameData* VirusGameManager::GetYourTurnGameDataWithMaxStreakLength() const {
    VGameData* best = nullptr;
    for (const Entry& entry : GetYourTurnGames(true)) {
        VGameData* game = GetVGameData(entry.id);
        if (best == nullptr || streakLengthCompare(best, game)) best = game;
    }
    return best;
}

uint32_t VirusGameManager::GetMaxStreakLength() const {
    uint32_t longest = 0;
    for (const Entry& entry : GetActiveGames()) {
        if (const VGameData* game = GetVGameData(entry.id))
            longest = std::max(longest, game->GetCurrentStreak());
    }
    return longest;
}

// --- Loading ---

void VirusGameManager::Send(int type, const std::string& key,
                            const std::function<int(IRequestCallBack*, const void*)>& call) {
    // The context is in _contexts before the call is made, so that even a reply arriving during
    // the call is recognised. The raw pointer serves as an identity only; the set owns the context
    // until Callback or ResumeAfterLogin takes it out. The call is made before Send returns, which
    // is why the callers' lambdas may capture locals by reference.
    auto context = std::make_unique<CallbackContext>(CallbackContext{type, key});
    const void* sent = context.get();
    _contexts.insert(std::move(context));
    call(this, sent);
}

// Shows what is known first and asks the server second: a list not in memory yet is filled from
// the cached blob if there is one, then a read is sent that carries the revision held. While a
// read of the local player's list is on its way, another call returns early; OnListLoaded opens
// the way again.
void VirusGameManager::LoadVGameList(uint64_t userId) {
    VGameListState* list = FindList(userId);
    if (list == nullptr) {
        list = FindOrCreateList(userId);
        std::unique_ptr<ServerBlob> cached = ViralListBlob(userId);
        if (ServerBlobCache::GetInstance()->LoadBlob(cached.get())) UpdateVGameList(list, cached.get());
    }
    const bool local = userId == LocalViralPlayer();
    if (local && _listLoadHandle != 0) return;
    std::unique_ptr<ServerBlob> blob = ViralListBlob(userId);
    blob->SetRevision(static_cast<long long>(list->GetRevision()));
    int handle = 0;
    Send(kListLoad, blob->GetKey(), [&blob, &handle](IRequestCallBack* callback, const void* context) {
        handle = YondelServer::CompareAndReadBlob(blob.release(), callback, context);
        return handle;
    });
    // 0 in this field means that no read is running, so a handle of 0 is kept as -1.
    if (local) _listLoadHandle = handle != 0 ? handle : -1;
    if (local) ReplayWaitingAdds();
}

void VirusGameManager::ReplayWaitingAdds() {
    // The pairs are moved to a local first, because AddVGameToVGameList appends to _waitingAdds
    // again when the local list is missing; walking the member itself would change it during the
    // loop.
    const auto waiting = std::move(_waitingAdds);
    _waitingAdds.clear();
    for (const auto& [key, opponent] : waiting) AddVGameToVGameList(key, opponent);
}

// Takes the list out of a login document, or asks the server when there is none. The unsent change
// of an ended run is taken into memory first, because whether the document's copy has to wait
// depends on the saver knowing of that change.
void VirusGameManager::LoadVGameList(uint64_t userId, const rapidjson::Value* document) {
    if (document == nullptr) {
        LoadVGameList(userId);
        return;
    }
    VGameListState* list = FindOrCreateList(userId);
    const bool local = userId == LocalViralPlayer();
    if (local) ResumeUnsentList(*list);
    // A list with a change not stored yet is newer than the login's copy, which is read again once the
    // change is stored.
    const bool deferred = local && _listSaver->DefersRead([this, userId] { LoadVGameList(userId); });
    const rapidjson::Value* section = RecordJson::Find(*document, "vgamelist");
    if (!deferred && section != nullptr && section->IsObject()) {
        const rapidjson::Value* revision = RecordJson::Find(*section, "revision");
        if (revision != nullptr && revision->IsUint64() && revision->GetUint64() != 0) {
            // A copy older than the one in memory is dropped: with revision 7 held, a document at
            // 5 ends here, while 7 or 9 is read. A missing or zero revision skips this test and
            // leaves the revision held as it is.
            if (revision->GetUint64() < list->GetRevision()) return;
            list->SetRevision(revision->GetUint64());
        }
        const rapidjson::Value* value = RecordJson::Find(*section, "value");
        if (value != nullptr && value->IsArray()) UpdateVGameList(list, *value);
    }
    if (local) ReplayWaitingAdds();
}

// The disk entry is named after the list key of the account now logged in, so this is repeated
// before each resume and save instead of being set once in init. Without an account there is no
// key to name it after.
void VirusGameManager::KeepListOnDisk() {
    if (LocalViralPlayer() != 0) _listSaver->KeepOnDisk(ViralListBlob(LocalViralPlayer())->GetKey());
}

// A list change an ended run saved but never saw stored is taken into memory and sent again.
void VirusGameManager::ResumeUnsentList(VGameListState& list) {
    KeepListOnDisk();
    const std::unique_ptr<ServerBlob> unsent = _listSaver->Resume();
    if (unsent != nullptr) UpdateVGameList(&list, unsent.get());
}

// The blob is parsed before the list is cleared, so bytes that are no JSON array leave the old
// list whole. The owner is read before Clear and set again after it, as the overload below decides
// by it. A negative blob revision becomes 0, because the list's revision is unsigned.
void VirusGameManager::UpdateVGameList(VGameListState* list, const ServerBlob* blob) {
    if (list == nullptr || blob == nullptr) return;
    rapidjson::Document parsed;
    if (!RecordJson::Parse(*blob, parsed) || !parsed.IsArray()) return;
    const uint64_t owner = list->GetOwner();
    list->Clear();
    list->SetOwner(owner);
    list->SetRevision(static_cast<unsigned long long>(std::max(0LL, blob->GetRevision())));
    UpdateVGameList(list, parsed);
}

void VirusGameManager::UpdateVGameList(VGameListState* list, const rapidjson::Value& array) {
    if (list == nullptr || !list->ReadFromJson(array)) return;
    // Another player's list is only read. Reconcile removes games from the local player's list, so
    // running it for a foreign list would take away the wrong games.
    if (list->GetOwner() == LocalViralPlayer()) Reconcile(list);
}

// Random games against the player himself or an opponent of a normal game leave the list; the others'
// records and opponents are loaded.
void VirusGameManager::Reconcile(VGameListState* list) {
    std::unordered_set<uint64_t> normalOpponents;
    for (const Entry* entry : GameListManager::GetInstance()->GetActiveGames())
        normalOpponents.insert(entry->opponent);
    // Opponents to drop are only noted during the loop, because the loop holds pointers to the
    // list's own entries. One removal, with one save, follows after it.
    std::vector<uint64_t> remembered;
    int loads = 0;
    for (const Entry* entry : list->GetActiveGames()) {
        if (entry->opponent == LocalViralPlayer() || normalOpponents.count(entry->opponent) > 0) {
            remembered.push_back(entry->opponent);
            continue;
        }
        // Only entries without a record count towards the limit: a list of 250 with 100 records in
        // memory starts 150 loads, and one with 250 missing records starts 200. An entry passed
        // over here gets its record when something asks for it later or when the list is read
        // again.
        if (GetVGameData(entry->id) != nullptr || loads == kMaxRecordLoadsPerList) continue;
        ++loads;
        LoadVGameData(entry->id);
        if (entry->opponent != 0) EnsureUserKnown(entry->opponent);
    }
    RemoveVGamesAgainstOpponents(remembered);
}

// Id 0 means no player, and a user already known is not asked for again, so this may be called
// freely for each record or list entry.
void VirusGameManager::EnsureUserKnown(uint64_t id) const {
    if (id == 0 || UserManager::GetInstance()->GetUserData(id) != nullptr) return;
    UserManager::GetInstance()->LoadUserData(id);
}

void VirusGameManager::OnListLoaded(YondelServerOp& op) {
    // A reply without a blob does not say whose list it was for. It is taken as the local
    // player's, so that the running read is marked as over and a later load can be sent.
    const uint64_t owner = op.blob != nullptr ? OwnerOfViralKey(op.blob->GetKey()) : LocalViralPlayer();
    if (owner == LocalViralPlayer()) _listLoadHandle = 0;
    VGameListState* list = FindList(owner);
    if (list == nullptr || op.result != 1 || op.blob == nullptr) return;
    // While a change of the local list waits to be stored, the server's copy is neither cached nor
    // taken, as it would undo that change. The saver gets the read to repeat instead.
    if (owner == LocalViralPlayer() && _listSaver->DefersRead([this, owner] { LoadVGameList(owner); }))
        return;
    ServerBlobCache::GetInstance()->SaveBlob(op.blob);
    UpdateVGameList(list, op.blob);
}

// Returns a record at once, filled from the cache or still blank, and sends a read that brings it
// up to date later in OnGameLoaded. Callers must therefore expect a record without players;
// StartVGame refuses one whose user ids are 0. A record already in memory keeps its address, so
// pointers to it stay good.
VGameData* VirusGameManager::LoadVGameData(const std::string& key) {
    VGameData* game = GetVGameData(key);
    if (game == nullptr) {
        auto made = std::make_unique<VGameData>();
        made->SetGameKey(key);
        ServerBlob cached(key.c_str(), kViralBucket);
        if (ServerBlobCache::GetInstance()->LoadBlob(&cached)) made->ReadFromBlob(&cached);
        game = made.get();
        _games[key] = std::move(made);
    }
    auto blob = std::make_unique<ServerBlob>(key.c_str(), kViralBucket);
    blob->SetRevision(static_cast<long long>(game->GetRevision()));
    int handle = 0;
    Send(kGameLoad, key, [&blob, &handle](IRequestCallBack* callback, const void* context) {
        handle = YondelServer::CompareAndReadBlob(blob.release(), callback, context);
        return handle;
    });
    game->readRequest = handle;
    return game;
}

// Reads the random games that came with a login. The result is false only when the document has no
// such section; a section that is not an object still gives true, with nothing read. Conversions
// left over from an ended run are taken up on either path.
bool VirusGameManager::LoadVGameData(const rapidjson::Value& document) {
    const rapidjson::Value* games = RecordJson::Find(document, "vgames");
    if (games == nullptr || !games->IsObject()) {
        ResumeConversions();
        return games != nullptr;
    }
    size_t read = 0;
    for (const auto& member : games->GetObject()) {
        // The limit counts objects only: members of another kind are passed over without using it
        // up.
        if (read == kMaxListEntries) break;
        if (!member.value.IsObject()) continue;
        ++read;
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (!TakesRead(key)) continue;
        auto made = std::make_unique<VGameData>();
        made->SetGameKey(key);
        ServerBlob blob(key.c_str(), kViralBucket);
        made->ReadFromBlob(&blob, member.value);
        // The member's name is the key the record is filed under, so it is set again after the
        // read, whatever the record's own content has put there.
        made->SetGameKey(key);
        _games[key] = std::move(made);
        // The server's copy must be in _games first: the unsent change is read over it, and
        // without a record there would be nothing to read it into.
        ResumeUnsentRecord(key);
    }
    ResumeAnswers();
    ResumeConversions();
    return true;
}

// A read's copy of a random game replaces the record only while nothing of it waits to be stored,
// and only while the list still holds it (a game removed during an ended session stays removed).
bool VirusGameManager::TakesRead(const std::string& key) {
    const auto saver = _gameSavers.find(key);
    // The callback may run long after the game was removed. It looks the record up again, since
    // LoadVGameData would otherwise make a new one and bring the game back.
    if (saver != _gameSavers.end() && saver->second->DefersRead([this, key] {
            if (GetVGameData(key) != nullptr) LoadVGameData(key);
        }))
        return false;
    const VGameListState* list = GetLocalVGameList();
    // The list is asked only while it holds an unsent change. Without one, a game it does not name
    // is taken as well, because the list in memory may simply be behind the document.
    return list == nullptr || !_listSaver->HoldsChange() || list->HasGameWithID(key.c_str());
}

void VirusGameManager::ResumeUnsentRecord(const std::string& key) {
    VGameData* game = GetVGameData(key);
    const std::unique_ptr<ServerBlob> unsent = SaverOf(key).Resume();
    if (game == nullptr || unsent == nullptr) return;
    if (!game->ReadFromBlob(unsent.get())) return;
    game->SetGameKey(key);
    // Marks the record as having a store on its way; OnGameStored sets the field anew from the
    // saver when the reply comes.
    game->saveRequest = 1;
}

void VirusGameManager::OnGameLoaded(YondelServerOp& op) {
    if (op.blob == nullptr) return;
    const std::string key = op.blob->GetKey();
    VGameData* game = GetVGameData(key);
    // Only an invalid key takes the game out of the list and out of memory; after another failure
    // both stay for a later load. The list goes first, because RemoveVGameFromVGameList still
    // needs the record to mark it deleted and to find the opponent.
    if (op.result == 3 && op.errorCode == YondelServer::ErrorInvalidKey && game != nullptr) {
        RemoveVGameFromVGameList(key);
        DeleteRecord(key);
        return;
    }
    // A game removed while its read was under way ends here, so the late reply does not revive it.
    if (op.result != 1 || game == nullptr || game->IsDeleted()) return;
    game->readRequest = 0;
    if (SaverOf(key).DefersRead([this, key] {
            if (GetVGameData(key) != nullptr) LoadVGameData(key);
        }))
        return;
    ServerBlobCache::GetInstance()->SaveBlob(op.blob);
    if (!game->ReadFromBlob(op.blob)) return;
    game->SetGameKey(key);
    game->SetGameStartingType(1);
    OnGameRead(game, *op.blob);
}

void VirusGameManager::OnGameRead(VGameData* game, const ServerBlob&) {
    if (!game->GetIsLocalPlayersTurn()) return;
    const std::string key = game->GetGameKey();
    OnGameReceivedInTurn(game);
    // A handler of the event may have removed the game.
    game = GetVGameData(key);
    VGameListState* list = GetLocalVGameList();
    Entry* entry = game != nullptr && list != nullptr ? list->GetEntry(key.c_str()) : nullptr;
    // An entry added before its record was read carries the blank record's creation time, which is
    // put right here. Equal times save nothing, so repeated reads of the same game do not send the
    // list again.
    if (entry == nullptr || entry->creationTime == game->GetCreationTime()) return;
    entry->creationTime = game->GetCreationTime();
    SaveVGameList();
}

void VirusGameManager::OnGameReceivedInTurn(VGameData* game) {
    UserData* opponent = game->GetNonLocalPlayer();
    if (opponent == nullptr) return;
    // A game that ran out is shown expired and erased at a tap: nothing reminds of it.
    const bool remind = !game->IsExpired();
    // Without a name the method stops here: the flag asks for the reminders later, and neither the
    // log line nor the refresh event follows for this read.
    if (ViralOpponentNameless(opponent)) {
        if (remind) opponent->scheduleTurnNotificationsOnLoad = true;
        return;
    }
    if (remind) {
        LocalNotificationManager::ScheduleAutoNudgeNotification(
            static_cast<unsigned long long>(opponent->GetUserID()));
        LocalNotificationManager::ScheduleStreakEndNotification();
    }
    const std::string opponentId = std::to_string(opponent->GetUserID());
    XTracker::GetTracker()->LogCount("yon_qst", "game_received", game->GetGameKey().c_str(), nullptr, nullptr,
                                     opponentId.c_str(), static_cast<int>(game->GetCurrentStreak()),
                                     game->GetGameStartingType() == 1 ? "virus" : "normal",
                                     game->GetIsRandom() ? "random" : "friends");
    VGameRefreshEndEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

// --- The list ---

bool VirusGameManager::AddVGameToVGameList(const std::string& key, uint64_t opponentId) {
    // Decides which random game with an opponent stays. The result is true only when the new game
    // is on the list at the end: false for a game against the player himself, against an opponent
    // of a normal game, without an opponent, or older than one already listed.
    if (opponentId == LocalViralPlayer()) return false;
    EnsureUserKnown(opponentId);
    GameListState* normal = GameListManager::GetInstance()->FindLocalGameListState();
    if (opponentId != 0 && normal != nullptr && !normal->GetGameEntriesWithOpponent(opponentId).empty())
        return false;
    VGameData* newcomer = LoadVGameData(key);
    VGameListState* list = GetLocalVGameList();
    // The record's load has been started even without a list, but the pair has to wait until a
    // list exists; ReplayWaitingAdds then runs this method again. A game without an opponent is
    // not kept waiting.
    if (list == nullptr && opponentId != 0) _waitingAdds.emplace_back(key, opponentId);
    if (opponentId == 0 || list == nullptr) return false;
    VGameData* best = newcomer;
    std::vector<std::string> withOpponent;
    // The ids are copied out before the loop, because removing a game changes the list that the
    // entries point into.
    for (const Entry* entry : list->GetGameEntriesWithOpponent(opponentId)) withOpponent.push_back(entry->id);
    for (const std::string& id : withOpponent) {
        if (id == key) continue;
        VGameData* listed = GetVGameData(id);
        // For a new game created at 100 and listed ones at 90 and 120, the 90 is removed, the 120
        // becomes the best, and the new game is turned away below. Equal times favour the new
        // game, and a listed game whose record is not in memory gives way as well.
        if (listed != nullptr && listed->GetCreationTime() > best->GetCreationTime()) {
            best = listed;
        } else {
            RemoveVGameFromVGameList(id);
        }
    }
    if (best != newcomer) {
        RemoveVGameFromVGameList(key);
        return false;
    }
    if (!list->HasGameWithID(key.c_str()))
        list->AddGameToGameList(key.c_str(), opponentId, false, false, newcomer->GetCreationTime());
    SaveVGameList();
    return true;
}

// Takes the game off the list but leaves its record in _games, marked deleted so that the reply to
// a read still running is ignored. Freeing the record is up to DeleteRecord, called separately.
// The list is saved even when the key was not on it; the result tells whether it was.
bool VirusGameManager::RemoveVGameFromVGameList(const std::string& key) {
    VGameListState* list = GetLocalVGameList();
    if (list == nullptr) return false;
    if (VGameData* game = GetVGameData(key)) {
        game->SetDeleted();
        const uint64_t opponent = ViralOpponentOf(game);
        if (LocalNotificationManager::UnscheduleAutoNudgeNotification(
                static_cast<unsigned long long>(opponent)))
            LocalNotificationManager::ScheduleAutoNudgeNotification(false);
    }
    const bool existed = list->RemoveGameFromList(key.c_str());
    SaveVGameList();
    return existed;
}

// Works on the entries alone: records stay in memory and are not marked deleted. Ids are gathered
// first, as the removal changes the list being read, and nothing is saved when there was no game
// with that opponent.
bool VirusGameManager::RemoveVGameFromVGameList(uint64_t opponentId) {
    VGameListState* list = GetLocalVGameList();
    if (list == nullptr) return false;
    std::vector<std::string> ids;
    for (const Entry* entry : list->GetGameEntriesWithOpponent(opponentId)) ids.push_back(entry->id);
    for (const std::string& id : ids) list->RemoveGameFromList(id.c_str());
    if (!ids.empty()) SaveVGameList();
    return !ids.empty();
}

// One pass over the list and one save for all of them: a list read at login may name many.
void VirusGameManager::RemoveVGamesAgainstOpponents(const std::vector<uint64_t>& ids) {
    VGameListState* list = GetLocalVGameList();
    if (list == nullptr || ids.empty()) return;
    const std::unordered_set<uint64_t> opponents(ids.begin(), ids.end());
    std::vector<std::string> removed;
    for (const Entry* entry : list->GetActiveGames()) {
        if (opponents.count(entry->opponent) > 0) removed.push_back(entry->id);
    }
    for (const std::string& id : removed) list->RemoveGameFromList(id.c_str());
    if (!removed.empty()) SaveVGameList();
}

// The entry stays on the list and only carries a mark, which GetYourTurnGames can be told to
// respect. The mark is saved with the list, so it outlives the run.
bool VirusGameManager::MarkGameForDelete(const std::string& key) {
    VGameListState* list = GetLocalVGameList();
    if (list == nullptr || !list->MarkGameForDelete(key.c_str())) return false;
    SaveVGameList();
    return true;
}

// Stores the whole list as one blob, together with the revision it was last known to have, so that
// a list stored by another device meanwhile shows up as a conflict. The disk entry is named for
// this account before Save, since the saver may have served another account earlier.
void VirusGameManager::SaveVGameList() {
    VGameListState* list = GetLocalVGameList();
    if (list == nullptr) return;
    std::unique_ptr<ServerBlob> blob = ViralListBlob(list->GetOwner());
    list->WriteToBlob(blob.get());
    blob->SetRevision(static_cast<long long>(list->GetRevision()));
    KeepListOnDisk();
    _listSaver->Save(std::move(blob));
}

void VirusGameManager::OnListStored(const ServerBlob& stored) {
    // The owner comes from the stored key and not from the present login, so a reply arriving
    // after a change of account cannot set its revision on the new account's list.
    if (VGameListState* list = FindList(OwnerOfViralKey(stored.GetKey())))
        list->SetRevision(static_cast<unsigned long long>(stored.GetRevision()));
}

// Another device stored the list first: its copy is taken.
void VirusGameManager::OnListConflict(const ServerBlob& server) {
    UpdateVGameList(FindList(OwnerOfViralKey(server.GetKey())), &server);
}

void VirusGameManager::ClearVGameList() {
    _lists.clear();
}

void VirusGameManager::ClearVGameData() {
    // The boards hold a bare pointer to the record being played, so that one is moved to _retired
    // before clear frees the rest. _activeKey stays as it is, which lets GetActiveVGameData find
    // the record there.
    for (auto& [key, game] : _games) {
        if (key == _activeKey) _retired.push_back(std::move(game));
    }
    _games.clear();
}

// A record the boards still play is freed only when its game ends.
void VirusGameManager::DeleteRecord(const std::string& key) {
    const auto found = _games.find(key);
    if (found == _games.end()) return;
    if (key == _activeKey) _retired.push_back(std::move(found->second));
    // After the move above the map entry holds an empty pointer, so erasing it frees nothing the
    // boards still use.
    _games.erase(found);
}

// User 1 is the game's creator, and who that is decides the way: the creator destroys the record
// and the guess track on the server himself, the other player sends the creator a command to erase
// it. True means that the local player was the creator. False also comes back when the record is
// not in memory; then only the list entry goes.
bool VirusGameManager::EraseVGame(const std::string& key) {
    RemoveVGameFromVGameList(key);
    const auto found = _games.find(key);
    if (found == _games.end()) return false;
    VGameData* game = found->second.get();
    const bool created = game->GetUser(1).UserID == LocalViralPlayer();
    if (created) {
        ServerBlobCache::GetInstance()->Invalidate(key.c_str());
        auto record = std::make_unique<ServerBlob>(key.c_str(), kViralBucket);
        // The record's known revision goes along with the request to destroy it.
        record->SetRevision(static_cast<long long>(game->GetRevision()));
        YondelServer::DestroyBlob(record.release(), nullptr, nullptr);
        const std::string guess = KeyHelpers::CustomKeyFromGameKey(key, "guess");
        if (!guess.empty())
            YondelServer::DestroyBlob(new ServerBlob(guess.c_str(), kViralBucket), nullptr, nullptr);
    } else {
        CommandManager::GetInstance()->SendEraseGameCommand(game->GetUser(1).UserID, key.c_str(),
                                                            static_cast<int>(game->GetGameType()));
    }
    RemoveVGameFromVGameList(key);
    DeleteRecord(key);
    return created;
}

// --- Records ---

RevisionedSaver& VirusGameManager::SaverOf(const std::string& key) {
    // One saver for each game key, made at first use. A logout abandons the savers' changes but
    // leaves the savers in the map, so a returned reference stays good across logins.
    auto& saver = _gameSavers[key];
    if (!saver) {
        saver = std::make_unique<RevisionedSaver>(
            RevisionedSaver::Owner{[this](const ServerBlob& stored) { OnGameStored(stored); },
                                   [this](const ServerBlob& server) { OnGameConflict(server); }, nullptr});
        saver->KeepOnDisk(key);
        saver->KeepTrying();
    }
    return *saver;
}

bool VirusGameManager::IsVGameChangeKept(const std::string& key) const {
    const auto saver = _gameSavers.find(key);
    // A game without a saver has never had a change to lose, so it counts as kept.
    return saver == _gameSavers.end() || saver->second->ChangeIsKept();
}

// The move time is set before the record is written to the blob, so that it is part of what gets
// stored. The notify mark travels on the blob and is read again in PushStoredMove, so the opponent
// is told only once the move is on the server.
void VirusGameManager::SaveVGame(GameData* game, bool notify) {
    if (game == nullptr) return;
    game->SetLastMoveTime(YondelServer::GetNow());
    auto blob = std::make_unique<ServerBlob>(game->GetGameKey().c_str(), kViralBucket);
    blob->SetNotify(notify ? 1 : 0);
    game->WriteToBlob(blob.get());
    RevisionedSaver& saver = SaverOf(game->GetGameKey());
    saver.Save(std::move(blob));
    game->saveRequest = saver.IsBusy() ? 1 : 0;
}

void VirusGameManager::OnGameStored(const ServerBlob& stored) {
    GameData* game = GetVGameData(stored.GetKey());
    // The record being played may have been retired by a logout or a deletion, so the boards' copy
    // is tried next. Only when neither is there does the stored blob itself have to serve.
    if (game == nullptr && GetActiveVGameData() != nullptr &&
        GetActiveVGameData()->GetGameKey() == stored.GetKey())
        game = GetActiveVGameData();
    if (game == nullptr) return OnErasedGameStored(stored);
    game->saveRequest = SaverOf(stored.GetKey()).IsBusy() ? 1 : 0;
    EnsureUserKnown(ViralOpponentOf(game));
    game->SetRevision(static_cast<unsigned long long>(stored.GetRevision()));
    game->SendUpdateGame();
    PushStoredMove(*game, stored);
}

// The answer's conversion may finish, and erase the random game, before the store of the move that
// answered it is answered (the create is quicker, or a session end cut both and the conversion went
// on first after the re-login). The move is on the server all the same and its opponent is told of it,
// from the record as it was stored; the erased game itself is neither kept nor announced again.
void VirusGameManager::OnErasedGameStored(const ServerBlob& stored) {
    if (stored.GetNotify() == 0) return;
    // A temporary record read from the stored bytes is enough to find the opponent and whose turn
    // it is; it is dropped at the end and does not enter _games.
    VGameData copy;
    if (!copy.ReadFromBlob(&stored)) return;
    EnsureUserKnown(ViralOpponentOf(&copy));
    PushStoredMove(copy, stored);
}

// Tells the opponent of a move that asked for it. A comment on the drawing is announced as a chat;
// without one, a turn message goes out, but only if the turn has passed to the opponent. With
// neither, no push is sent here, though the completion notice below may still follow.
void VirusGameManager::PushStoredMove(GameData& game, const ServerBlob& stored) {
    const uint64_t opponent = ViralOpponentOf(&game);
    if (opponent == 0 || stored.GetNotify() == 0) return;
    if (!game.GetLocalUser()->LastDrawComment.empty()) {
        PushNotificationManager::SendChatNotification(opponent);
    } else if (!game.GetIsLocalPlayersTurn()) {
        PushNotificationManager::SendYourTurnNotification(opponent);
    }
    // The comparison is strict: with a throttling time of 60, a last chat notice 60 ago still
    // holds this one back, and one 61 ago lets it go.
    if (YondelServer::GetNow() - GameSettings::GetLastChatNotificationTime() >
        GameConstants::GetChatThrottlingTime())
        GameDataManager::GetInstance()->SendGameCompleteNotification(opponent);
}

// Another device moved first: its copy of the record is taken.
void VirusGameManager::OnGameConflict(const ServerBlob& server) {
    if (VGameData* game = GetVGameData(server.GetKey())) {
        // The cached copy is dropped so that a later load does not start from the state that lost.
        // The record is then overwritten in place, which keeps the boards' pointer to it good.
        ServerBlobCache::GetInstance()->Invalidate(server.GetKey().c_str());
        game->ReadFromBlob(&server);
        game->SetGameKey(server.GetKey());
    }
}

// --- Play ---

void VirusGameManager::StartVGame(const std::string& key) {
    // A record still blank, because its read has not been answered, has user ids of 0 and cannot
    // be played.
    VGameData* game = GetVGameData(key);
    if (game == nullptr || game->GetUser(1).UserID == 0 || game->GetUser(2).UserID == 0) return;
    // A second tap on the game being started starts nothing more.
    if (key == _activeKey) return;
    // Set before the drawing is asked for, so that OnDrawingLoaded can tell whether this game is
    // still the one wanted when the reply comes.
    _activeKey = key;
    GameData::User* opponent = game->GetOtherUser();
    if (opponent != nullptr && opponent->drawingBlob) {
        StartVGameOnDataReady(game);
        return;
    }
    if (opponent == nullptr) return;
    // An opponent's drawing already in memory starts the game at once; otherwise the start goes on
    // in OnDrawingLoaded, and this key stays set until then.
    _startingKey = key;
    auto* blob = new ServerBlob(opponent->DrawingKey.c_str(), kViralBucket);
    Send(kDrawingLoad, key, [blob](IRequestCallBack* callback, const void* context) {
        return YondelServer::ReadBlob(blob, callback, context);
    });
}

void VirusGameManager::OnDrawingLoaded(YondelServerOp& op, const std::string& key) {
    if (_startingKey == key) _startingKey.clear();
    if (op.result != 1 || op.blob == nullptr) {
        // The game did not start: the boards must not take it; a new tap starts afresh.
        if (_activeKey == key) _activeKey.clear();
        return;
    }
    // The player may have left or started another game while the drawing was on its way. A drawing
    // for a game no longer active is ignored, so it cannot throw the boards into the wrong game.
    if (_activeKey != key) return;
    VGameData* game = GetActiveVGameData();
    GameData::User* opponent = game != nullptr ? game->GetOtherUser() : nullptr;
    if (opponent == nullptr) return;
    // Ownership passes to the opponent's slot, and the reply's pointer is cleared so that the blob
    // has one owner only.
    opponent->drawingBlob.reset(op.blob);
    op.blob = nullptr;
    StartVGameOnDataReady(game);
}

void VirusGameManager::StartVGameOnDataReady(VGameData* game) {
    GameData::User* opponent = game != nullptr ? game->GetOtherUser() : nullptr;
    if (opponent == nullptr || !opponent->drawingBlob) return;
    // The start mode is set before the board changes state, so it is in place when the game
    // begins. A model that is not there is passed over.
    if (auto* start = Model::sharedModel()->get<GameStartModel>(Model::GAME_START))
        start->setMode(kStartModeYourTurn);
    if (auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD))
        board->setState(GameboardModel::STATE_GAME_START, true, true);
}

// The order matters: the conversion needs the record, which is found through _activeKey, so the
// key is cleared after it. _retired is emptied last, as it may own that very record. Pointers to a
// retired game must not be used after this call.
void VirusGameManager::EndActiveVGame(bool convert) {
    if (_activeKey.empty()) return;
    if (convert) CreateNormalGameFromVGame(GetActiveVGameData());
    _activeKey.clear();
    _startingKey.clear();
    _retired.clear();
}

// --- Conversion ---

void VirusGameManager::CreateNormalGameFromVGame(VGameData* game) {
    // Starts a conversion, at most one at a time for each random game. The normal game is made and
    // handed to the game data manager, then the pair of keys, its first record and the answer
    // drawing are noted. The answer is copied because the random game may be gone from memory by
    // the time the server replies.
    if (game == nullptr || _conversions.count(game->GetGameKey()) > 0) return;
    GameData* normal = VGameData::CreateGameDataFromVGameData(game);
    if (normal == nullptr) return;
    normal->GameDataResetStreak();
    GameDataManager::GetInstance()->AddNewGameToList(normal);
    const std::string vkey = game->GetGameKey();
    _conversions[vkey] = normal->GetGameKey();
    _refusedConversions.erase(vkey);
    ServerBlob made(normal->GetGameKey().c_str(), "");
    normal->WriteToBlob(&made);
    _conversionRecords[vkey] = made.GetData();
    if (const ServerBlob* answer = game->GetLocalUser()->drawingBlob.get())
        _conversionAnswers[vkey] = answer->GetData();
    // Written before the create is sent, so that a run ending right after the send can still go on
    // with the same normal game instead of making a second one under another key.
    WriteConversionDisk(vkey);
    SendConversion(vkey, *normal);
}

// The normal game a conversion makes; made again from its first record when a re-login dropped it
// from the records in memory meanwhile.
GameData* VirusGameManager::ConversionRecord(const std::string& vkey) {
    const auto conversion = _conversions.find(vkey);
    if (conversion == _conversions.end()) return nullptr;
    GameDataManager* games = GameDataManager::GetInstance();
    if (GameData* normal = games->GetGameData(conversion->second)) return normal;
    const auto record = _conversionRecords.find(vkey);
    if (record == _conversionRecords.end()) return nullptr;
    ServerBlob made(conversion->second.c_str(), "");
    made.SetData(record->second.data(), static_cast<int>(record->second.size()));
    auto* normal = new GameData();
    normal->SetGameKey(conversion->second);
    if (!normal->ReadFromBlob(&made)) {
        // The new record has not been handed to the game data manager yet, so it has to be freed
        // here.
        delete normal;
        return nullptr;
    }
    normal->SetGameKey(conversion->second);
    games->AddNewGameToList(normal);
    return normal;
}

// The context carries the random game's key and not the normal one's, since the tables of
// conversions are ordered by it.
void VirusGameManager::SendConversion(const std::string& vkey, const GameData& normal) {
    auto* blob = new ServerBlob(normal.GetGameKey().c_str(), "");
    blob->SetPermissions("everyone");
    normal.WriteToBlob(blob);
    Send(kConversion, vkey, [blob](IRequestCallBack* callback, const void* context) {
        return YondelServer::CreateBlob(blob, callback, context);
    });
}

// A session that ended drops its calls unanswered: a conversion whose create or read-back got no
// answer is sent again under the new one, with the same game (a create that landed meets its key
// taken, and the read-back then finds the game). A logout turned the viral switch off and the run reads
// its configuration only at its start: without it back, an account logged in after a logout would
// never spread a drawing until the game was started again.
void VirusGameManager::ResumeAfterLogin() {
    _viralEnabled = _viralConfigured;
    std::set<std::string> cut;
    for (auto context = _contexts.begin(); context != _contexts.end();) {
        // Only contexts of conversions still known are taken out. A late reply to one of them then
        // finds no context in Callback and is ignored, so the same conversion is not finished
        // twice. erase returns the next position, which is why the loop steps on only when it has
        // kept an entry.
        const int type = (*context)->type;
        if ((type == kConversion || type == kConversionReadBack) && _conversions.count((*context)->key) > 0) {
            cut.insert((*context)->key);
            context = _contexts.erase(context);
            continue;
        }
        ++context;
    }
    // The keys were gathered in a set, so a conversion with several cut calls is sent once. This
    // comes after the loop because SendConversion adds to _contexts.
    for (const std::string& vkey : cut) {
        GameData* normal = ConversionRecord(vkey);
        if (normal == nullptr) {
            _conversions.erase(vkey);
            _conversionRecords.erase(vkey);
            _conversionAnswers.erase(vkey);
            continue;
        }
        cocos2d::log("The conversion of %s cut off by the session's end goes on", vkey.c_str());
        SendConversion(vkey, *normal);
    }
}

void VirusGameManager::OnConverted(YondelServerOp& op, const std::string& vkey) {
    // A logout empties the table, so a reply that comes after it finds no conversion and changes
    // nothing.
    const auto conversion = _conversions.find(vkey);
    if (conversion == _conversions.end()) return;
    GameData* normal = ConversionRecord(vkey);
    if (normal == nullptr) return;
    if (op.result == 1) {
        // A game just created stands at revision 1 on the server, and the record in memory is
        // brought in line before it is stored in the lists.
        normal->SetRevision(1);
        FinishConversion(vkey, normal);
        return;
    }
    // Whether the game was made is not known, or the key is taken: the server's copy tells.
    auto* blob = new ServerBlob(conversion->second.c_str(), "");
    Send(kConversionReadBack, vkey, [blob](IRequestCallBack* callback, const void* context) {
        return YondelServer::ReadBlob(blob, callback, context);
    });
}

void VirusGameManager::OnConversionReadBack(YondelServerOp& op, const std::string& vkey) {
    const auto conversion = _conversions.find(vkey);
    if (conversion == _conversions.end()) return;
    GameData* normal = ConversionRecord(vkey);
    // Finding the game settles the doubt, whichever attempt made it, and its revision there is
    // taken over.
    if (normal != nullptr && op.result == 1 && op.blob != nullptr) {
        normal->SetRevision(static_cast<unsigned long long>(op.blob->GetRevision()));
        FinishConversion(vkey, normal);
        return;
    }
    // The conversion is given up in memory only, and the random game's key is set aside for
    // RetryRefusedConversions. The disk entry stays; a new conversion of the same random game
    // replaces it.
    _conversions.erase(conversion);
    _conversionRecords.erase(vkey);
    _conversionAnswers.erase(vkey);
    _refusedConversions.insert(vkey);
}

void VirusGameManager::RetryRefusedConversions() {
    // The set is moved out first, because CreateNormalGameFromVGame erases from
    // _refusedConversions during the loop. A random game whose record is no longer in memory gives
    // null there and is passed over.
    const std::set<std::string> refused = std::move(_refusedConversions);
    _refusedConversions.clear();
    for (const std::string& key : refused) {
        if (GameDataManager::GetInstance()->GetGameData(key) == nullptr)
            CreateNormalGameFromVGame(GetVGameData(key));
    }
}

void VirusGameManager::FinishConversion(const std::string& vkey, GameData* normal) {
    // Each part below is on disk with its own keeper before it goes: the list change, the command, the
    // answer drawing, the random game's removal.
    ForgetConversionDisk(vkey);
    // vkey is used to the end of this method, so it must not refer to a key inside one of these
    // maps, whose entries are erased here. The callers pass the copy that Callback holds.
    _conversions.erase(vkey);
    _conversionRecords.erase(vkey);
    std::vector<unsigned char> answer;
    if (const auto kept = _conversionAnswers.find(vkey); kept != _conversionAnswers.end()) {
        answer = std::move(kept->second);
        _conversionAnswers.erase(kept);
    }
    ServerBlob stored(normal->GetGameKey().c_str(), "");
    normal->WriteToBlob(&stored);
    stored.SetRevision(static_cast<long long>(normal->GetRevision()));
    GameDataManager::GetInstance()->UpdateGameState(normal, &stored);
    const uint64_t opponent = ViralOpponentOf(normal);
    // The list's change is on disk before the opponent's command goes.
    GameListManager::GetInstance()->AddGameToLocalList(normal, opponent, normal->GetIsRandom());
    CommandManager::GetInstance()->SendAddGameCommand(
        opponent, normal->GetGameKey().c_str(), static_cast<CommandManager::GameTypes>(normal->GetGameType()),
        normal->GetIsRandom(), nullptr);
    // The random game is looked for in memory first and on the boards second. A drawing in its
    // record comes before the bytes kept at the start of the conversion.
    VGameData* game = GetVGameData(vkey);
    if (game == nullptr)
        game = GetActiveVGameData() != nullptr && _activeKey == vkey ? GetActiveVGameData() : nullptr;
    const ServerBlob* drawing = game != nullptr ? game->GetLocalUser()->drawingBlob.get() : nullptr;
    // The random game reloaded by a login during the conversion holds no answer: the one it was
    // converted with is stored.
    const std::vector<unsigned char>* bytes = drawing != nullptr ? &drawing->GetData() : nullptr;
    // bytes may point into the random game's record or into the local vector, so the copy below
    // has to be made before the game is erased at the end.
    if (bytes == nullptr && !answer.empty()) bytes = &answer;
    if (bytes != nullptr) {
        auto copy = std::make_unique<ServerBlob>(normal->GetLocalPlayerDrawingKey(), "");
        copy->SetData(bytes->data(), static_cast<int>(bytes->size()));
        copy->SetRevision(0);
        // On disk before the random game that held it is erased below.
        StoreDrawing(normal->GetGameKey(), std::move(copy));
    }
    if (opponent != 0 && !normal->GetIsLocalPlayersTurn()) {
        const std::string opponentId = std::to_string(opponent);
        XTracker::GetTracker()->LogCount(
            "yon_qst", "game_sent", opponentId.c_str(), normal->GetGameKey().c_str(), nullptr,
            normal->GetGameStartingType() == 1 ? "virus" : "normal",
            static_cast<int>(normal->GetCurrentStreak()), normal->GetIsRandom() ? "random" : "friends");
    }
    // The random game goes last. Until here it is the source of the answer drawing, and ending
    // earlier leaves a game the player can still see.
    RemoveVGameFromVGameList(vkey);
    EraseVGame(vkey);
}

// The answer drawing is stored at revision 0 under a key of its own, by a saver that keeps it on disk
// and never gives it up; the keys of the drawings not stored yet are listed on disk too, so that a run
// that ends first stores them after the account's next login.
void VirusGameManager::StoreDrawing(const std::string& normalKey, std::unique_ptr<ServerBlob> drawing) {
    // The key is read before the blob is moved away. The pair is written to disk before the save
    // begins, so that if the run ends in between, ResumeAnswers knows which drawing belongs to
    // which game.
    const std::string drawingKey = drawing->GetKey();
    _answerGames[drawingKey] = normalKey;
    WriteAnswersDisk();
    AnswerSaverOf(drawingKey).Save(std::move(drawing));
}

RevisionedSaver& VirusGameManager::AnswerSaverOf(const std::string& drawingKey) {
    auto& saver = _answerSavers[drawingKey];
    if (!saver) {
        RevisionedSaver::Owner owner;
        owner.stored = [this](const ServerBlob& stored) { OnDrawingStored(stored.GetKey()); };
        // Only this player writes his drawing's key: bytes found there are a store of it that landed.
        owner.conflict = [this](const ServerBlob& server) { OnDrawingStored(server.GetKey()); };
        saver = std::make_unique<RevisionedSaver>(std::move(owner));
        saver->KeepOnDisk(drawingKey);
        saver->KeepTrying();
    }
    return *saver;
}

void VirusGameManager::OnDrawingStored(const std::string& drawingKey) {
    // A drawing whose pair a logout has dropped is passed over here. Its line is still on disk and
    // is dealt with at the account's next login.
    const auto answer = _answerGames.find(drawingKey);
    if (answer == _answerGames.end()) return;
    const std::string normalKey = answer->second;
    _answerGames.erase(answer);
    WriteAnswersDisk();
    GameData* normal = GameDataManager::GetInstance()->GetGameData(normalKey);
    // A spread asked for while the game was still a random one has waited for this drawing. The
    // flag is cleared before the call and again below, so a request whose normal game is no longer
    // in memory is not carried over to some other game.
    if (normal != nullptr && _spreadPending) {
        _spreadPending = false;
        CreateVGamesAtServer(normal);
    }
    _spreadPending = false;
}

namespace {

// Local only, never sent: "<drawing key> <normal game key>" per line.
std::string AnswersKey(uint64_t account) {
    return std::to_string(account) + ":unsent_answers";
}

// Pairs of keys kept on this device only, a line each; none leaves no entry behind.
template <class Pairs>
void WriteKeyPairs(const std::string& key, const Pairs& pairs) {
    // The pairs a and b, c and d become two lines, "a b" and "c d". The readers split at white
    // space, so a key must not contain any.
    std::string text;
    for (const auto& [first, second] : pairs) text += first + " " + second + "\n";
    ServerBlobCache::GetInstance()->KeepText(key, text);
}

}  // namespace

void VirusGameManager::WriteAnswersDisk() const {
    const uint64_t account = LocalViralPlayer();
    // Without an account there is no key to write under; id 0 would mix the entries of different
    // players.
    if (account == 0) return;
    WriteKeyPairs(AnswersKey(account), _answerGames);
}

namespace {

// Local only, never sent: "<random game key> <normal game key>" per line, and for each random game its
// normal game's first record and the answer drawing.
std::string ConversionsKey(uint64_t account) {
    return std::to_string(account) + ":unsent_conversions";
}

std::string ConversionRecordKey(uint64_t account, const std::string& vkey) {
    return std::to_string(account) + ":unsent_conversion:" + vkey;
}

std::string ConversionAnswerKey(uint64_t account, const std::string& vkey) {
    return std::to_string(account) + ":unsent_conversion_answer:" + vkey;
}

std::vector<std::pair<std::string, std::string>> ReadConversions(uint64_t account) {
    std::vector<std::pair<std::string, std::string>> listed;
    ServerBlob blob(ConversionsKey(account).c_str(), "");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&blob)) return listed;
    // A line is taken only when both words are there, so a text cut off in its middle loses its
    // last pair and keeps those before it.
    std::istringstream in(std::string(blob.GetData().begin(), blob.GetData().end()));
    std::string vkey;
    std::string normalKey;
    while (in >> vkey >> normalKey) listed.emplace_back(vkey, normalKey);
    return listed;
}

void WriteConversions(uint64_t account, const std::vector<std::pair<std::string, std::string>>& listed) {
    WriteKeyPairs(ConversionsKey(account), listed);
}

void SaveBytes(const std::string& key, const std::vector<unsigned char>& bytes) {
    ServerBlob blob(key.c_str(), "");
    blob.SetData(bytes.data(), static_cast<int>(bytes.size()));
    ServerBlobCache::GetInstance()->SaveBlob(&blob);
}

}  // namespace

void VirusGameManager::WriteConversionDisk(const std::string& vkey) const {
    const uint64_t account = LocalViralPlayer();
    const auto conversion = _conversions.find(vkey);
    const auto record = _conversionRecords.find(vkey);
    if (account == 0 || conversion == _conversions.end() || record == _conversionRecords.end()) return;
    // Record and answer are written before the list that names them. A run ending in between
    // leaves bytes that nothing names, not a line that leads to no record.
    SaveBytes(ConversionRecordKey(account, vkey), record->second);
    const std::string answerKey = ConversionAnswerKey(account, vkey);
    if (const auto answer = _conversionAnswers.find(vkey); answer != _conversionAnswers.end()) {
        SaveBytes(answerKey, answer->second);
    } else {
        // An answer left by an earlier conversion of the same random game is removed, or a later
        // resume would store that old drawing for the new game.
        ServerBlobCache::GetInstance()->Invalidate(answerKey.c_str());
    }
    std::vector<std::pair<std::string, std::string>> listed = ReadConversions(account);
    // An older line for this random game is taken out before the new one is added, so a second
    // attempt replaces the first and the list names each random game once.
    listed.erase(std::remove_if(listed.begin(), listed.end(), [&vkey](const auto& kept) { return kept.first == vkey; }),
                 listed.end());
    listed.emplace_back(vkey, conversion->second);
    WriteConversions(account, listed);
}

void VirusGameManager::ForgetConversionDisk(const std::string& vkey) const {
    const uint64_t account = LocalViralPlayer();
    if (account == 0) return;
    std::vector<std::pair<std::string, std::string>> listed = ReadConversions(account);
    const size_t before = listed.size();
    listed.erase(std::remove_if(listed.begin(), listed.end(), [&vkey](const auto& kept) { return kept.first == vkey; }),
                 listed.end());
    // The line goes before the bytes it names, the reverse of the order of writing, and the list
    // is rewritten only if it had such a line.
    if (listed.size() != before) WriteConversions(account, listed);
    ServerBlobCache::GetInstance()->Invalidate(ConversionRecordKey(account, vkey).c_str());
    ServerBlobCache::GetInstance()->Invalidate(ConversionAnswerKey(account, vkey).c_str());
}

// The conversions an ended run left on their way go on (once per account and run): the create goes
// again with the same game, and a create that landed before the run ended meets its key taken, so
// that the read-back finds the game.
void VirusGameManager::ResumeConversions() {
    const uint64_t account = LocalViralPlayer();
    if (account == 0 || _conversionsResumedFor == account) return;
    // Set before the loop, so a second login document for the same account does not send
    // everything again. OnLogoutEvent puts it back to 0, which lets the same account resume after
    // its next login.
    _conversionsResumedFor = account;
    // The list is read into a vector of its own, so ForgetConversionDisk may rewrite the one on
    // disk during the loop. A conversion already under way is passed over, and a line whose record
    // is gone cannot be sent and is forgotten.
    for (const auto& [vkey, normalKey] : ReadConversions(account)) {
        if (_conversions.count(vkey) > 0) continue;
        ServerBlob record(ConversionRecordKey(account, vkey).c_str(), "");
        if (!ServerBlobCache::GetInstance()->LoadBlob(&record)) {
            ForgetConversionDisk(vkey);
            continue;
        }
        _conversions[vkey] = normalKey;
        _conversionRecords[vkey] = record.GetData();
        ServerBlob answer(ConversionAnswerKey(account, vkey).c_str(), "");
        // The answer is optional: without one the conversion goes on, and FinishConversion stores
        // a drawing only if the random game still holds it.
        if (ServerBlobCache::GetInstance()->LoadBlob(&answer)) _conversionAnswers[vkey] = answer.GetData();
        GameData* normal = ConversionRecord(vkey);
        if (normal == nullptr) {
            cocos2d::log("The kept conversion of %s holds no game record", vkey.c_str());
            _conversions.erase(vkey);
            _conversionRecords.erase(vkey);
            _conversionAnswers.erase(vkey);
            ForgetConversionDisk(vkey);
            continue;
        }
        cocos2d::log("The conversion of %s left on its way by an ended run goes on", vkey.c_str());
        SendConversion(vkey, *normal);
    }
}

// The answer drawings an ended run left unstored are sent (once per account and run).
void VirusGameManager::ResumeAnswers() {
    const uint64_t account = LocalViralPlayer();
    if (account == 0 || _answersResumedFor == account) return;
    _answersResumedFor = account;
    ServerBlob listed(AnswersKey(account).c_str(), "");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&listed)) return;
    std::istringstream in(std::string(listed.GetData().begin(), listed.GetData().end()));
    std::string drawingKey;
    std::string normalKey;
    while (in >> drawingKey >> normalKey) {
        if (_answerGames.count(drawingKey) > 0) continue;
        // The pair is entered before Resume, because OnDrawingStored looks it up when the store is
        // answered. When the saver has nothing kept for that key, the pair is taken out again.
        _answerGames[drawingKey] = normalKey;
        if (AnswerSaverOf(drawingKey).Resume() == nullptr) _answerGames.erase(drawingKey);
    }
    // Rewrites the list once for all lines, which drops those whose drawing had nothing left to
    // send.
    WriteAnswersDisk();
}

// --- Spreading and the pool ---

bool VirusGameManager::SpreadAllowed(GameData* game) const {
    // Each condition can stop the spread by itself: the switch, the player's own choice, a
    // language other than the default, the experiment's value, and the time since the last spread.
    // With a cooldown of 100 and a spread at 1000, 1099 is too early and 1100 is allowed.
    if (game == nullptr || !_viralEnabled || IsUserOptedOut()) return false;
    if (GameSettings::GetDeviceLocale() != GameSettings::GetDefaultLocale()) return false;
    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_VIRAL_GAMES) != 2)
        return false;
    return YondelServer::GetNow() - _lastSpreadTime >= GameConstants::GetViralGameCreationCooldown();
}

void VirusGameManager::CreateVGamesAtServer(GameData* game) {
    if (!SpreadAllowed(game)) return;
    // A game still of type 1 sends nothing yet. The wish is remembered, and OnDrawingStored calls
    // this method again with the normal game once its drawing is on the server.
    if (game->GetGameType() == 1) {
        _spreadPending = true;
        return;
    }
    const VGameListState* list = GetLocalVGameList();
    // The count sent is the normal active games plus a rounded share of the random ones: 10 normal
    // games, 7 random ones and a factor of 0.5 give 10 + 4 = 14, as 3.5 rounds up. Without a list
    // the share is 0.
    const double share = (list != nullptr ? static_cast<double>(list->Size()) : 0.0) *
                         GameConstants::GetViralGamesCountPercentageInAg();
    const int count =
        GameListManager::GetInstance()->GetNoOfActiveGames() + static_cast<int>(std::lround(share));
    LocalizationManager* texts = LocalizationManager::GetInstance();
    std::string message = texts->FormatString(texts->GetLanguageString("push_notification.your_turn_message"),
                                              "push_sender_username", GameSettings::GetUserName());
    // The client knows its own name; the server fills in the receiver's.
    message = texts->FormatString(
        message, "push_app_name",
        texts->GetLanguageString(GameSettings::GetIsFreeVersion() ? "push_notification.app_name_free"
                                                                  : "push_notification.app_name_paid"));
    YondelServer::InitViralGame(game->GetGameKey().c_str(), count, message.c_str(), nullptr, nullptr);
    _spreadPending = false;
    // The request carries no callback, so the cooldown runs from the sending, whatever becomes of
    // it on the server.
    _lastSpreadTime = YondelServer::GetNow();
}

// Two fields for one setting: a logout clears only _viralEnabled, and ResumeAfterLogin restores it
// from _viralConfigured.
void VirusGameManager::SetViralGameEnabled(bool enabled) {
    _viralConfigured = enabled;
    _viralEnabled = enabled;
}

bool VirusGameManager::IsUserOptedOut() const {
    const UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // Without a local user the answer is no, so the other conditions decide.
    return local != nullptr && local->GetOptedOutOfVirus();
}

void VirusGameManager::SetUserOptedOut(bool optedOut) {
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    // An unchanged choice ends here, which spares a save of the user and a request to the pool.
    // Otherwise the choice is set first, since the pool decision below reads it back.
    if (local == nullptr || local->GetOptedOutOfVirus() == optedOut) return;
    local->SetOptedOutOfVirus(optedOut);
    UserManager::GetInstance()->SaveLocalUser();
    AddOrRemoveUserInPoolBasedOnConfig();
}

void VirusGameManager::OnExperimentsLoaded() {
    AddOrRemoveUserInPoolBasedOnConfig();
}

void VirusGameManager::OnExperimentVariantEvent(UserExperimentVariantEvent*) {
    OnExperimentsLoaded();
}

// Being in the pool takes the experiment's value 2 and a player who has not opted out. Membership
// is kept up by the heartbeat alone, so there is no join call here. Leaving stops the heartbeat
// first and then tells the server, so that no new beat follows the leave.
void VirusGameManager::AddOrRemoveUserInPoolBasedOnConfig() {
    const bool inPool =
        ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_VIRAL_GAMES) == 2 &&
        !IsUserOptedOut();
    if (inPool) {
        Heartbeat::GetInstance()->Start();
        return;
    }
    Heartbeat::GetInstance()->Stop();
    YondelServer::LeaveFromViralPool(nullptr, nullptr);
}

// --- Replies ---

void VirusGameManager::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr || context == nullptr) return;
    // The context is compared by address and read only after it has been found in the set. A
    // pointer whose context was already taken out is therefore never followed, and its reply ends
    // here.
    const auto found = std::find_if(_contexts.begin(), _contexts.end(),
                                    [context](const auto& kept) { return kept.get() == context; });
    if (found == _contexts.end()) return;
    // The copy is made and the entry erased before the handler runs, because handlers send new
    // requests and so change _contexts. The handlers' key argument refers to this copy and lasts
    // until they return.
    const CallbackContext copy = **found;
    _contexts.erase(found);
    const int code = op->operation;
    // Type and operation must both match; a reply with another pairing is dropped after its
    // context has been freed.
    if (code == OP_CREATE_BLOB && copy.type == kConversion) return OnConverted(*op, copy.key);
    if (code == OP_READ_BLOB && copy.type == kConversionReadBack) return OnConversionReadBack(*op, copy.key);
    if (code == OP_READ_BLOB && copy.type == kDrawingLoad) return OnDrawingLoaded(*op, copy.key);
    if (code == OP_CAR_BLOB && copy.type == kGameLoad) return OnGameLoaded(*op);
    if (code == OP_CAR_BLOB && copy.type == kListLoad) return OnListLoaded(*op);
}

// Empties what belongs to the account but leaves the game on the boards playable: its record moves
// to _retired and _activeKey stays. _contexts is left alone, and replies for lists, records and
// conversions still on their way find nothing in the emptied tables.
void VirusGameManager::OnLogoutEvent(LogoutEvent*) {
    ClearVGameList();
    ClearVGameData();
    _viralEnabled = false;
    _spreadPending = false;
    _lastSpreadTime = 0;
    _listLoadHandle = 0;
    _listSaver->Abandon();
    // The savers are abandoned and not destroyed, as their replies can still come in through the
    // callbacks they hold.
    for (auto& [key, saver] : _gameSavers) saver->Abandon();
    _refusedConversions.clear();
    _conversions.clear();
    _conversionRecords.clear();
    _conversionAnswers.clear();
    // Unstored answers stay on disk for the account's next login; their savers stay (a late reply
    // finds them), and one left sending drops its change when another account is in.
    _answerGames.clear();
    _answersResumedFor = 0;
    _conversionsResumedFor = 0;
    _waitingAdds.clear();
}

// Does what a logout does and also drops what a logout keeps: the configured switch and the game
// on the boards. Emptying _retired frees a record the boards may have been playing, so no random
// game may be in play when this is called. The null is harmless, because OnLogoutEvent does not
// use its argument.
void VirusGameManager::Reset() {
    OnLogoutEvent(nullptr);
    _viralConfigured = false;
    _activeKey.clear();
    _startingKey.clear();
    _retired.clear();
}
