#include "RevisionedSaver.h"

#include <set>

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
    if (_inFlight) {
        _waiting = std::move(blob);
        return;
    }
    _inFlight = std::move(blob);
    _rounds = 0;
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
}

void RevisionedSaver::ResumeAfterLogin() {
    for (RevisionedSaver* saver : Savers()) {
        if (!saver->_inFlight) {
            saver->Flush();
            continue;
        }
        saver->_retry.Cancel();
        ++saver->_generation;
        saver->ReadBack();
    }
}

void RevisionedSaver::Send() {
    ++_generation;
    ++_callsOut;
    YondelServer::CompareAndStoreBlob(Copy(*_inFlight).release(), this, Token());
}

void RevisionedSaver::ReadBack() {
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
        if (NextRound()) Send();
        return;
    }
    if (op.result != 1 || op.blob == nullptr) return RetryReadBack();
    if (op.blob->GetData() == _inFlight->GetData()) return Stored(op.revision);
    Conflict(*op.blob);
}

void RevisionedSaver::Stored(long long revision) {
    _retry.Reset();
    _inFlight->SetRevision(revision);
    ServerBlobCache::GetInstance()->SaveBlob(_inFlight.get());
    std::unique_ptr<ServerBlob> stored = std::move(_inFlight);
    if (_owner.stored) _owner.stored(*stored);
    if (!_waiting) return;
    _waiting->SetRevision(revision);
    Save(std::move(_waiting));
}

void RevisionedSaver::Conflict(const ServerBlob& server) {
    _retry.Reset();
    _inFlight.reset();
    _waiting.reset();
    ServerBlob copy(server);
    ServerBlobCache::GetInstance()->SaveBlob(&copy);
    if (_owner.conflict) _owner.conflict(copy);
}

bool RevisionedSaver::NextRound() {
    if (++_rounds <= RetrySchedule::kMaxRetries) return true;
    GiveUp();
    return false;
}

void RevisionedSaver::RetryReadBack() {
    if (_retry.Schedule([this] { ReadBack(); })) return;
    GiveUp();
}

void RevisionedSaver::GiveUp() {
    _retry.Reset();
    ++_generation;
    if (!_waiting) _waiting = std::move(_inFlight);
    _inFlight.reset();
    if (_owner.gaveUp) _owner.gaveUp();
}
