/*
 * Holds game lists by user id and keeps the local player's in step with the server. A first copy
 * comes from the login document or the blob cache; a compare-and-read then asks for anything
 * newer, and its reply returns through Callback. Local changes go out through _saver, which
 * reports back with the stored blob or with the server's conflicting one. While a local change is
 * not stored yet, copies read from the server are put off, because they would undo it. Changes to
 * the local list also refresh a mutex-guarded snapshot that the server calls read instead of the
 * lists.
 */
#include "GameListManager.h"

#include <cstring>
#include <utility>

#include "BlitzquizManager.h"
#include "EventManager.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameRefreshEndEvent.h"
#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "game/model/GameData.h"
#include "game/ui/ErrorPopup.h"

namespace {

const char kGameListName[] = "gamelist";

// Contexts are compared by their text, not their address; a null context matches nothing.
bool IsContext(const char* context, const char* text) {
    return context != nullptr && std::strcmp(context, text) == 0;
}

std::unique_ptr<ServerBlob> ListBlob(unsigned long long user) {
    return std::make_unique<ServerBlob>(user, "%s", kGameListName);
}

unsigned long long LocalId() {
    return GameSettings::GetMobileUserID();
}

}  // namespace

GameListManager::Links& GameListManager::GetLinks() {
    static Links links;
    return links;
}

GameListManager* GameListManager::GetInstance() {
    static GameListManager* instance = new GameListManager();
    return instance;
}

// The three callbacks handle a stored list, a conflict with the server's copy, and a saver that
// gave up. The first two capture this, which stays valid because GetInstance never deletes the
// instance.
GameListManager::GameListManager()
    : _saver(RevisionedSaver::Owner{[this](const ServerBlob& stored) { OnListStored(stored); },
                                    [this](const ServerBlob& server) { OnListConflict(server); },
                                    [] { GetLinks().showError("errors.save_game_list"); }}) {
    // A list change often comes from a command that runs once (its line is then marked run and the
    // queue cleared): it is on disk before that, and goes to the server however long that takes.
    _saver.KeepTrying();
}

// The disk key contains the local user's id, so nothing can be kept before a login has set one.
void GameListManager::KeepLocalListOnDisk() {
    if (LocalId() != 0) _saver.KeepOnDisk(ListBlob(LocalId())->GetKey());
}

// A change an ended run saved but never saw stored is newer than the login's copy: memory takes it,
// the saver sends it unless the server holds it already, and the games it lists are read.
void GameListManager::ResumeUnsentList(GameListState& list) {
    // Resume takes no key, so the saver must be told first under which one this player's change
    // lies on disk.
    KeepLocalListOnDisk();
    const std::unique_ptr<ServerBlob> unsent = _saver.Resume();
    if (unsent == nullptr) return;
    if (!list.ReadFromBlob(unsent.get())) {
        cocos2d::log("The unsent change of %s is no game list", unsent->GetKey().c_str());
        return;
    }
    // The list is passed on directly because ParseLocalGameList calls this before its new list is
    // in _lists; a lookup there would find the old list or none.
    LoadMissingGames(list);
}

// A listed game whose record the login did not bring (a list change it did not see, a login whose
// bundle could not be read) is read, with its opponent, so that it shows.
void GameListManager::LoadMissingGames(const GameListState& list) {
    for (const Entry* entry : list.GetActiveGames()) {
        // LoadGame registers a record at once, before the server answers. A second pass over the
        // same list therefore finds it here and sends no second read.
        if (GameDataManager::GetInstance()->GetGameData(entry->id) != nullptr) continue;
        if (GetLinks().loadUserData) GetLinks().loadUserData(entry->opponent);
        GameDataManager::GetInstance()->LoadGame(entry->id.c_str(), false);
    }
}

void GameListManager::LoadGamesTheBundleMissed() {
    if (const GameListState* list = FindLocalGameListState()) LoadMissingGames(*list);
}

void GameListManager::ShowErrorDialog(const char* key) {
    ErrorPopup::ShowServerErrorMessage(key, nullptr);
}

// Makes an empty list with its owner set when the user has none yet. FindGameListState is the
// lookup to use when a missing list must stay missing.
GameListState& GameListManager::ListOf(unsigned long long user) {
    std::unique_ptr<GameListState>& list = _lists[user];
    if (!list) {
        list = std::make_unique<GameListState>();
        list->SetOwner(user);
    }
    return *list;
}

