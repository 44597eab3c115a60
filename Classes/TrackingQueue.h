#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The tracking calls waiting to be sent, and the one batch being sent, in an SQLite file, so that a
// restart of the game neither loses them nor sends them twice: a batch is stored with its request id
// and exact bytes in the same transaction that takes its calls out of the queue, and goes again as it
// stands until the service has answered it. A file that cannot be opened leaves the queue in memory.
class TrackingQueue {
public:
    static constexpr size_t kMaxCalls = 1000;

    struct Batch {
        std::string requestId;
        std::string body;
    };
    struct Call {
        long long sequence = 0;
        std::string bytes;
    };

    explicit TrackingQueue(const std::string& path);
    ~TrackingQueue();
    TrackingQueue(const TrackingQueue&) = delete;
    TrackingQueue& operator=(const TrackingQueue&) = delete;

    // Appends in order, in one transaction, while the queue holds fewer than kMaxCalls; returns how
    // many calls did not fit and were dropped.
    size_t Append(const std::vector<std::string>& calls);
    size_t Size();
    std::vector<Call> Peek(size_t count);
    // Keeps the batch and removes the calls up to lastSequence; false (and nothing changed) on failure.
    bool SaveBatch(const Batch& batch, long long lastSequence);
    std::optional<Batch> PendingBatch();
    void DropBatch();

private:
    bool Exec(const char* sql);

    sqlite3* _db = nullptr;
};
