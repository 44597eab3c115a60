#include "IncrementalFeatureManager.h"

#include <string>

#include "Game.h"
#include "GameSettings.h"
#include "IncrementalFeatureState.h"
#include "IncrementalFeatureStateUpdatedEvent.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "YondelServer.h"
#include "game/ui/ErrorPopup.h"

namespace {

// A creation whose outcome stays unknown is tried this often before the player is told.
constexpr int kMaxFeatureCreations = 3;

std::unique_ptr<ServerBlob> FeatureBlob(uint64_t owner) {
    return std::make_unique<ServerBlob>(static_cast<unsigned long long>(owner), "%s", "incfeature");
}

void ShowFeatureError(const char* key) {
    ErrorPopup::ShowServerErrorMessage(key, [](void* unused) { Game::OnUnrecoverableError(unused); });
}

bool CreationUnconfirmed(const YondelServerOp& op) {
    if (op.result == 4 || op.result == 5) return true;
    return op.result == 3 &&
           (op.errorCode == YondelServer::ErrorExistingKey || op.errorCode == YondelServer::ErrorServer ||
            op.errorCode == YondelServer::ErrorLock);
}

void AnnounceFeatureUpdate() {
    IncrementalFeatureStateUpdatedEvent event;
    EventManager::GetInstance()->FireEvent(&event);
}

}  // namespace

IncrementalFeatureManager* IncrementalFeatureManager::GetInstance() {
    static IncrementalFeatureManager* instance = new IncrementalFeatureManager();
    return instance;
}

void IncrementalFeatureManager::Dispose() {
    GetInstance()->Clear();
}

IncrementalFeatureManager::IncrementalFeatureManager() {
    RevisionedSaver::Owner owner;
    owner.stored = [this](const ServerBlob& stored) { OnStored(stored); };
    owner.conflict = [this](const ServerBlob& server) { OnConflict(server); };
    owner.gaveUp = [] { ShowFeatureError("errors.save_user_data"); };
    _saver = std::make_unique<RevisionedSaver>(std::move(owner));
    // What the player earned towards a feature (friends joined, days without ads) may see no later
    // save: it goes again until the server has it.
    _saver->KeepTrying();
    Init();
}

IncrementalFeatureManager::~IncrementalFeatureManager() = default;

void IncrementalFeatureManager::Init() {
    _states.clear();
}

void IncrementalFeatureManager::Clear() {
    // A store out or waiting stays on disk: it is sent at the player's next login.
    _saver->Abandon();
    ++_generation;
    _states.clear();
    _awaitingBlob = false;
    _saveWaiting = false;
    _creations = 0;
}

const void* IncrementalFeatureManager::Token() const {
    return reinterpret_cast<const void*>(_generation);
}

IncrementalFeatureState* IncrementalFeatureManager::FindLocalFeatureState() const {
    const auto found = _states.find(GameSettings::GetMobileUserID());
    return found != _states.end() ? found->second.get() : nullptr;
}

IncrementalFeatureState* IncrementalFeatureManager::StateOf(const ServerBlob* blob) const {
    if (blob == nullptr) return nullptr;
    const auto found = _states.find(blob->GetOwnerID());
    return found != _states.end() ? found->second.get() : nullptr;
}

IncrementalFeatureState* IncrementalFeatureManager::FindOrCreateState(uint64_t userId) {
    std::unique_ptr<IncrementalFeatureState>& slot = _states[userId];
    if (!slot) {
        slot = std::make_unique<IncrementalFeatureState>();
        slot->SetOwner(userId);
    }
    return slot.get();
}

IncrementalFeatureState* IncrementalFeatureManager::LoadLocalFeature() {
    return InternalLoadFeatureState(GameSettings::GetMobileUserID());
}

IncrementalFeatureState* IncrementalFeatureManager::LoadLocalFeature(const rapidjson::Value& document) {
    return InternalLoadFeatureState(GameSettings::GetMobileUserID(), document);
}

IncrementalFeatureState* IncrementalFeatureManager::InternalLoadFeatureState(uint64_t userId) {
    IncrementalFeatureState* state = FindOrCreateState(userId);
    ReadBlob(userId);
    return state;
}

IncrementalFeatureState* IncrementalFeatureManager::InternalLoadFeatureState(
    uint64_t userId, const rapidjson::Value& document) {
    IncrementalFeatureState* state = FindOrCreateState(userId);
    const std::string owner = std::to_string(static_cast<unsigned long long>(userId));
    const auto features =
        document.IsObject() ? document.FindMember("incfeature") : rapidjson::Value::ConstMemberIterator();
    const bool carried = document.IsObject() && features != document.MemberEnd() &&
                         features->value.IsObject() && features->value.HasMember(owner.c_str());
    if (!carried) {
        ReadBlob(userId);
        return state;
    }
    if (DefersRead(userId)) return state;
    std::unique_ptr<ServerBlob> blob = FeatureBlob(userId);
    blob->SetRevision(static_cast<long long>(state->GetRevision()));
    state->SaveToBlob(blob.get(), features->value[owner.c_str()]);
    TakeIn(*state, *blob);
    ResumeUnsent(*state);
    return state;
}