GameListState* GameListManager::FindGameListState(unsigned long long user) const {
    const auto found = _lists.find(user);
    return found == _lists.end() ? nullptr : found->second.get();
}

GameListState* GameListManager::FindLocalGameListState() const {
    return FindGameListState(LocalId());
}

// The array passes through a GameListState, so the blob gets the same JSON form that the class
// writes itself. If the value is missing or no array, the blob keeps its data but may already have
// taken the revision.
void GameListManager::WriteGamelistToBlob(ServerBlob* blob, const rapidjson::Value& gamelist) {
    if (blob == nullptr) return;
    const rapidjson::Value* revision = RecordJson::Find(gamelist, "revision");
    if (revision != nullptr && revision->IsInt64()) blob->SetRevision(revision->GetInt64());
    const rapidjson::Value* value = RecordJson::Find(gamelist, "value");
    if (value == nullptr || !value->IsArray()) return;
    GameListState copy;
    copy.ReadFromJson(*value);
    blob->SetData(copy.ToJson());
}

// Replaces the local list with the login's, unless a change still waits to be stored. The refresh
// event fires in either case as long as the document has a list member, so listeners are not left
// waiting.
void GameListManager::ParseLocalGameList(const rapidjson::Value& doc) {
    const rapidjson::Value* gamelist = RecordJson::Find(doc, kGameListName);
    if (gamelist == nullptr) return;
    PublishToServerLinks();
    const rapidjson::Value* revision = RecordJson::Find(*gamelist, "revision");
    const rapidjson::Value* value = RecordJson::Find(*gamelist, "value");
    if (value != nullptr && value->IsArray() && !DefersRead(nullptr)) {
        auto list = std::make_unique<GameListState>();
        list->SetOwner(LocalId());
        if (revision != nullptr && revision->IsUint64()) list->SetRevision(revision->GetUint64());
        list->ReadFromJson(*value);
        // The unsent change is applied before the comparison with the old list. If the old list
        // has games A and B, the login only B, but the unsent change still lists A, then A must
        // not lose its reminders.
        ResumeUnsentList(*list);
        std::vector<std::string> left;
        if (const GameListState* before = FindLocalGameListState()) {
            // The ids are copied as strings because the entries they come from belong to the old
            // list, which the assignment below destroys.
            for (const auto* entry : before->GetActiveGames())
                if (!list->HasGameWithID(entry->id.c_str())) left.push_back(entry->id);
        }
        _lists[LocalId()] = std::move(list);
        PublishSnapshot();
        // A game the list no longer holds keeps no reminder.
        for (const std::string& key : left) {
            if (GameData* g = GameDataManager::GetInstance()->GetGameData(key)) ForgetReminders(*g);
        }
        LocalNotificationManager::ScheduleAutoNudgeNotification(false);
        LocalNotificationManager::ScheduleStreakEndNotification();
    }
    FireRefreshEnd();
}

GameListState* GameListManager::LoadLocalGameList(const rapidjson::Value& doc) {
    return LoadGameList(LocalId(), doc);
}

GameListState* GameListManager::LoadGameList(unsigned long long user, const rapidjson::Value& doc) {
    GameListState& list = ListOf(user);
    const rapidjson::Value* gamelist = RecordJson::Find(doc, kGameListName);
    const rapidjson::Value* value = gamelist != nullptr ? RecordJson::Find(*gamelist, "value") : nullptr;
    // The document's copy is dropped here; DefersRead has arranged a fresh read for when the
    // change is stored.
    if (user == LocalId() && DefersRead(nullptr)) return &list;
    // An empty array leaves the list in memory and the cached copy as they are.
    if (value != nullptr && value->IsArray() && !value->Empty()) {
        std::unique_ptr<ServerBlob> blob = ListBlob(user);
        WriteGamelistToBlob(blob.get(), *gamelist);
        blob->SetRevision(static_cast<long long>(list.GetRevision()));
        ServerBlobCache::GetInstance()->SaveBlob(blob.get());
        list.ReadFromBlob(blob.get());
        PublishSnapshot();
    }
    return &list;
}

GameListState* GameListManager::LoadLocalGameList(const void* context) {
    PublishToServerLinks();
    return LoadGameList(LocalId(), context);
}

