#include "TrackingQueue.h"

#include <sqlite3.h>

#include "Helpers/SqliteUtil.h"
#include "base/Log.h"

namespace {

// Finalised when it goes out of scope.
class QueueStatement {
public:
    QueueStatement(sqlite3* db, const char* sql) {
        if (db != nullptr) sqlite3_prepare_v2(db, sql, -1, &_statement, nullptr);
    }
    ~QueueStatement() { sqlite3_finalize(_statement); }
    QueueStatement(const QueueStatement&) = delete;
    QueueStatement& operator=(const QueueStatement&) = delete;

    QueueStatement& Bind(int index, const std::string& text) {
        if (_statement != nullptr)
            sqlite3_bind_blob(_statement, index, text.data(), static_cast<int>(text.size()),
                              SQLITE_TRANSIENT);
        return *this;
    }
    QueueStatement& Bind(int index, long long value) {
        if (_statement != nullptr) sqlite3_bind_int64(_statement, index, value);
        return *this;
    }
    bool Row() { return _statement != nullptr && sqlite3_step(_statement) == SQLITE_ROW; }
    bool Done() { return _statement != nullptr && sqlite3_step(_statement) == SQLITE_DONE; }
    bool Reset() { return sqlite3_reset(_statement) == SQLITE_OK; }
    long long Int(int column) { return sqlite3_column_int64(_statement, column); }
    std::string Bytes(int column) {
        const void* bytes = sqlite3_column_blob(_statement, column);
        const int length = sqlite3_column_bytes(_statement, column);
        return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length))
                                : "";
    }

private:
    sqlite3_stmt* _statement = nullptr;
};

const char kQueueSchema[] =
    "CREATE TABLE IF NOT EXISTS calls(sequence INTEGER PRIMARY KEY AUTOINCREMENT, bytes BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS batch(only INTEGER PRIMARY KEY CHECK(only = 1), request_id BLOB NOT NULL, "
    "body BLOB NOT NULL);";

}  // namespace

TrackingQueue::TrackingQueue(const std::string& path) {
    if (path != ":memory:") _db = SqliteUtil::OpenPrivate(path);
    // A commit then survives a kill of the game without a sync of its own; the log is synced at
    // checkpoints.
    if (_db != nullptr && Exec("PRAGMA journal_mode=WAL") && Exec("PRAGMA synchronous=NORMAL") &&
        Exec(kQueueSchema))
        return;
    sqlite3_close(_db);
    if (path != ":memory:") cocos2d::log("tracking: the queue file cannot be used; calls are kept in memory");
    sqlite3_open(":memory:", &_db);
    Exec(kQueueSchema);
}

TrackingQueue::~TrackingQueue() {
    sqlite3_close(_db);
}

bool TrackingQueue::Exec(const char* sql) {
    return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

size_t TrackingQueue::Append(const std::vector<std::string>& calls) {
    if (calls.empty()) return 0;
    const size_t held = Size();
    const size_t room = held < kMaxCalls ? kMaxCalls - held : 0;
    const size_t taken = calls.size() < room ? calls.size() : room;
    if (taken == 0) return calls.size();
    if (!Exec("BEGIN IMMEDIATE")) return calls.size();
    QueueStatement insert(_db, "INSERT INTO calls(bytes) VALUES(?)");
    for (size_t i = 0; i < taken; ++i) {
        if (!insert.Bind(1, calls[i]).Done() || !insert.Reset()) {
            Exec("ROLLBACK");
            return calls.size();
        }
    }
    if (!Exec("COMMIT")) {
        Exec("ROLLBACK");
        return calls.size();
    }
    return calls.size() - taken;
}

size_t TrackingQueue::Size() {
    QueueStatement count(_db, "SELECT COUNT(*) FROM calls");
    return count.Row() ? static_cast<size_t>(count.Int(0)) : 0;
}

std::vector<TrackingQueue::Call> TrackingQueue::Peek(size_t count) {
    QueueStatement select(_db, "SELECT sequence, bytes FROM calls ORDER BY sequence LIMIT ?");
    select.Bind(1, static_cast<long long>(count));
    std::vector<Call> calls;
    while (select.Row()) calls.push_back({select.Int(0), select.Bytes(1)});
    return calls;
}

bool TrackingQueue::SaveBatch(const Batch& batch, long long lastSequence) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    QueueStatement keep(_db, "INSERT INTO batch(only, request_id, body) VALUES(1, ?, ?)");
    QueueStatement take(_db, "DELETE FROM calls WHERE sequence <= ?");
    if (keep.Bind(1, batch.requestId).Bind(2, batch.body).Done() && take.Bind(1, lastSequence).Done() &&
        Exec("COMMIT")) {
        return true;
    }
    Exec("ROLLBACK");
    return false;
}

std::optional<TrackingQueue::Batch> TrackingQueue::PendingBatch() {
    QueueStatement select(_db, "SELECT request_id, body FROM batch WHERE only = 1");
    if (!select.Row()) return std::nullopt;
    return Batch{select.Bytes(0), select.Bytes(1)};
}

void TrackingQueue::DropBatch() {
    Exec("DELETE FROM batch");
}
