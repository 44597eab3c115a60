#include "GameDataManager.h"

#include "EventManager.h"
#include "GameConstants.h"
#include "GameListManager.h"
#include "GameRefreshEndEvent.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LocalNotificationManager.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/MatchmakingData.h"
#include "game/model/RecordJson.h"
#include "game/model/UserData.h"

namespace {

int _MaxRetryCount = 2;

// How the game began, as analytics name it.
const char* StartingKind(const GameData& g) {
    return g.GetGameStartingType() == 1 ? "virus" : "normal";
}

// A read that got no answer of the server's own (no reply, a cut or unreadable one, an error status, a
// lock, an error no read is answered with): what the server holds is unknown. "revision_match"
// (nothing new) and a missing key are answers.
bool ReadGotNoAnswer(const YondelServerOp& op) {
    if (op.result == 4 || op.result == 5) return true;
    if (op.result != 3) return false;
    if (op.errorCode == YondelServer::ErrorRevisionMismatch) return op.errorName != "revision_match";
    return op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock;
}

// A listed game whose record, as read, names not both the local player and the opponent the list holds
// it with is none of his (anyone may append an "add_game" to his queue): it leaves the list. True when
// it left.
bool DropGameNotNamingItsPlayers(GameData& g) {
    GameListManager* lists = GameListManager::GetInstance();
    GameListState* list = lists->FindLocalGameListState();
    const GameListState::Entry* entry = list != nullptr ? list->GetEntry(g.GetGameKey().c_str()) : nullptr;
    if (entry == nullptr) return false;
    const auto names = [&g](uint64_t player) {
        return g.GetUser(1).UserID == player || g.GetUser(2).UserID == player;
    };
    if (names(GameSettings::GetMobileUserID()) && (entry->opponent == 0 || names(entry->opponent))) return false;
    cocos2d::log("The record of %s names not both its players; the game leaves the list", g.GetGameKey().c_str());
    lists->RemoveGameFromLocalList(g.GetGameKey());
    return true;
}

// A game's maker stores its record before he sends its "add_game", and only the players a record names
// may destroy it: a listed game the server holds no record of came from a forged "add_game" (anyone may
// append one to the player's queue) and is none of his. It leaves the list.
void DropListedGameWithoutRecord(const std::string& key) {
    GameListManager* lists = GameListManager::GetInstance();
    const GameListState* list = lists->FindLocalGameListState();
    if (list == nullptr || !list->HasGameWithID(key.c_str())) return;
    cocos2d::log("The add_game of %s is skipped: the server holds no record of that game", key.c_str());
    lists->RemoveGameFromLocalList(key);
}

bool AnswersNoSuchRecord(const YondelServerOp& op) {
    return op.result == 3 && !ReadGotNoAnswer(op) && op.errorCode == YondelServer::ErrorInvalidKey;
}

}  // namespace

GameDataManager::Links& GameDataManager::GetLinks() {
    static Links links;
    return links;
}

GameDataManager* GameDataManager::GetInstance() {
    static GameDataManager* instance = new GameDataManager();
    return instance;
}

GameData* GameDataManager::GetActiveGameData() const {
    return _activeGameId.empty() ? nullptr : GetGameData(_activeGameId);
}

GameData* GameDataManager::GetGameData(const std::string& key) const {
    const auto found = _records.find(key);
    return found == _records.end() ? nullptr : found->second.get();
}

void GameDataManager::AddNewGameToList(GameData* g) {
    if (g != nullptr) Keep(g->GetGameKey(), g);
}

void GameDataManager::RemoveGame(const std::string& key) {
    const auto found = _records.find(key);
    if (found == _records.end()) return;
    _retired.push_back(std::move(found->second));
    _records.erase(found);
    if (_activeGameId == key) _activeGameId.clear();
}

void GameDataManager::Keep(const std::string& key, GameData* g) {
    std::unique_ptr<GameData>& slot = _records[key];
    if (slot.get() == g) return;
    if (slot) _retired.push_back(std::move(slot));
    slot.reset(g);
}

GameData* GameDataManager::FindGameStateByUniqueID(const std::string& uid) const {
    if (uid.empty()) return nullptr;
    for (const auto& [key, record] : _records) {
        if (key.find(uid) != std::string::npos) return record.get();
    }
    return nullptr;
}

void GameDataManager::LoadGameDataFromLoginResponse(ServerBlob* reply) {
    // The blob cache opens with the login, so that every blob stored or read from now on is on disk.
    ServerBlobCache::GetInstance()->Open();
    if (reply == nullptr) return;
    rapidjson::Document document;
    if (!RecordJson::Parse(*reply, document)) return;
    LoadGameDataFromLoginResponse(document, reply->GetRevision());
}