// Returns what is known now, from memory or the cache; the server's answer arrives later in OnRead
// and updates the same list. The cache is consulted only while the user has no list in memory.
GameListState* GameListManager::LoadGameList(unsigned long long user, const void* context) {
    if (FindGameListState(user) == nullptr) {
        GameListState& list = ListOf(user);
        std::unique_ptr<ServerBlob> cached = ListBlob(user);
        if (ServerBlobCache::GetInstance()->LoadBlob(cached.get()) && !list.ReadFromBlob(cached.get())) {
            cocos2d::log("The cached copy of %s is no game list; it is dropped and read from the server",
                         cached->GetKey().c_str());
            ServerBlobCache::GetInstance()->Invalidate(cached->GetKey().c_str());
        }
        // This comes after the cached copy because the unsent change is newer and has to overwrite
        // it.
        if (user == LocalId()) ResumeUnsentList(list);
        if (user == LocalId()) PublishSnapshot();
    }
    GameListState* list = FindGameListState(user);
    // One local read, or the creation that may follow it, is out at a time. A further call gets
    // the list as it stands, and its context goes unused.
    if (user == LocalId() && _pendingLoadHandle != 0) return list;
    std::unique_ptr<ServerBlob> blob = ListBlob(user);
    // The revision held tells the server which copy is here; if it has nothing newer, OnRead gets
    // a revision error instead of a list.
    blob->SetRevision(static_cast<long long>(list->GetRevision()));
    // The call takes over the blob, hence the release. A change still waiting to be stored does
    // not stop the read; OnRead checks for it when the copy arrives.
    const int handle = YondelServer::CompareAndReadBlob(blob.release(), this, context);
    if (user == LocalId()) _pendingLoadHandle = handle;
    return list;
}

// While a Batch is alive, saves and snapshots are only noted, so several list changes lead to one
// store. Batches may nest.
GameListManager::Batch::Batch() {
    GetInstance()->_batchDepth += 1;
}

GameListManager::Batch::~Batch() {
    GetInstance()->EndBatch();
}

void GameListManager::EndBatch() {
    // Only the outermost batch acts. With two nested, the inner end takes the depth from 2 to 1
    // and returns; the outer one reaches 0 and runs what was noted.
    if (--_batchDepth > 0) return;
    // The flag is cleared as it is read, so the next batch starts with nothing noted. The depth is
    // already 0 here, so the call does its work instead of noting it again.
    if (std::exchange(_batchPublish, false)) PublishSnapshot();
    if (std::exchange(_batchSave, false)) SaveLocalGameList();
}

void GameListManager::SaveLocalGameList() {
    if (_batchDepth > 0) {
        _batchSave = true;
        return;
    }
    const GameListState* list = FindLocalGameListState();
    if (list == nullptr) return;
    std::unique_ptr<ServerBlob> blob = ListBlob(LocalId());
    list->WriteToBlob(blob.get());
    // The key is set again at each save so that it follows the user who is logged in now.
    KeepLocalListOnDisk();
    _saver.Save(std::move(blob));
}

void GameListManager::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr || op->blob == nullptr) return;
    // The context comes back as an untyped pointer, so whatever is passed to LoadGameList must be
    // null or a zero-terminated string that outlives the request.
    const auto* text = static_cast<const char*>(context);
    if (op->operation == OP_CAR_BLOB) return OnRead(*op, text);
    if (op->operation == OP_CREATE_BLOB) return OnCreated(*op);
}

