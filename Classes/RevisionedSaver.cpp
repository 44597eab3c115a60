#include "RevisionedSaver.h"

#include <set>
#include <utility>

#include "GameSettings.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "YondelServer.h"
#include "base/Log.h"

namespace {

// Savers alive now, for the re-login.
std::set<RevisionedSaver*>& Savers() {
    static std::set<RevisionedSaver*> savers;
    return savers;
}

bool OutcomeUnknown(const YondelServerOp& op) {
    if (op.result == 4 || op.result == 5) return true;
    return op.result == 3 &&
           (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock ||
            op.errorCode == YondelServer::ErrorRevisionMismatch);
}

bool StoreNotDone(const YondelServerOp& readBack, long long sentRevision) {
    if (readBack.result != 3) return false;
    if (readBack.errorCode == YondelServer::ErrorRevisionMismatch) return true;
    return sentRevision == 0 && readBack.errorCode == YondelServer::ErrorInvalidKey;
}

std::unique_ptr<ServerBlob> Copy(const ServerBlob& blob) {
    return std::make_unique<ServerBlob>(blob);
}

}  // namespace

RevisionedSaver::RevisionedSaver(Owner owner) : _owner(std::move(owner)) {
    Savers().insert(this);
}

RevisionedSaver::~RevisionedSaver() {
    Savers().erase(this);
}

const void* RevisionedSaver::Token() const {
    return reinterpret_cast<const void*>(_generation);
}

void RevisionedSaver::Save(std::unique_ptr<ServerBlob> blob) {
    if (!blob) return;
    DropIfAccountChanged();
    _account = GameSettings::GetMobileUserID();
    if (_inFlight) {
        _waiting = std::move(blob);
        WriteDisk();
        return;
    }
    // A change kept after the retries ran out is older than this one, which the record in memory
    // wrote with it included: it is replaced, never sent after it.
    _waiting.reset();
    _inFlight = std::move(blob);
    WriteDisk();
    Send();
}

void RevisionedSaver::KeepOnDisk(std::string recordKey) {
    _diskKey = std::move(recordKey);
}

// Local only, never sent: "<account>:unsent:<record key>" holds the newest change with the revision
// it builds on; "<account>:unsent_out:<record key>" the bytes of a store that may have landed under it;
// "<account>:unsent_bucket:<record key>" the change's bucket when it is not the default one (the cache
// keeps no bucket, and a random game's record sent to the default bucket would never land);
// "<account>:unsent_notify:<record key>" marks a change that tells the opponent once stored.
std::string RevisionedSaver::DiskKey(const char* kind, uint64_t account) const {
    return std::to_string(account) + ":" + kind + ":" + _diskKey;
}

void RevisionedSaver::WriteDisk() {
    if (_diskKey.empty() || _account == 0) return;
    ServerBlobCache* cache = ServerBlobCache::GetInstance();
    const std::string newestKey = DiskKey("unsent", _account);
    const std::string outKey = DiskKey("unsent_out", _account);
    const std::string bucketKey = DiskKey("unsent_bucket", _account);
    const std::string notifyKey = DiskKey("unsent_notify", _account);
    const ServerBlob* held = _waiting ? _waiting.get() : _inFlight.get();
    if (held == nullptr) {
        cache->Invalidate(newestKey.c_str());
        cache->Invalidate(outKey.c_str());
        cache->Invalidate(bucketKey.c_str());
        cache->Invalidate(notifyKey.c_str());
        return;
    }
    ServerBlob newest(newestKey.c_str(), held->GetBucket());
    newest.SetData(held->GetData().data(), static_cast<int>(held->GetData().size()));
    newest.SetRevision(held->GetRevision());
    cache->SaveBlob(&newest);
    cache->KeepText(bucketKey, held->GetBucket());
    // A change that tells the opponent once stored (a move's push) still tells him when a later run
    // stores it.
    cache->KeepText(notifyKey, held->GetNotify() != 0 ? "1" : "");
    const std::vector<unsigned char>* mayHaveLanded = _inFlight && _waiting ? &_inFlight->GetData()
                                                      : _hasUnresolved      ? &_unresolved
                                                                            : nullptr;
    if (mayHaveLanded == nullptr) {
        cache->Invalidate(outKey.c_str());
        return;
    }
    ServerBlob out(outKey.c_str(), "");
    out.SetData(mayHaveLanded->data(), static_cast<int>(mayHaveLanded->size()));
    cache->SaveBlob(&out);
}