void GameDataManager::LoadGameDataFromLoginResponse(const rapidjson::Value& root, long long replyRevision) {
    const rapidjson::Value* games = RecordJson::Find(root, "games");
    if (games == nullptr || !games->IsObject()) return;
    ServerBlob replyBlob("0:init_app", "");
    replyBlob.SetRevision(replyRevision);
    for (const auto& member : games->GetObject()) {
        const std::string key(member.name.GetString(), member.name.GetStringLength());
        if (DefersRead(key)) {
            if (GameData* kept = GetGameData(key)) kept->GetNudge().LoadBlob(kept, root);
            continue;
        }
        auto* g = new GameData();
        g->SetGameKey(key);
        if (!g->ReadFromBlob(&replyBlob, member.value)) {
            cocos2d::log("The login reply's game %s is no game record; it is read from the server",
                         key.c_str());
        }
        Keep(key, g);
        g->GetNudge().LoadBlob(g, root);
        ResumeUnsentMove(*g);
    }
}

// A move an ended run of the game saved but never saw stored is newer than the login's copy: memory
// takes it, and its saver sends it unless the server holds it already.
void GameDataManager::ResumeUnsentMove(GameData& g) {
    std::unique_ptr<ServerBlob> unsent = SaverOf(g.GetGameKey()).Resume();
    if (unsent == nullptr) return;
    if (!g.ReadFromBlob(unsent.get())) {
        cocos2d::log("The unsent move of %s is no game record", g.GetGameKey().c_str());
        return;
    }
    g.saveRequest = 1;
}

bool GameDataManager::UpdateGameState(GameData* g, ServerBlob* b) {
    return g != nullptr && g->ReadFromBlob(b);
}

// A cached copy that is no game record is dropped, so that the server's copy is read whole.
void GameDataManager::ReadCachedCopy(GameData& g, const std::string& key) {
    ServerBlob cached(key.c_str(), "");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&cached)) return;
    if (g.ReadFromBlob(&cached)) return;
    cocos2d::log("The cached copy of %s is no game record; it is dropped and read from the server",
                 key.c_str());
    ServerBlobCache::GetInstance()->Invalidate(key.c_str());
}

GameData* GameDataManager::LoadGame(const char* key, bool cacheOnly) {
    if (key == nullptr) return nullptr;
    GameData* g = GetGameData(key);
    if (g == nullptr) {
        g = new GameData();
        g->SetGameKey(key);
        Keep(key, g);
        ReadCachedCopy(*g, key);
    }
    g->readRequest = 0;
    if (cacheOnly) return g;
    // This read replaces one waiting to be asked again.
    if (const auto reread = _rereads.find(key); reread != _rereads.end()) reread->second->Cancel();
    auto* blob = new ServerBlob(key, "");
    blob->SetRevision(static_cast<long long>(g->GetRevision()));
    g->readRequest = YondelServer::CompareAndReadBlob(blob, this, nullptr);
    return g;
}

RevisionedSaver& GameDataManager::SaverOf(const std::string& key) {
    std::unique_ptr<RevisionedSaver>& saver = _savers[key];
    if (!saver) {
        RevisionedSaver::Owner owner;
        owner.stored = [this](const ServerBlob& stored) { OnGameStored(stored); };
        owner.conflict = [this](const ServerBlob& server) { OnGameConflict(server); };
        owner.gaveUp = [this, key] {
            cocos2d::log("The move in %s is not stored yet; it is sent with the next", key.c_str());
            if (GameData* g = GetGameData(key)) g->saveRequest = 0;
        };
        saver = std::make_unique<RevisionedSaver>(std::move(owner));
        saver->KeepOnDisk(key);
    }
    return *saver;
}

bool GameDataManager::IsGameChangeKept(const std::string& key) const {
    const auto saver = _savers.find(key);
    return saver == _savers.end() || saver->second->ChangeIsKept();
}

void GameDataManager::SaveGame(GameData* g, bool notify) {
    if (g == nullptr) return;
    g->SetLastMoveTime(YondelServer::GetNow());
    auto blob = std::make_unique<ServerBlob>(g->GetGameKey().c_str(), "");
    blob->SetNotify(notify ? 1 : 0);
    g->WriteToBlob(blob.get());
    RevisionedSaver& saver = SaverOf(g->GetGameKey());
    saver.Save(std::move(blob));
    g->saveRequest = saver.IsBusy() ? 1 : 0;
}