void GameListManager::OnRead(YondelServerOp& op, const char* context) {
    const unsigned long long owner = op.blob->GetOwnerID();
    // Cleared before the outcome is looked at: left set, it would make LoadGameList refuse each
    // later local read, including the retries started below.
    if (owner == LocalId()) _pendingLoadHandle = 0;
    const bool forCreation = IsContext(context, GameCreateManager::pendingLoadContext);
    GameListState* list = FindGameListState(owner);
    // A read that ended without a reply, or whose list was dropped meanwhile, tells game creation
    // nothing about the opponent: it only ends the check.
    if (forCreation && (list == nullptr || op.result == 5)) {
        GameCreateManager::GetInstance()->OnPendingGameListLoaded(nullptr);
        return;
    }
    if (list == nullptr) return;
    if (op.result == 1) {
        // The server has answered, so the next failure starts with the full set of retries, even
        // if this copy is then put off or unreadable.
        _readRetry.Reset();
        if (owner == LocalId() && !forCreation && DefersRead(context)) return;
        if (!list->ReadFromBlob(op.blob)) {
            cocos2d::log("The server's copy of %s is no game list; the list is kept",
                         op.blob->GetKey().c_str());
            // An unreadable copy of the local list counts as a failed read and is tried again,
            // whereas game creation goes on with the list it has.
            if (owner == LocalId() && !forCreation) return OnReadFailed(context);
            if (forCreation) GameCreateManager::GetInstance()->OnPendingGameListLoaded(list);
            return;
        }
        // The blob is cached only after it was read successfully, so an unreadable reply does not
        // replace the cached copy.
        ServerBlobCache::GetInstance()->SaveBlob(op.blob);
        if (owner == LocalId() && !forCreation) LoadMissingGames(*list);
        if (owner == LocalId()) PublishSnapshot();
        if (forCreation) GameCreateManager::GetInstance()->OnPendingGameListLoaded(list);
        if (IsContext(context, "game_refresh")) FireRefreshEnd();
        return;
    }
    if (forCreation || owner != LocalId()) {
        // Game creation goes on with what it has of the opponent's list.
        if (forCreation) GameCreateManager::GetInstance()->OnPendingGameListLoaded(list);
        return;
    }
    // For a compare-and-read this error means that the list held is already the server's, so it
    // ends the read as a success.
    if (op.result == 3 && op.errorCode == YondelServer::ErrorRevisionMismatch) {
        _readRetry.Reset();
        // The list is the copy kept from an earlier run; the games it lists may still be unread (a
        // login whose bundle did not inflate reads each record on its own).
        LoadMissingGames(*list);
        if (IsContext(context, "game_refresh")) FireRefreshEnd();
        return;
    }
    // The server has no list under this key yet, so one is created from the list in memory.
    if (op.result == 3 && op.errorCode == YondelServer::ErrorInvalidKey) {
        ServerBlob* blob = op.blob;
        // The blob is taken from the op because it is handed on to CreateBlob; left in both places
        // it would have two owners.
        op.blob = nullptr;
        list->WriteToBlob(blob);
        blob->SetPermissions("");
        // The creation's handle takes the place of the read's, so no local read goes out until
        // OnCreated has cleared it.
        _pendingLoadHandle = YondelServer::CreateBlob(blob, this, nullptr);
        return;
    }
    OnReadFailed(context);
}

// The local list with an entry not stored yet is newer than any copy read: the read is asked again
// once the list is stored.
bool GameListManager::DefersRead(const char* context) {
    // Without a list in memory there is nothing a read could undo.
    if (FindLocalGameListState() == nullptr) return false;
    // The stored function runs later, when the given pointer may no longer be valid, so a literal
    // replaces it. Any context other than the refresh becomes null.
    const char* kept = IsContext(context, "game_refresh") ? "game_refresh" : nullptr;
    return _saver.DefersRead([this, kept] { LoadLocalGameList(kept); });
}

// A read that failed leaves the list as it was and is tried again; the player hears of it only when
// the retries are used up.
void GameListManager::OnReadFailed(const char* context) {
    const char* kept = IsContext(context, "game_refresh") ? "game_refresh" : nullptr;
    if (_readRetry.Schedule([this, kept] { LoadLocalGameList(kept); })) return;
    // Schedule returned false, so the retries are used up. The reset lets the next read start with
    // all of them again.
    _readRetry.Reset();
    GetLinks().showError("errors.load_game_list");
}

void GameListManager::OnCreated(YondelServerOp& op) {
    // Must come before the read at the end of this method, which would otherwise be refused as one
    // still under way.
    _pendingLoadHandle = 0;
    GameListState* list = FindGameListState(op.blob->GetOwnerID());
    if (list == nullptr) return;
    if (op.result == 1) {
        // A reply that gives no revision counts as the first: 0 becomes 1, while 7 stays 7.
        list->SetRevision(op.revision == 0 ? 1 : static_cast<unsigned long long>(op.revision));
        op.blob->SetRevision(static_cast<long long>(list->GetRevision()));
        ServerBlobCache::GetInstance()->SaveBlob(op.blob);
        return;
    }
    if (op.result == 3 && op.errorCode == YondelServer::ErrorRevisionMismatch) {
        if (GetLinks().showMultipleLoginError) GetLinks().showMultipleLoginError();
        return;
    }
    // Created meanwhile, or the reply was lost: what the server holds is read.
    LoadLocalGameList(static_cast<const void*>(nullptr));
}

// Only the revision is taken over, since memory already holds this content or something newer.
// With the old revision, the next read would fetch a list the player already has.
void GameListManager::OnListStored(const ServerBlob& stored) {
    if (GameListState* list = FindLocalGameListState())
        list->SetRevision(static_cast<unsigned long long>(stored.GetRevision()));
    FireRefreshEnd();
}

