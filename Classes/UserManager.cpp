#include "UserManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>

#include "CommandManager.h"
#include "CurrencyManager.h"
#include "EconomyOutbox.h"
#include "ExperimentManager.h"
#include "FacebookFriendListAvailableEvent.h"
#include "FacebookFriendListIdsMappedEvent.h"
#include "FacebookImpl.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "ImageCache.h"
#include "KDDictionary.h"
#include "LocalNotificationManager.h"
#include "LoginManager.h"
#include "PushNotificationManager.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "UserDataUpdatedEvent.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "base/Log.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "game/view/login/AccountPopups.h"
#include "game/view/login/InvalidEmailPopup.h"

namespace {

constexpr unsigned kMaxPushedFriends = 50;
// The most social-network ids the server looks up in one call.
constexpr size_t kLookupPageSize = 5000;

uint64_t LocalId() {
    return GameSettings::GetMobileUserID();
}

// The local player's record in memory before it was first read: no name, no revision. The daily notes
// name him and are not planned from such a record.
bool AwaitedLocalRecord(const UserData* user, bool local) {
    return local && user != nullptr && user->GetUserName().empty() && user->GetRevision() == 0;
}

// The record the daily notes waited for has come: they are planned now.
void PlanDailyNotesIfArrived(bool awaited, const UserData& user) {
    if (awaited && !user.GetUserName().empty()) LocalNotificationManager::ScheduleDailyNotification();
}

std::unique_ptr<ServerBlob> RecordBlob(uint64_t owner) {
    return std::make_unique<ServerBlob>(owner, "%s", "user");
}

bool ParseBlob(const ServerBlob& blob, rapidjson::Document& document) {
    const auto& data = blob.GetData();
    return cocos2d::JsonReader::parse(reinterpret_cast<const char*>(data.data()), data.size(), document);
}

std::string ToText(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

void ShowLoadError() {
    InvalidEmailPopup* popup = InvalidEmailPopup::create();
    if (popup == nullptr) return;
    popup->SetMessageText("user data load error");
    AccountPopups::AddOnRunningScene(popup);
}

}  // namespace

UserManager* UserManager::GetInstance() {
    static UserManager* instance = new UserManager();
    return instance;
}

UserManager::UserManager() {
    RevisionedSaver::Owner owner;
    owner.stored = [this](const ServerBlob& stored) { OnStored(stored); };
    owner.conflict = [this](const ServerBlob& server) { OnConflict(server); };
    _saver = std::make_unique<RevisionedSaver>(std::move(owner));
    // The record holds what a player earned and did (badge progress, counters, timed-mode progress),
    // which no later save is sure to carry: a change stays out, on disk, until the server has it.
    _saver->KeepTrying();
    EventManager::GetInstance()->RegisterForEvent(this, &UserManager::LookupFacebookUsers);
}

void UserManager::Reset() {
    _saver->Abandon();
    for (auto& entry : _users) delete entry.second;
    for (UserData* user : _retired) delete user;
    _users.clear();
    _retired.clear();
    _pendingLoads.clear();
    _socialIdByUser.clear();
    _userBySocialId.clear();
    _pushSent = false;
    _lookup = FriendsLookup{_lookup.number + 1, 0, false, {}};
    _firstStoreOut = false;
    _saveWaiting = false;
}

UserData* UserManager::GetUserData(uint64_t id) const {
    auto found = _users.find(id);
    return found != _users.end() ? found->second : nullptr;
}

UserData* UserManager::GetUserData(const std::string& id) const {
    return GetUserData(static_cast<uint64_t>(std::strtoull(id.c_str(), nullptr, 10)));
}

UserData* UserManager::GetLocalUserData() const {
    return GetUserData(LocalId());
}

std::string UserManager::GetLocalUserId() const {
    return std::to_string(static_cast<long long>(LocalId()));
}

void UserManager::MapIDToFacebookID(uint64_t id, uint64_t socialId) {
    _socialIdByUser[id] = socialId;
    _userBySocialId[socialId] = id;
}

void UserManager::MapFacebookIDToID(uint64_t socialId, uint64_t id) {
    MapIDToFacebookID(id, socialId);
}

uint64_t UserManager::GetFacebookIDByID(uint64_t id) const {
    auto found = _socialIdByUser.find(id);
    return found != _socialIdByUser.end() ? found->second : 0;
}

uint64_t UserManager::GetIDByFacebookID(uint64_t socialId) const {
    auto found = _userBySocialId.find(socialId);
    return found != _userBySocialId.end() ? found->second : 0;
}

bool UserManager::IsLoading(uint64_t id) const {
    auto found = _pendingLoads.find(id);
    return found != _pendingLoads.end() && found->second != 0;
}

void UserManager::ClearPendingLoad(uint64_t id) {
    _pendingLoads.erase(id);
}

UserData* UserManager::Register(uint64_t id) {
    UserData* user = UserData::create();
    user->SetUserID(id);
    UserData*& slot = _users[id];
    if (slot != nullptr) _retired.push_back(slot);
    slot = user;
    ClearPendingLoad(id);
    return user;
}

bool UserManager::UpdateUserState(UserData* user, ServerBlob* blob, const void*) {
    const bool awaited =
        AwaitedLocalRecord(user, user != nullptr && user == GetInstance()->GetLocalUserData());
    if (user == nullptr || !user->ReadFromBlob(blob)) return false;
    PlanDailyNotesIfArrived(awaited, *user);
    if (user->GetFacebookID() != 0) {
        GetInstance()->MapIDToFacebookID(user->GetUserID(), user->GetFacebookID());
        ImageCache::GetInstance()->cacheImageForFBId(user->GetFacebookID());
    }
    // A game that waited for this record to name its opponent gets its reminders now.
    if (user->scheduleTurnNotificationsOnLoad) {
        user->scheduleTurnNotificationsOnLoad = false;
        LocalNotificationManager::ScheduleAutoNudgeNotification(
            static_cast<unsigned long long>(user->GetUserID()));
        LocalNotificationManager::ScheduleStreakEndNotification();
    }
    UserDataUpdatedEvent event(user);
    EventManager::GetInstance()->FireEvent(&event);
    return true;
}

void UserManager::RefreshLocalRecord(UserData& user) {
    user.SetLastLoginTime(YondelServer::GetNow());
    user.SetUserName(GameSettings::GetUserName());
    // The social name and id of the account now logged in; none without a social login.
    user.UpdateFacebookDetails();
    user.SetLocale(GameSettings::GetSelectedLocale());
    user.SetSupportedWordList(KDDictionary::GetWordListForCurrentLanguage().c_str());
}

void UserManager::CreateUserData() {
    UserData* user = Register(LocalId());
    RefreshLocalRecord(*user);
    user->SetTurnCounter(0);
    std::unique_ptr<ServerBlob> blob = RecordBlob(LocalId());
    user->WriteToBlob(blob.get());
    _firstStoreOut = true;
    YondelServer::CreateBlob(blob.release(), this, nullptr);
}

UserData* UserManager::LoadLocalUserData(bool wasGuest) {
    UserData* user = GetLocalUserData();
    if (user != nullptr) {
        ClearPendingLoad(LocalId());
    } else {
        user = Register(LocalId());
    }
    if (ExperimentManager::getInstance()->getExperimentValue(ExperimentManager::KD_LOAD_TIME_OPTIMIZATION) <=
        1) {
        auto* blob = new ServerBlob(LocalId(), "%s", "gamelist");
        blob->SetRevision(0);
        YondelServer::GetGameInitBlob(blob, this, nullptr, wasGuest);
    }
    return user;
}

void UserManager::LoadUserDataFromLoginResponse(ServerBlob* blob) {
    rapidjson::Document parsed;
    if (blob == nullptr || !ParseBlob(*blob, parsed) || !parsed.IsObject()) return;
    const rapidjson::Value& document = parsed;
    auto balance = document.FindMember("currencybalance");
    if (balance != document.MemberEnd() && balance->value.IsObject()) {
        auto coins = balance->value.FindMember("gc_mqhr_hard");
        if (coins != balance->value.MemberEnd() && coins->value.IsInt()) {
            CurrencyManager::GetInstance()->initCoins(coins->value.GetInt());
        }
    }
    // A document without "users" holds no records.
    auto users = document.FindMember("users");
    bool localFound = false;
    if (users != document.MemberEnd() && users->value.IsObject()) {
        for (const auto& member : users->value.GetObject()) {
            const uint64_t id = std::strtoull(member.name.GetString(), nullptr, 10);
            const bool keep = DefersRead(id);
            UserData* user = keep ? GetUserData(id) : Register(id);
            const bool awaited = AwaitedLocalRecord(user, id == LocalId());
            if (!keep) user->processJSON(ToText(member.value).c_str());
            if (id != LocalId()) continue;
            localFound = true;
            if (!keep) ResumeUnsentRecord(*user);
            LoginManager::GetInstance()->SetLastLoginTime(user->GetLastLoginTime());
            RefreshLocalRecord(*user);
            PlanDailyNotesIfArrived(awaited, *user);
            SaveLocalUser();
            CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
        }
    }
    UserData* local = GetLocalUserData();
    if (localFound || local == nullptr) return;
    ServerBlob cached(LocalId(), "%s", "user");
    if (!ServerBlobCache::GetInstance()->LoadBlob(&cached) || !UpdateUserState(local, &cached, nullptr)) {
        local->SetTurnCounter(0);
    }
    if (ResumeUnsentRecord(*local)) {
        // The kept change goes by the saver; the fields of this login follow it as a save.
        RefreshLocalRecord(*local);
        SaveLocalUser();
        return;
    }
    RefreshLocalRecord(*local);
    std::unique_ptr<ServerBlob> out = RecordBlob(LocalId());
    local->WriteToBlob(out.get());
    _firstStoreOut = true;
    YondelServer::StoreBlob(out.release(), this, nullptr);
}

void UserManager::KeepLocalRecordOnDisk() {
    if (LocalId() != 0) _saver->KeepOnDisk(RecordBlob(LocalId())->GetKey());
}

// A change an ended run saved but never saw stored is newer than the login's copy: memory takes it and
// the saver sends it, unless the server holds it already.
bool UserManager::ResumeUnsentRecord(UserData& user) {
    KeepLocalRecordOnDisk();
    const std::unique_ptr<ServerBlob> unsent = _saver->Resume();
    if (unsent == nullptr) return false;
    const long long revision = user.GetRevision();
    if (!user.ReadFromBlob(unsent.get())) {
        cocos2d::log("The unsent change of %s is no user record", unsent->GetKey().c_str());
        return false;
    }
    user.SetRevision(revision);
    return true;
}

// A store of the local record out or waiting (its reply lost to an ended session, say) holds a change
// no copy read can know of yet: the record in memory is kept so that the change lands, and the record
// is read again once it has.
bool UserManager::DefersRead(uint64_t id) {
    if (id != LocalId() || GetUserData(id) == nullptr) return false;
    return _saver->DefersRead([this] { LoadUserData(LocalId()); });
}

UserData* UserManager::LoadUserData(uint64_t id) {
    UserData* user = GetUserData(id);
    if (user == nullptr) {
        user = Register(id);
        ServerBlob cached(id, "%s", "user");
        if (id != LocalId() && ServerBlobCache::GetInstance()->LoadBlob(&cached))
            UpdateUserState(user, &cached, nullptr);
    }
    if (IsLoading(id)) return user;
    std::unique_ptr<ServerBlob> blob = RecordBlob(id);
    blob->SetRevision(user->GetRevision());
    const int handle = YondelServer::CompareAndReadBlob(blob.release(), this, nullptr);
    if (handle != 0) _pendingLoads[id] = handle;
    return user;
}

void UserManager::SaveLocalUser() {
    UserData* local = GetLocalUserData();
    if (local == nullptr) return;
    if (_firstStoreOut) {
        _saveWaiting = true;
        return;
    }
    _saveWaiting = false;
    KeepLocalRecordOnDisk();
    std::unique_ptr<ServerBlob> blob = RecordBlob(LocalId());
    local->WriteToBlob(blob.get());
    _saver->Save(std::move(blob));
}

bool UserManager::HoldsUnstoredChange() const {
    return _firstStoreOut || _saver->HoldsChange();
}

void UserManager::OnStored(const ServerBlob& stored) {
    if (UserData* user = GetUserData(stored.GetOwnerID())) user->SetRevision(stored.GetRevision());
    // A reward whose fact the record holds (a completed badge) is asked for once the server has it.
    if (!HoldsUnstoredChange()) EconomyOutbox::GetInstance()->FactsStored();
}

void UserManager::OnConflict(const ServerBlob& server) {
    // Another device stored the record first: its copy is read back and the change here is dropped.
    ServerBlobCache::GetInstance()->Invalidate(server.GetKey().c_str());
    LoadUserData(LocalId());
    // A reward that waited for the change is asked for all the same: the server pays what its copy holds.
    if (!HoldsUnstoredChange()) EconomyOutbox::GetInstance()->FactsStored();
}

void UserManager::Callback(YondelServerOp* op, const void* context) {
    switch (op->operation) {
        case OP_CREATE_BLOB:
        case OP_STORE_BLOB:
            OnCreateOrStoreReply(op);
            break;
        case OP_CAR_BLOB:
            OnReadReply(op);
            break;
        case OP_GET_GAME_INIT_BLOB:
            OnGameInitReply(op);
            break;
        case OP_LOOKUP_FACEBOOK_USERS:
            OnLookupReply(op, context);
            break;
        default:
            break;
    }
}

// The first store of the local record (a create, or a plain store of a record the login document did
// not hold) ends as a compare-and-store does: its revision is taken and a save that waited goes out.
void UserManager::OnCreateOrStoreReply(YondelServerOp* op) {
    _firstStoreOut = false;
    if (op->blob == nullptr) return;
    UserData* user = GetUserData(op->blob->GetOwnerID());
    if (user == nullptr) return;
    ClearPendingLoad(user->GetUserID());
    if (op->result != 1) return ResumeFirstStore(*op->blob);
    const long long revision = op->operation == OP_CREATE_BLOB ? 1 : op->revision;
    op->blob->SetRevision(revision);
    user->SetRevision(revision);
    ServerBlobCache::GetInstance()->SaveBlob(op->blob);
    if (_saveWaiting) SaveLocalUser();
    if (!HoldsUnstoredChange()) EconomyOutbox::GetInstance()->FactsStored();
    if (op->operation == OP_CREATE_BLOB)
        CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
}

// A first store that failed may still have taken: the saver sends the same bytes against revision 0
// (which creates the record when it is missing) and reads them back when that is refused, so the
// record's revision is learnt; a save that waited follows it.
void UserManager::ResumeFirstStore(const ServerBlob& sent) {
    auto blob = std::make_unique<ServerBlob>(sent);
    blob->SetRevision(0);
    _saver->Save(std::move(blob));
    if (_saveWaiting) SaveLocalUser();
}

void UserManager::OnReadReply(YondelServerOp* op) {
    if (op->blob == nullptr) return;
    UserData* user = GetUserData(op->blob->GetOwnerID());
    if (user == nullptr) return;
    ClearPendingLoad(user->GetUserID());
    if (op->result == 5) return;
    if (op->result == 1) {
        if (DefersRead(user->GetUserID())) return;
        UpdateUserState(user, op->blob, nullptr);
        ServerBlobCache::GetInstance()->SaveBlob(op->blob);
        return;
    }
    if (op->result == 3 && op->errorCode == YondelServer::ErrorRevisionMismatch) {
        ServerBlobCache::GetInstance()->UpdateTimestamp(op->blob->GetKey().c_str());
        return;
    }
    if (op->result == 3 && op->errorCode == YondelServer::ErrorInvalidKey) return;
    ShowLoadError();
}

void UserManager::OnGameInitReply(YondelServerOp* op) {
    if (op->blob == nullptr || !op->blob->UnzipData()) return;
    rapidjson::Document document;
    if (!ParseBlob(*op->blob, document)) return;
    std::unique_ptr<UserData> scratch(UserData::create());
    const auto& data = op->blob->GetData();
    scratch->processJSON(std::string(data.begin(), data.end()).c_str());
}

void UserManager::LookupFacebookUsers(FacebookFriendListAvailableEvent*) {
    const auto& friends = FacebookImpl::GetInstance()->GetFriendList();
    if (!GameSettings::GetIsLoggedIn() || friends.empty()) return;
    XTracker::GetTracker()->LogCount("friends_count", "fb", nullptr, nullptr, nullptr, nullptr,
                                     static_cast<int>(friends.size()));
    std::vector<uint64_t> ids;
    ids.reserve(friends.size());
    for (const FacebookImpl::UserInfo* info : friends) {
        ids.push_back(info != nullptr ? std::strtoull(info->id.c_str(), nullptr, 10) : 0);
    }
    _lookup = FriendsLookup{_lookup.number + 1, 0, false, {}};
    const void* number = reinterpret_cast<const void*>(_lookup.number);
    for (size_t first = 0; first < ids.size(); first += kLookupPageSize) {
        const size_t count = std::min(kLookupPageSize, ids.size() - first);
        ++_lookup.pagesOut;
        YondelServer::LookupFacebookUsers(ids.data() + first, static_cast<unsigned>(count), this, number);
    }
}

// A page that failed maps nobody of its own and takes nothing from the others.
void UserManager::OnLookupReply(YondelServerOp* op, const void* context) {
    if (reinterpret_cast<uintptr_t>(context) != _lookup.number || _lookup.pagesOut <= 0) return;
    --_lookup.pagesOut;
    const rapidjson::Value& reply = op->reply;
    // A reply without "mobile_users" maps nobody.
    const rapidjson::Value* users = nullptr;
    if (op->result == 1 && reply.IsObject()) {
        auto found = reply.FindMember("mobile_users");
        if (found != reply.MemberEnd() && found->value.IsObject()) users = &found->value;
    }
    if (users != nullptr) {
        _lookup.anyMapped = true;
        for (const auto& member : users->GetObject()) {
            const uint64_t socialId = std::strtoull(member.name.GetString(), nullptr, 10);
            const uint64_t id = member.value.IsString()
                                    ? std::strtoull(member.value.GetString(), nullptr, 10)
                                    : (member.value.IsUint64() ? member.value.GetUint64() : 0);
            _lookup.socialIds.push_back(socialId);
            MapIDToFacebookID(id, socialId);
        }
    }
    if (_lookup.pagesOut > 0 || !_lookup.anyMapped) return;
    SendInstallerOrLapserPN(_lookup.socialIds);
    FacebookFriendListIdsMappedEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

bool UserManager::IsWaitingForLocalPlayer(uint64_t friendId) const {
    GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    const char* gameId = list != nullptr ? list->GetGameIDWithOpponent(friendId) : nullptr;
    if (gameId == nullptr || *gameId == '\0') return false;
    GameData* game = GameDataManager::GetInstance()->GetGameData(gameId);
    return game != nullptr && game->GetIsLocalPlayersTurn();
}

void UserManager::SendInstallerOrLapserPN(const std::vector<uint64_t>& socialIds) {
    const bool lapser = LoginManager::GetInstance()->Is30dayLapserUser();
    if (_pushSent || (!GameSettings::IsFirstInstall() && !lapser)) return;
    std::vector<uint64_t> chosen;
    for (const uint64_t socialId : socialIds) {
        if (chosen.size() >= kMaxPushedFriends) break;
        const uint64_t id = GetIDByFacebookID(socialId);
        if (lapser && IsWaitingForLocalPlayer(id)) continue;
        chosen.push_back(id);
    }
    if (!chosen.empty() && lapser) PushNotificationManager::SendLapserNotificationToAll(chosen);
    if (!chosen.empty() && !lapser) PushNotificationManager::SendInstallNotificationToAll(chosen);
    _pushSent = true;
}

void UserManager::OnLocalUserLeftMatchQueue() {
    UserData* local = GetLocalUserData();
    if (local == nullptr) return;
    local->SetInRandomMatchQueue(false);
    SaveLocalUser();
    YondelServer::LeaveRandomMatchQueue(nullptr, nullptr);
}

void UserManager::OnLocaleChange() {
    UserData* local = GetLocalUserData();
    if (local == nullptr) return;
    local->SetLocale(GameSettings::GetSelectedLocale());
    local->SetSupportedWordList(KDDictionary::GetWordListForCurrentLanguage().c_str());
    SaveLocalUser();
}