void GameDataManager::SendGameCompleteNotification(unsigned long long exceptUser) {
    for (const GameListState::Entry* entry : GameListManager::GetInstance()->GetTheirTurnGames()) {
        if (entry->opponent != exceptUser)
            PushNotificationManager::SendGameCompleteNotification(entry->opponent);
    }
    GameSettings::UpdateGameCompleteNotificationTime(YondelServer::GetNow());
}

void GameDataManager::Callback(YondelServerOp* op, const void* /*context*/) {
    if (op != nullptr && op->operation == OP_CAR_BLOB) OnCompareAndRead(*op);
}

// A record with a move not stored yet is newer than the copy read: the read is asked again once the
// move is stored.
bool GameDataManager::DefersRead(const std::string& key) {
    const auto saver = _savers.find(key);
    if (saver == _savers.end()) return false;
    return saver->second->DefersRead([this, key] {
        if (GetGameData(key) != nullptr) LoadGame(key.c_str(), false);
    });
}

// The read is asked again after the schedule's wait, and then every last wait until it is answered: an
// "update_game" runs once, so a read lost here would lose the opponent's move until the next login.
void GameDataManager::ReadAgainLater(const std::string& key) {
    std::unique_ptr<RetrySchedule>& reread = _rereads[key];
    if (!reread) reread = std::make_unique<RetrySchedule>();
    reread->ScheduleKeepingLastDelay([this, key] {
        if (GetGameData(key) != nullptr) LoadGame(key.c_str(), false);
    });
}

void GameDataManager::ReadAnswered(const std::string& key) {
    if (const auto reread = _rereads.find(key); reread != _rereads.end()) reread->second->Reset();
}

void GameDataManager::OnCompareAndRead(YondelServerOp& op) {
    if (op.blob == nullptr) return;
    const std::string key = op.blob->GetKey();
    GameData* g = GetGameData(key);
    if (g == nullptr) return;
    // Checked before the record's deletion: a second forged "add_game" lists the dropped game again.
    if (AnswersNoSuchRecord(op)) {
        ReadAnswered(key);
        return DropListedGameWithoutRecord(key);
    }
    if (g->IsDeleted()) return;
    if (op.result != 1) {
        if (ReadGotNoAnswer(op)) return ReadAgainLater(key);
        return ReadAnswered(key);
    }
    ReadAnswered(key);
    g->readRequest = 0;
    if (DefersRead(key)) return;
    if (!g->ReadFromBlob(op.blob)) {
        cocos2d::log("The server's copy of %s is no game record", key.c_str());
        return;
    }
    if (DropGameNotNamingItsPlayers(*g)) return;
    ServerBlobCache::GetInstance()->SaveBlob(op.blob);
    LocalNotificationManager::ScheduleGameExpireNotification(g);
    if (!g->GetIsLocalPlayersTurn()) return;
    UserData* opponent = g->GetNonLocalPlayer();
    if (opponent == nullptr) return;
    if (opponent->GetUserName().empty() && opponent->GetFacebookName().empty() &&
        opponent->GetSinaName().empty()) {
        opponent->scheduleTurnNotificationsOnLoad = true;
        return;
    }
    LocalNotificationManager::ScheduleAutoNudgeNotification(
        static_cast<unsigned long long>(opponent->GetUserID()));
    LocalNotificationManager::ScheduleStreakEndNotification();
    GameRefreshEndEvent event;
    const std::string opponentId = std::to_string(opponent->GetUserID());
    XTracker::GetTracker()->LogCount("yon_qst", "game_received", g->GetGameKey().c_str(), nullptr, nullptr,
                                     opponentId.c_str(), static_cast<int>(g->GetCurrentStreak()),
                                     StartingKind(*g), g->GetIsRandom() ? "random" : "friends");
    EventManager::GetInstance()->FireEvent<GameRefreshEndEvent>(&event);
}

// A stored move tells the opponent: of the drawer's comment when there is one, else that it is his turn.
void GameDataManager::PushMoveToOpponent(GameData& g) {
    UserData* other = g.GetNonLocalPlayer();
    if (other == nullptr) return;
    if (!g.GetLocalUser()->LastDrawComment.empty()) {
        PushNotificationManager::SendChatNotification(other->GetUserID());
    } else if (!g.GetIsLocalPlayersTurn()) {
        PushNotificationManager::SendYourTurnNotification(other->GetUserID());
    }
}