// The server's list replaces the one in memory, and with it the local change that could not be
// stored. The player is told even if that copy could not be read.
void GameListManager::OnListConflict(const ServerBlob& server) {
    GameListState* list = FindLocalGameListState();
    if (list != nullptr && list->ReadFromBlob(&server)) PublishSnapshot();
    if (GetLinks().showMultipleLoginError) GetLinks().showMultipleLoginError();
}

void GameListManager::FireRefreshEnd() {
    GameRefreshEndEvent event;
    EventManager::GetInstance()->FireEvent<GameRefreshEndEvent>(&event);
}

std::vector<GameListManager::Entry*> GameListManager::GetActiveGames() const {
    const GameListState* list = FindLocalGameListState();
    return list == nullptr ? std::vector<Entry*>() : list->GetActiveGames();
}

int GameListManager::GetNoOfActiveGames() const {
    return static_cast<int>(GetActiveGames().size());
}

// A game whose record is not in memory has no known turn and appears in neither turn list, so the
// two together can be shorter than the active list.
std::vector<GameListManager::Entry*> GameListManager::GetYourTurnGames(bool skipMarked) const {
    std::vector<Entry*> games;
    for (Entry* entry : GetActiveGames()) {
        const GameData* g = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (g == nullptr || !g->GetIsLocalPlayersTurn()) continue;
        if (skipMarked && entry->markedForDelete) continue;
        games.push_back(entry);
    }
    return games;
}

// Unlike the your-turn list, this one has no filter for entries marked for deletion.
std::vector<GameListManager::Entry*> GameListManager::GetTheirTurnGames() const {
    std::vector<Entry*> games;
    for (Entry* entry : GetActiveGames()) {
        const GameData* g = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (g != nullptr && !g->GetIsLocalPlayersTurn()) games.push_back(entry);
    }
    return games;
}

namespace {

// The record of the first entry with the strictly greatest streak (an entry without a record counts
// as streak 0); null when the list is empty or that entry has no record.
GameData* LongestStreak(const std::vector<GameListState::Entry*>& entries) {
    const GameListState::Entry* best = nullptr;
    uint32_t bestStreak = 0;
    for (const GameListState::Entry* entry : entries) {
        const GameData* g = GameDataManager::GetInstance()->GetGameData(entry->id);
        const uint32_t streak = g != nullptr ? g->GetCurrentStreak() : 0;
        // The null test lets the first entry in even with streak 0; after that only a greater
        // streak wins. With streaks 2, 5, 5 the second entry is chosen.
        if (best != nullptr && streak <= bestStreak) continue;
        best = entry;
        bestStreak = streak;
    }
    return best == nullptr ? nullptr : GameDataManager::GetInstance()->GetGameData(best->id);
}

}  // namespace

int GameListManager::GetMaxStreakLength() const {
    const GameData* best = LongestStreak(GetActiveGames());
    return best == nullptr ? 0 : static_cast<int>(best->GetCurrentStreak());
}

GameData* GameListManager::GetYourTurnGameDataWithMaxStreakLength() const {
    return LongestStreak(GetYourTurnGames(true));
}

// Compares the new game with the others against the same opponent by creation time. If g is from
// 100 and the others from 80 and 120, the one from 80 leaves, the one from 120 becomes the newest,
// and g itself is then removed instead of added.
void GameListManager::AddGameToLocalList(GameData* g, unsigned long long opponent, bool isRandom) {
    if (GetLinks().loadUserData) GetLinks().loadUserData(opponent);
    GameListState* list = FindLocalGameListState();
    if (g == nullptr || opponent == 0 || list == nullptr) return;
    GameData* newest = g;
    for (Entry* entry : list->GetGameEntriesWithOpponent(opponent)) {
        // The game may already be listed; its own entry must not be taken for a rival.
        if (entry->id == g->GetGameKey()) continue;
        GameData* other = GameDataManager::GetInstance()->GetGameData(entry->id);
        // On equal times the other game leaves, as does an entry whose record is not loaded and so
        // has no time to compare.
        if (other != nullptr && other->GetCreationTime() > newest->GetCreationTime()) {
            newest = other;
        } else {
            RemoveGameFromLocalList(entry->id);
        }
    }
    if (newest != g) {
        RemoveGameFromLocalList(g->GetGameKey());
        return;
    }
    if (!list->AddGameToGameList(g->GetGameKey().c_str(), opponent, isRandom, false, g->GetCreationTime()))
        return;
    // The timed mode's boards list the opponents of the turn lists.
    BlitzquizManager::GetInstance()->ClearAllLeaderboardData();
    PublishSnapshot();
    SaveLocalGameList();
    LocalNotificationManager::ScheduleGameExpireNotification(g);
}