// A store out or kept after the saver gave up holds a change no copy read can know of yet: the state in
// memory is kept so that the change lands, and the blob is read again once it has.
bool IncrementalFeatureManager::DefersRead(uint64_t userId) {
    if (userId != GameSettings::GetMobileUserID() || _states.count(userId) == 0) return false;
    return _saver->DefersRead([this, userId] { ReadBlob(userId); });
}

void IncrementalFeatureManager::ReadBlob(uint64_t userId) {
    std::unique_ptr<ServerBlob> blob = FeatureBlob(userId);
    const IncrementalFeatureState* state = FindOrCreateState(userId);
    blob->SetRevision(static_cast<long long>(state->GetRevision()));
    _awaitingBlob = true;
    YondelServer::CompareAndReadBlob(blob.release(), this, Token());
}

void IncrementalFeatureManager::TakeIn(IncrementalFeatureState& state, const ServerBlob& blob) {
    if (!state.ReadFromBlob(&blob)) return;
    AnnounceFeatureUpdate();
}

void IncrementalFeatureManager::Create(IncrementalFeatureState& state) {
    std::unique_ptr<ServerBlob> blob = FeatureBlob(state.GetOwner());
    state.WriteToBlob(blob.get());
    _awaitingBlob = true;
    ++_creations;
    YondelServer::CreateBlob(blob.release(), this, Token());
}

// A change an ended run or an earlier login left unsent is newer than the copy just read: the state
// takes it, and the saver sends it unless the server holds it already.
void IncrementalFeatureManager::ResumeUnsent(IncrementalFeatureState& state) {
    if (state.GetOwner() != GameSettings::GetMobileUserID()) return;
    _saver->KeepOnDisk(FeatureBlob(state.GetOwner())->GetKey());
    std::unique_ptr<ServerBlob> unsent = _saver->Resume();
    if (unsent) TakeIn(state, *unsent);
}

IncrementalFeatureState* IncrementalFeatureManager::StateOf(uint64_t owner) const {
    const auto found = _states.find(owner);
    return found != _states.end() ? found->second.get() : nullptr;
}

void IncrementalFeatureManager::SaveLocalFeature() {
    IncrementalFeatureState* state = FindLocalFeatureState();
    if (state == nullptr) return;
    // Kept on disk like the game records, so that a logout or an ended run does not lose it.
    _saver->KeepOnDisk(FeatureBlob(state->GetOwner())->GetKey());
    if (_awaitingBlob) {
        _saveWaiting = true;
        return;
    }
    _saveWaiting = false;
    std::unique_ptr<ServerBlob> blob = FeatureBlob(state->GetOwner());
    state->WriteToBlob(blob.get());
    _saver->Save(std::move(blob));
}

void IncrementalFeatureManager::Callback(YondelServerOp* op, const void* context) {
    if (op == nullptr || context != Token()) return;
    if (op->operation == OP_CAR_BLOB) OnLoaded(*op);
    if (op->operation == OP_CREATE_BLOB) OnCreated(*op);
}

void IncrementalFeatureManager::OnLoaded(YondelServerOp& op) {
    IncrementalFeatureState* state = StateOf(op.blob);
    if (state != nullptr && op.result == 3 && op.errorCode == YondelServer::ErrorRevisionMismatch) {
        return FirstStoreDone();
    }
    if (state != nullptr && op.result == 3 && op.errorCode == YondelServer::ErrorInvalidKey) {
        if (_creations < kMaxFeatureCreations) return Create(*state);
        _awaitingBlob = false;
        return ShowFeatureError("errors.save_user_data");
    }
    if (state == nullptr || op.result != 1) {
        _awaitingBlob = false;
        return ShowFeatureError("errors.load_user_data");
    }
    if (DefersRead(state->GetOwner())) {
        _awaitingBlob = false;
        return;
    }
    // The revision read is the state's from now on; a save that waited for it goes out. Listeners of
    // the update may clear the manager: the state is found again after it.
    const uint64_t owner = state->GetOwner();
    TakeIn(*state, *op.blob);
    if (IncrementalFeatureState* again = StateOf(owner)) ResumeUnsent(*again);
    FirstStoreDone();
}

void IncrementalFeatureManager::OnCreated(YondelServerOp& op) {
    IncrementalFeatureState* state = StateOf(op.blob);
    if (state == nullptr) return;
    if (CreationUnconfirmed(op)) {
        // Whether the blob was made is read back: ours (or another device's) is taken over.
        ReadBlob(state->GetOwner());
        return;
    }
    if (op.result != 1) {
        _awaitingBlob = false;
        return ShowFeatureError("errors.save_user_data");
    }
    // Listeners of the update may clear the manager: nothing of the state is touched after it.
    op.blob->SetRevision(1);
    TakeIn(*state, *op.blob);
    FirstStoreDone();
}

void IncrementalFeatureManager::FirstStoreDone() {
    _awaitingBlob = false;
    _creations = 0;
    if (_saveWaiting) SaveLocalFeature();
}

void IncrementalFeatureManager::OnStored(const ServerBlob& stored) {
    if (IncrementalFeatureState* state = StateOf(&stored))
        state->SetRevision(static_cast<uint64_t>(stored.GetRevision()));
}

void IncrementalFeatureManager::OnConflict(const ServerBlob& server) {
    // Another device stored first: its blob is taken in and the change made here is dropped.
    if (IncrementalFeatureState* state = StateOf(&server)) TakeIn(*state, server);
}