// The stored move may have ended the local player's turn: its reminders go, the others are planned again.
void GameDataManager::UpdateRemindersAfterStore(GameData& g) {
    LocalNotificationManager::ScheduleGameExpireNotification(&g);
    if (!g.GetIsLocalPlayersTurn()) {
        const unsigned long long opponent = g.GetOtherUser()->UserID;
        if (LocalNotificationManager::UnscheduleAutoNudgeNotification(opponent)) {
            LocalNotificationManager::ScheduleAutoNudgeNotification(false);
        }
        LocalNotificationManager::UnscheduleStreakEndNotification(g.GetGameKey().c_str());
    }
    LocalNotificationManager::ScheduleStreakEndNotification();
}

void GameDataManager::OnGameStored(const ServerBlob& stored) {
    GameData* g = GetGameData(stored.GetKey());
    if (g == nullptr) return;
    const uint64_t opponent = g->GetOtherUser()->UserID;
    const Links& links = GetLinks();
    if (opponent != 0 && links.userData && links.loadUserData && links.userData(opponent) == nullptr)
        links.loadUserData(opponent);
    g->saveRequest = SaverOf(stored.GetKey()).IsBusy() ? 1 : 0;
    g->SetRevision(static_cast<unsigned long long>(stored.GetRevision()));
    g->SendUpdateGame();
    if (stored.GetNotify() != 0) PushMoveToOpponent(*g);
    UpdateRemindersAfterStore(*g);
    if (stored.GetNotify() != 0 && YondelServer::GetNow() - GameSettings::GetLastChatNotificationTime() >
                                       GameConstants::GetChatThrottlingTime()) {
        UserData* other = g->GetNonLocalPlayer();
        SendGameCompleteNotification(other != nullptr ? other->GetUserID() : 0);
    }
    if (g->GetIsLocalPlayersTurn()) return;
    const std::string opponentId = std::to_string(opponent);
    XTracker::GetTracker()->LogCount("yon_qst", "game_sent", opponentId.c_str(), g->GetGameKey().c_str(),
                                     nullptr, StartingKind(*g), static_cast<int>(g->GetCurrentStreak()),
                                     g->GetIsRandom() ? "random" : "friends");
}

// Another device stored the game first: the player is told once, and memory takes the server's record.
void GameDataManager::OnGameConflict(const ServerBlob& server) {
    GameData* g = GetGameData(server.GetKey());
    if (g == nullptr) return;
    g->saveRequest = 0;
    g->ReadFromBlob(&server);
    if (GetLinks().showMultipleLoginError) GetLinks().showMultipleLoginError();
}

void GameDataManager::Clear() {
    for (auto& [key, record] : _records) _retired.push_back(std::move(record));
    _records.clear();
    _rereads.clear();
    // A saver whose store is still on its way stays, so that the reply finds it; it forgets the store.
    for (auto saver = _savers.begin(); saver != _savers.end();) {
        saver->second->Abandon();
        saver = saver->second->HasCallOut() ? std::next(saver) : _savers.erase(saver);
    }
}

void GameDataManager::ClearKeepingStores() {
    for (auto record = _records.begin(); record != _records.end();) {
        const auto saver = _savers.find(record->first);
        if (saver != _savers.end() && saver->second->HoldsChange()) {
            ++record;
            continue;
        }
        _retired.push_back(std::move(record->second));
        record = _records.erase(record);
    }
}

void GameDataManager::SetMaxRetryCount(int n) {
    if (n >= 0) _MaxRetryCount = n;
}

int GameDataManager::GetMaxRetryCount() {
    return _MaxRetryCount;
}

MatchmakingData* GameDataManager::GetMatchMakingData() const {
    return IncrementalFeatureManager::GetInstance()->FindLocalRecord<MatchmakingData>();
}

int GameDataManager::GetActiveGames() const {
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    return list == nullptr ? 0 : list->CountTheirTurns(0) + list->CountYourTurnGames();
}

void GameDataManager::SetIntervals(const rapidjson::Value& v,
                                   std::map<std::string, unsigned long long>& map) {
    map.clear();
    for (const auto& [locale, language] : GameSettings::GetLocaleToLanguageNameMap()) {
        (void)language;
        const rapidjson::Value* member = RecordJson::Find(v, locale.c_str());
        if (member != nullptr && member->IsUint64()) map[locale] = member->GetUint64();
    }
    const rapidjson::Value* fallback = RecordJson::Find(v, "default");
    if (fallback != nullptr && fallback->IsUint64()) map["default"] = fallback->GetUint64();
}

void GameDataManager::SetRandomRetryIntervals(const rapidjson::Value& v) {
    SetIntervals(v, _retryIntervals);
}

void GameDataManager::SetRandomTimeoutIntervals(const rapidjson::Value& v) {
    SetIntervals(v, _timeoutIntervals);
}
