#include "RevisionedSaver.h"

#include <set>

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
    return op.result == 3 && (op.errorCode == YondelServer::ErrorServer || op.errorCode == YondelServer::ErrorLock ||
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
        return;
    }
    // A change kept after the retries ran out is older than this one, which the record in memory
    // wrote with it included: it is replaced, never sent after it.
    _waiting.reset();
    _inFlight = std::move(blob);
    Send();
}

void RevisionedSaver::Flush() {
    if (_inFlight || !_waiting) return;
    Save(std::move(_waiting));
}

void RevisionedSaver::Abandon() {
    _retry.Reset();
    ++_generation;
    _inFlight.reset();
    _waiting.reset();
    _unresolved.clear();
    _hasUnresolved = false;
    _readAgain = nullptr;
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
    RunDeferredRead();
}

void RevisionedSaver::Conflict(const ServerBlob& server) {
    _retry.Reset();
    _hasUnresolved = false;
    _unresolved.clear();
    _inFlight.reset();
    _waiting.reset();
    ServerBlob copy(server);
    ServerBlobCache::GetInstance()->SaveBlob(&copy);
    if (_owner.conflict) _owner.conflict(copy);
    RunDeferredRead();
}

// A store the server did not carry out is sent again after the schedule's wait, so that a server
// failing every call is not asked again and again at once.
void RevisionedSaver::SendLater() {
    if (_retry.Schedule([this] { Send(); })) return;
    GiveUp();
}

void RevisionedSaver::RetryReadBack() {
    if (_retry.Schedule([this] { ReadBack(); })) return;
    GiveUp();
}

void RevisionedSaver::GiveUp() {
    _retry.Reset();
    ++_generation;
    _unresolved = _inFlight->GetData();
    _hasUnresolved = true;
    if (!_waiting) _waiting = std::move(_inFlight);
    _inFlight.reset();
    if (_owner.gaveUp) _owner.gaveUp();
}
