#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RetrySchedule.h"
#include "YondelServerOp.h"

class ServerBlob;

// Keeps one revisioned record on the server: a compare-and-store against the revision the record was
// read at, one store in flight, one waiting, the newest waiting save winning. Every stored or read
// copy goes into the blob cache.
//
// When the outcome of a store is unknown (no reply, an unreadable one, a server error, a lock, a
// revision mismatch, a session ended), the saver reads the blob back with the revision it sent:
// "revision_match" means the store did not happen, so it is sent again after the retry schedule's
// wait; the bytes it sent mean it did, and their revision is taken; other bytes mean another device
// stored first, a conflict its owner resolves. A failed read-back is tried again on the same schedule;
// once that is used up the owner is told, and the change is kept until the next save, which replaces
// it (the record in memory holds it too).
//
// A record whose saver holds a change not yet stored is newer in memory than any copy a read can
// bring: its owner asks DefersRead before taking a read's copy, and the read is asked again once the
// saver is idle. A change belongs to the account that made it and is never sent under another.
//
// A saver told to keep its change on disk writes the change it holds (and the bytes of a store out
// under it, which may have landed) to the blob cache under local-only keys of the account, so that a
// process that ends with a store out or waiting sends it at the account's next login (Resume).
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
    // store is out (a blob already waiting, or kept after the retries ran out, is replaced, never sent).
    void Save(std::unique_ptr<ServerBlob> blob);
    bool IsBusy() const { return _inFlight != nullptr; }
    bool HasWaiting() const { return _waiting != nullptr; }
    // A store is out or a change waits: the record in memory is newer than the server's.
    bool HoldsChange() const { return IsBusy() || HasWaiting(); }
    // A call of this saver has not been answered yet; its reply will come here.
    bool HasCallOut() const { return _callsOut > 0; }
    // No change of the record can be lost with the process: none is held, or the one held is on disk.
    bool ChangeIsKept() const { return !HoldsChange() || (!_diskKey.empty() && _account != 0); }
    // Sends the kept change after the owner gave up, when nothing is out.
    void Flush();
    // From now on the change held is kept on disk under the record's key.
    void KeepOnDisk(std::string recordKey);
    // From now on the saver never lets a change wait for a next save: once the retry schedule is used
    // up (the owner told once), the store or read-back goes again after the schedule's last wait, for
    // as long as the change is held. For records no later save may come for (a list changed by a
    // command run once, an answer drawing).
    void KeepTrying() { _keepTrying = true; }
    // At login, in a saver holding nothing: the change an ended process left on disk for this account
    // is read back and sent if the server does not hold it yet; the change, or null when none is left.
    std::unique_ptr<ServerBlob> Resume();
    // Forgets the store out and the one waiting (at logout); a late reply is ignored. A change kept on
    // disk stays there for the account's next login.
    void Abandon();
    // True when a read's copy must not replace the record because a change is not stored yet; the
    // read is then run again (again) once the saver is idle. A kept change is sent at once: the read
    // shows the server answers again.
    bool DefersRead(std::function<void()> again);

    // A new login replaced the session: every store whose reply was lost to it is read back; changes
    // of another account than the one now logged in are dropped.
    static void ResumeAfterLogin();
    // Some saver waits on its retry schedule to send a store or a read-back again.
    static bool AnyRetryWaiting();

    void Callback(YondelServerOp* op, const void* context) override;

private:
    void Send();
    void ReadBack();
    void OnStoreReply(YondelServerOp& op);
    void OnReadBackReply(YondelServerOp& op);
    void Stored(long long revision);
    void Conflict(const ServerBlob& server);
    void SendLater();
    void RetryReadBack();
    void KeepTryingWith(std::function<void()> action);
    void GiveUp();
    void RunDeferredRead();
    // Drops what the saver holds when it was made under another account than the one logged in now.
    bool DropIfAccountChanged();
    const void* Token() const;
    // The change held, or none, written to the blob cache when the saver keeps it on disk.
    void WriteDisk();
    std::string DiskKey(const char* kind, uint64_t account) const;

    Owner _owner;
    std::unique_ptr<ServerBlob> _inFlight;
    std::unique_ptr<ServerBlob> _waiting;
    // The bytes of a store given up on without knowing whether it took: finding them on the server
    // later means it did.
    std::vector<unsigned char> _unresolved;
    bool _hasUnresolved = false;
    std::function<void()> _readAgain;
    // The record's key when the change held is kept on disk; empty when not.
    std::string _diskKey;
    // The user id of the account whose change the saver holds.
    uint64_t _account = 0;
    // Replies carry the generation they were sent in; older ones are stale.
    uintptr_t _generation = 1;
    int _callsOut = 0;
    bool _keepTrying = false;
    // The owner was told once of the retries running out for the change held.
    bool _toldGaveUp = false;
    RetrySchedule _retry;
};
