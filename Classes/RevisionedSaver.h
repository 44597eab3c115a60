#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "RetrySchedule.h"
#include "YondelServerOp.h"

class ServerBlob;

// Keeps one revisioned record on the server: a compare-and-store against the revision the record was
// read at, one store in flight, one waiting, the newest waiting save winning. Every stored or read
// copy goes into the blob cache.
//
// When the outcome of a store is unknown (no reply, an unreadable one, a server error, a lock, a
// revision mismatch, a session ended), the saver reads the blob back with the revision it sent:
// "revision_match" means the store did not happen, so it is sent again; the bytes it sent mean it did,
// and their revision is taken; other bytes mean another device stored first, a conflict its owner
// resolves. A failed read-back is tried again on a retry schedule; once that is used up the owner is
// told, and the change is kept for the next save.
class RevisionedSaver : public IRequestCallBack {
public:
    struct Owner {
        // A store took; the blob holds the bytes and the new revision.
        std::function<void(const ServerBlob& stored)> stored;
        // The server holds another device's bytes; the waiting save is dropped.
        std::function<void(const ServerBlob& server)> conflict;
        // Retries used up; the unsaved change waits for the next save.
        std::function<void()> gaveUp;
    };

    explicit RevisionedSaver(Owner owner);
    ~RevisionedSaver() override;
    RevisionedSaver(const RevisionedSaver&) = delete;
    RevisionedSaver& operator=(const RevisionedSaver&) = delete;

    // Sends the blob, whose revision is the one the record was read at, or keeps it waiting while a
    // store is out (a blob already waiting is replaced, never sent).
    void Save(std::unique_ptr<ServerBlob> blob);
    bool IsBusy() const { return _inFlight != nullptr; }
    bool HasWaiting() const { return _waiting != nullptr; }
    // A call of this saver has not been answered yet; its reply will come here.
    bool HasCallOut() const { return _callsOut > 0; }
    // Sends the kept change after the owner gave up, when nothing is out.
    void Flush();
    // Forgets the store out and the one waiting (at logout); a late reply is ignored.
    void Abandon();

    // A new login replaced the session: every store whose reply was lost to it is read back.
    static void ResumeAfterLogin();

    void Callback(YondelServerOp* op, const void* context) override;

private:
    void Send();
    void ReadBack();
    void OnStoreReply(YondelServerOp& op);
    void OnReadBackReply(YondelServerOp& op);
    void Stored(long long revision);
    void Conflict(const ServerBlob& server);
    // One more round of an unresolved store; false once the rounds are used up.
    bool NextRound();
    void RetryReadBack();
    void GiveUp();
    const void* Token() const;

    Owner _owner;
    std::unique_ptr<ServerBlob> _inFlight;
    std::unique_ptr<ServerBlob> _waiting;
    // Replies carry the generation they were sent in; older ones are stale.
    uintptr_t _generation = 1;
    int _rounds = 0;
    int _callsOut = 0;
    RetrySchedule _retry;
};