std::unique_ptr<ServerBlob> RevisionedSaver::Resume() {
    const uint64_t account = GameSettings::GetMobileUserID();
    if (_diskKey.empty() || account == 0 || HoldsChange()) return nullptr;
    ServerBlobCache* cache = ServerBlobCache::GetInstance();
    const std::string newestKey = DiskKey("unsent", account);
    ServerBlob kept(newestKey.c_str(), "");
    if (!cache->LoadBlob(&kept)) return nullptr;
    ServerBlob named(DiskKey("unsent_bucket", account).c_str(), "");
    const std::string bucket =
        cache->LoadBlob(&named) ? std::string(named.GetData().begin(), named.GetData().end()) : "";
    auto change = std::make_unique<ServerBlob>(_diskKey.c_str(), bucket);
    change->SetData(kept.GetData().data(), static_cast<int>(kept.GetData().size()));
    change->SetRevision(kept.GetRevision());
    ServerBlob notify(DiskKey("unsent_notify", account).c_str(), "");
    change->SetNotify(cache->LoadBlob(&notify) ? 1 : 0);
    const std::string outKey = DiskKey("unsent_out", account);
    ServerBlob out(outKey.c_str(), "");
    _hasUnresolved = cache->LoadBlob(&out);
    _unresolved = _hasUnresolved ? out.GetData() : std::vector<unsigned char>();
    cocos2d::log("The change of %s left unsent by an ended run is sent again", _diskKey.c_str());
    _account = account;
    _inFlight = Copy(*change);
    ReadBack();
    return change;
}

void RevisionedSaver::Flush() {
    if (_inFlight || !_waiting) return;
    Save(std::move(_waiting));
}

void RevisionedSaver::Abandon() {
    _retry.Reset();
    _toldGaveUp = false;
    ++_generation;
    _inFlight.reset();
    _waiting.reset();
    _unresolved.clear();
    _hasUnresolved = false;
    _readAgain = nullptr;
    // What is on disk stays there: it belongs to the account that made it, and is sent at that
    // account's next login.
}

bool RevisionedSaver::DefersRead(std::function<void()> again) {
    if (!HoldsChange()) return false;
    _readAgain = std::move(again);
    Flush();
    return true;
}

void RevisionedSaver::RunDeferredRead() {
    if (HoldsChange() || !_readAgain) return;
    std::function<void()> again = std::move(_readAgain);
    _readAgain = nullptr;
    again();
}

bool RevisionedSaver::DropIfAccountChanged() {
    if (!HoldsChange() || _account == GameSettings::GetMobileUserID()) return false;
    const ServerBlob& held = _inFlight ? *_inFlight : *_waiting;
    cocos2d::log("The unsaved change of %s belongs to another account; it is dropped", held.GetKey().c_str());
    Abandon();
    return true;
}

void RevisionedSaver::ResumeAfterLogin() {
    for (RevisionedSaver* saver : Savers()) {
        if (saver->DropIfAccountChanged()) continue;
        if (!saver->_inFlight) {
            saver->Flush();
            continue;
        }
        saver->_retry.Reset();
        saver->ReadBack();
    }
}

bool RevisionedSaver::AnyRetryWaiting() {
    for (const RevisionedSaver* saver : Savers()) {
        if (saver->_retry.IsWaiting()) return true;
    }
    return false;
}

void RevisionedSaver::Send() {
    if (DropIfAccountChanged()) return;
    ++_generation;
    ++_callsOut;
    YondelServer::CompareAndStoreBlob(Copy(*_inFlight).release(), this, Token());
}

