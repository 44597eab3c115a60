#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "XCall.h"

struct sqlite3;
struct sqlite3_stmt;

// The tracking calls waiting to be sent, and the one batch being sent, in an SQLite file, so that a
// restart of the game neither loses them nor sends them twice: a batch is stored with its request id,
// its last call and the texts it added to its calls, and its calls stay queued until the service has
// answered it, so that it is built again byte for byte for every re-send. A file that cannot be opened
// leaves the queue in memory. The file is only written: what it holds is kept in memory as well (at
// most kMaxCalls calls), read from it once at the start. The statements are prepared once: the queue
// is written every frame that counts something. An answered batch leaves the file with the next write
// (at the latest as the game ends): should the game be killed before, it goes once more under its
// request id, which the service answers as before, storing nothing twice.
class TrackingQueue {
public:
    static constexpr size_t kMaxCalls = 1000;

    struct Batch {
        std::string requestId;
        long long lastSequence = 0;
        // The arguments added at send time to calls with and without the player id, as JSON, and the
        // social-network id of the token object that ends the batch.
        std::string withPlayerId;
        std::string withoutPlayerId;
        std::string snId;
    };
    // The ids of the account that made a call, fixed when it was made: its arguments added at send time
    // besides the player id, as JSON members, and the social-network id of its token object. Empty for a
    // call an earlier version queued without them.
    struct Maker {
        std::string members;
        std::string snId;
        bool operator==(const Maker& other) const = default;
    };
    struct Call {
        long long sequence = 0;
        XCall::Queued call;
        Maker maker;
    };

    explicit TrackingQueue(const std::string& path);
    ~TrackingQueue();
    TrackingQueue(const TrackingQueue&) = delete;
    TrackingQueue& operator=(const TrackingQueue&) = delete;

    // Appends in order (their sequences are given here), in one transaction, while the queue (the batch
    // being sent included) holds fewer than kMaxCalls; returns how many calls did not fit and were
    // dropped. Also writes an answered batch's leaving when no call is given.
    size_t Append(const std::vector<Call>& calls);
    size_t Size() const { return _calls.size(); }
    std::vector<Call> Peek(size_t count) const;
    // Keeps the batch; false (and nothing changed) on failure.
    bool SaveBatch(const Batch& batch);
    // Removes the calls up to lastSequence without sending them; false when the file refused.
    bool RemoveUpTo(long long lastSequence);
    const std::optional<Batch>& PendingBatch() const { return _batch; }
    // Forgets the batch and its calls; they leave the file with the next write.
    void DropBatch();

private:
    bool Open(const std::string& path);
    // A queue file of an earlier version gets the columns of the makers' ids.
    bool AddMakerColumns();
    bool Exec(const char* sql);
    // Runs a prepared statement that returns no rows, and readies it for the next run.
    bool Run(sqlite3_stmt* statement);
    void FinalizeAll();
    // Runs work in one transaction that first takes out an answered batch; false, and nothing
    // changed, on failure.
    bool Write(const std::function<bool()>& work);
    // Reads the calls and the batch of the file.
    bool Load();

    sqlite3* _db = nullptr;
    sqlite3_stmt* _insert = nullptr;
    sqlite3_stmt* _remove = nullptr;
    sqlite3_stmt* _keepBatch = nullptr;
    sqlite3_stmt* _dropBatch = nullptr;
    // The calls after the answered batch, in order, and the batch being sent.
    std::deque<Call> _calls;
    std::optional<Batch> _batch;
    // The last call of a batch that was answered but is still in the file.
    std::optional<long long> _answered;
};