// The key is a copy because AddGameToLocalList passes the id of the very entry that is removed
// here. The return value tells whether the game was listed.
bool GameListManager::RemoveGameFromLocalList(std::string key) {
    GameListState* list = FindLocalGameListState();
    if (list == nullptr) return false;
    GameData* g = GameDataManager::GetInstance()->GetGameData(key);
    // The record stays in GameDataManager but is flagged, so a server copy that arrives later no
    // longer updates it.
    if (g != nullptr) g->SetDeleted();
    const bool removed = list->RemoveGameFromList(key.c_str());
    if (removed) BlitzquizManager::GetInstance()->ClearAllLeaderboardData();
    PublishSnapshot();
    SaveLocalGameList();
    if (g != nullptr) ForgetReminders(*g);
    return removed;
}

// The expiry reminder belongs to this game alone. The other two are planned again if one was
// really removed, so that the remaining games can still have theirs.
void GameListManager::ForgetReminders(GameData& g) {
    LocalNotificationManager::UnscheduleGameExpireNotification(g.GetGameKey().c_str());
    if (LocalNotificationManager::UnscheduleAutoNudgeNotification(g.GetOtherUser()->UserID)) {
        LocalNotificationManager::ScheduleAutoNudgeNotification(false);
    }
    if (LocalNotificationManager::UnscheduleStreakEndNotification(g.GetGameKey().c_str())) {
        LocalNotificationManager::ScheduleStreakEndNotification();
    }
}

// The entry stays in the list with its mark, which is saved; GetYourTurnGames(true) then leaves it
// out.
bool GameListManager::MarkGameForDelete(const std::string& key) {
    GameListState* list = FindLocalGameListState();
    if (list == nullptr || !list->MarkGameForDelete(key.c_str())) return false;
    SaveLocalGameList();
    // A game on its way out keeps none of its reminders.
    if (GameData* g = GameDataManager::GetInstance()->GetGameData(key)) {
        ForgetReminders(*g);
    } else if (LocalNotificationManager::UnscheduleStreakEndNotification(key.c_str())) {
        LocalNotificationManager::ScheduleStreakEndNotification();
    }
    return true;
}

void GameListManager::Clear() {
    // The saver forgets its change, so the old account's list is not sent after the logout.
    _saver.Abandon();
    _readRetry.Reset();
    _pendingLoadHandle = 0;
    _lists.clear();
    PublishSnapshot();
}

void GameListManager::ClearKeepingStores() {
    _readRetry.Reset();
    _pendingLoadHandle = 0;
    std::unique_ptr<GameListState> kept;
    const auto local = _lists.find(LocalId());
    // The list is moved out before the map is cleared, which would destroy it. Without a waiting
    // change it goes too, and the next login or read brings it back.
    if (_saver.HoldsChange() && local != _lists.end()) kept = std::move(local->second);
    _lists.clear();
    if (kept) _lists[LocalId()] = std::move(kept);
    PublishSnapshot();
}

void GameListManager::PublishSnapshot() {
    if (_batchDepth > 0) {
        _batchPublish = true;
        return;
    }
    const GameListState* list = FindLocalGameListState();
    std::vector<uint64_t> opponents = list != nullptr ? list->GetOpponentsIds() : std::vector<uint64_t>();
    const long long active = list != nullptr ? list->CountTheirTurns(0) + list->CountYourTurnGames() : 0;
    // The counting is done before the lock is taken, so readers wait only for the two assignments.
    // Both values change under one lock; with no list they become empty and 0.
    std::lock_guard<std::mutex> lock(_snapshotMutex);
    _snapshotOpponents = std::move(opponents);
    _snapshotActiveGames = active;
}

// Hands the server calls functions that return copies of the snapshot under the lock, so they
// never touch _lists. Repeated calls just set the same functions again.
void GameListManager::PublishToServerLinks() {
    YondelServer::Links& links = YondelServer::GetLinks();
    links.localOpponents = [this] {
        std::lock_guard<std::mutex> lock(_snapshotMutex);
        return _snapshotOpponents;
    };
    links.activeGames = [this] {
        std::lock_guard<std::mutex> lock(_snapshotMutex);
        return _snapshotActiveGames;
    };
}