void RevisionedSaver::ReadBack() {
    if (DropIfAccountChanged()) return;
    ++_generation;
    auto* blob = new ServerBlob(_inFlight->GetKey().c_str(), _inFlight->GetBucket());
    blob->SetRevision(_inFlight->GetRevision());
    ++_callsOut;
    YondelServer::CompareAndReadBlob(blob, this, Token());
}

void RevisionedSaver::Callback(YondelServerOp* op, const void* context) {
    if (_callsOut > 0) --_callsOut;
    if (op == nullptr || context != Token() || !_inFlight) return;
    if (op->operation == OP_CAS_BLOB) return OnStoreReply(*op);
    if (op->operation == OP_CAR_BLOB) return OnReadBackReply(*op);
}

void RevisionedSaver::OnStoreReply(YondelServerOp& op) {
    if (op.result == 1) return Stored(op.revision);
    if (!OutcomeUnknown(op)) {
        cocos2d::log("Store of %s failed (result %d, error %d); reading it back", _inFlight->GetKey().c_str(),
                     op.result, static_cast<int>(op.errorCode));
    }
    ReadBack();
}

void RevisionedSaver::OnReadBackReply(YondelServerOp& op) {
    if (StoreNotDone(op, _inFlight->GetRevision())) {
        // The server still holds the revision sent (or, for a first store at revision 0, still no
        // blob): the store never happened.
        return SendLater();
    }
    if (op.result != 1 || op.blob == nullptr) return RetryReadBack();
    if (op.blob->GetData() == _inFlight->GetData()) return Stored(op.revision);
    if (_hasUnresolved && op.blob->GetData() == _unresolved) {
        // The store given up on took after all; this newer change goes on top of it.
        _hasUnresolved = false;
        _unresolved.clear();
        _inFlight->SetRevision(op.revision);
        return Send();
    }
    Conflict(*op.blob);
}

void RevisionedSaver::Stored(long long revision) {
    _retry.Reset();
    _toldGaveUp = false;
    _hasUnresolved = false;
    _unresolved.clear();
    _inFlight->SetRevision(revision);
    ServerBlobCache::GetInstance()->SaveBlob(_inFlight.get());
    std::unique_ptr<ServerBlob> stored = std::move(_inFlight);
    if (_owner.stored) _owner.stored(*stored);
    if (_waiting) {
        _waiting->SetRevision(revision);
        return Save(std::move(_waiting));
    }
    // Only now: what the owner sends on a store (the opponent's command) is on its way first.
    WriteDisk();
    RunDeferredRead();
}

void RevisionedSaver::Conflict(const ServerBlob& server) {
    _retry.Reset();
    _toldGaveUp = false;
    _hasUnresolved = false;
    _unresolved.clear();
    _inFlight.reset();
    _waiting.reset();
    WriteDisk();
    ServerBlob copy(server);
    ServerBlobCache::GetInstance()->SaveBlob(&copy);
    if (_owner.conflict) _owner.conflict(copy);
    RunDeferredRead();
}

// A store the server did not carry out is sent again after the schedule's wait, so that a server
// failing every call is not asked again and again at once.
void RevisionedSaver::SendLater() {
    if (_retry.Schedule([this] { Send(); })) return;
    if (_keepTrying) return KeepTryingWith([this] { Send(); });
    GiveUp();
}

void RevisionedSaver::RetryReadBack() {
    if (_retry.Schedule([this] { ReadBack(); })) return;
    if (_keepTrying) return KeepTryingWith([this] { ReadBack(); });
    GiveUp();
}

// The change stays out: the owner hears once that it is late, and it goes again at the last wait.
void RevisionedSaver::KeepTryingWith(std::function<void()> action) {
    if (!std::exchange(_toldGaveUp, true) && _owner.gaveUp) _owner.gaveUp();
    _retry.ScheduleKeepingLastDelay(std::move(action));
}

void RevisionedSaver::GiveUp() {
    _retry.Reset();
    ++_generation;
    _unresolved = _inFlight->GetData();
    _hasUnresolved = true;
    if (!_waiting) _waiting = std::move(_inFlight);
    _inFlight.reset();
    WriteDisk();
    if (_owner.gaveUp) _owner.gaveUp();
}
