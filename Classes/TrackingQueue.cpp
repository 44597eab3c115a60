#include "TrackingQueue.h"

#include <sqlite3.h>

#include "Helpers/SqliteUtil.h"
#include "base/Log.h"

namespace {

// Rows are numbered in order of queueing; a number may come again once the queue has been emptied,
// which is harmless: a batch keeps its own bytes.
const char kQueueSchema[] =
    "CREATE TABLE IF NOT EXISTS queued_calls(sequence INTEGER PRIMARY KEY, json BLOB NOT NULL, "
    "send_args_at INTEGER NOT NULL, add_xid INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS sending(only INTEGER PRIMARY KEY CHECK(only = 1), request_id BLOB NOT NULL, "
    "last_sequence INTEGER NOT NULL, with_xid BLOB NOT NULL, without_xid BLOB NOT NULL, sn_id BLOB NOT "
    "NULL);";

void bindQueueBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

std::string queueBytesAt(sqlite3_stmt* statement, int column) {
    const void* bytes = sqlite3_column_blob(statement, column);
    const int length = sqlite3_column_bytes(statement, column);
    return bytes != nullptr ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(length)) : "";
}

}  // namespace

TrackingQueue::TrackingQueue(const std::string& path) {
    if (path != ":memory:" && Open(path)) return;
    if (path != ":memory:") cocos2d::log("tracking: the queue file cannot be used; calls are kept in memory");
    Open(":memory:");
}

TrackingQueue::~TrackingQueue() {
    if (_answered) Write([] { return true; });
    FinalizeAll();
    sqlite3_close(_db);
}

void TrackingQueue::FinalizeAll() {
    SqliteUtil::Finalize({&_insert, &_peek, &_remove, &_keepBatch, &_readBatch, &_dropBatch, &_countUpTo});
}

bool TrackingQueue::Open(const std::string& path) {
    FinalizeAll();
    sqlite3_close(_db);
    _db = path == ":memory:" ? nullptr : SqliteUtil::OpenPrivate(path);
    if (_db == nullptr && sqlite3_open(":memory:", &_db) != SQLITE_OK) return false;
    // A commit then survives a kill of the game without a sync of its own; the log is synced at
    // checkpoints. One game at a time uses its queue, so the file stays locked while it runs and a
    // transaction takes no locks of its own. Sent calls hold nothing secret: their rows are freed
    // without being overwritten.
    if (path != ":memory:" && (!Exec("PRAGMA locking_mode=EXCLUSIVE") || !Exec("PRAGMA journal_mode=WAL") ||
                               !Exec("PRAGMA synchronous=NORMAL") || !Exec("PRAGMA secure_delete=OFF")))
        return false;
    if (!Exec(kQueueSchema)) return false;
    _insert =
        SqliteUtil::Prepare(_db, "INSERT INTO queued_calls(json, send_args_at, add_xid) VALUES(?, ?, ?)");
    _peek = SqliteUtil::Prepare(_db,
                                "SELECT sequence, json, send_args_at, add_xid FROM queued_calls WHERE "
                                "sequence > ? ORDER BY sequence LIMIT ?");
    _remove = SqliteUtil::Prepare(_db, "DELETE FROM queued_calls WHERE sequence <= ?");
    _keepBatch = SqliteUtil::Prepare(
        _db,
        "INSERT INTO sending(only, request_id, last_sequence, with_xid, without_xid, sn_id) "
        "VALUES(1, ?, ?, ?, ?, ?)");
    _readBatch = SqliteUtil::Prepare(
        _db, "SELECT request_id, last_sequence, with_xid, without_xid, sn_id FROM sending WHERE only = 1");
    _dropBatch = SqliteUtil::Prepare(_db, "DELETE FROM sending");
    _countUpTo = SqliteUtil::Prepare(_db, "SELECT COUNT(*) FROM queued_calls WHERE sequence <= ?");
    if (!_insert || !_peek || !_remove || !_keepBatch || !_readBatch || !_dropBatch || !_countUpTo)
        return false;
    Count();
    return true;
}

bool TrackingQueue::Exec(const char* sql) {
    return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TrackingQueue::Run(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
    return done;
}

void TrackingQueue::Count() {
    sqlite3_stmt* count = SqliteUtil::Prepare(_db, "SELECT COUNT(*) FROM queued_calls WHERE sequence > ?");
    if (count == nullptr) return;
    sqlite3_bind_int64(count, 1, _answered.value_or(0));
    _size = sqlite3_step(count) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(count, 0)) : 0;
    sqlite3_finalize(count);
}

bool TrackingQueue::Write(const std::function<bool()>& work) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (_answered) {
        sqlite3_bind_int64(_remove, 1, *_answered);
        if (!Run(_remove) || !Run(_dropBatch)) {
            Exec("ROLLBACK");
            return false;
        }
    }
    if (work() && Exec("COMMIT")) {
        _answered.reset();
        return true;
    }
    Exec("ROLLBACK");
    return false;
}

size_t TrackingQueue::Append(const std::vector<XCall::Queued>& calls) {
    const size_t room = _size < kMaxCalls ? kMaxCalls - _size : 0;
    const size_t taken = calls.size() < room ? calls.size() : room;
    if (taken == 0 && !_answered) return calls.size();
    const bool written = Write([this, &calls, taken] {
        for (size_t i = 0; i < taken; ++i) {
            bindQueueBytes(_insert, 1, calls[i].json);
            sqlite3_bind_int64(_insert, 2, static_cast<sqlite3_int64>(calls[i].sendArgsAt));
            sqlite3_bind_int(_insert, 3, calls[i].addPlayerId ? 1 : 0);
            if (!Run(_insert)) return false;
        }
        return true;
    });
    if (!written) return calls.size();
    _size += taken;
    return calls.size() - taken;
}

std::vector<TrackingQueue::Call> TrackingQueue::Peek(size_t count) {
    std::vector<Call> calls;
    sqlite3_bind_int64(_peek, 1, _answered.value_or(0));
    sqlite3_bind_int64(_peek, 2, static_cast<sqlite3_int64>(count));
    while (sqlite3_step(_peek) == SQLITE_ROW) {
        calls.push_back(
            {sqlite3_column_int64(_peek, 0),
             XCall::Queued{queueBytesAt(_peek, 1), static_cast<size_t>(sqlite3_column_int64(_peek, 2)),
                           sqlite3_column_int(_peek, 3) != 0}});
    }
    sqlite3_reset(_peek);
    return calls;
}

bool TrackingQueue::SaveBatch(const Batch& batch) {
    return Write([this, &batch] {
        bindQueueBytes(_keepBatch, 1, batch.requestId);
        sqlite3_bind_int64(_keepBatch, 2, batch.lastSequence);
        bindQueueBytes(_keepBatch, 3, batch.withPlayerId);
        bindQueueBytes(_keepBatch, 4, batch.withoutPlayerId);
        bindQueueBytes(_keepBatch, 5, batch.snId);
        return Run(_keepBatch);
    });
}

bool TrackingQueue::RemoveUpTo(long long lastSequence) {
    const bool removed = Write([this, lastSequence] {
        sqlite3_bind_int64(_remove, 1, lastSequence);
        return Run(_remove);
    });
    Count();
    return removed;
}

std::optional<TrackingQueue::Batch> TrackingQueue::PendingBatch() {
    std::optional<Batch> batch;
    if (_answered) return batch;
    if (sqlite3_step(_readBatch) == SQLITE_ROW) {
        batch = Batch{queueBytesAt(_readBatch, 0), sqlite3_column_int64(_readBatch, 1),
                      queueBytesAt(_readBatch, 2), queueBytesAt(_readBatch, 3), queueBytesAt(_readBatch, 4)};
    }
    sqlite3_reset(_readBatch);
    return batch;
}

void TrackingQueue::DropBatch() {
    const std::optional<Batch> batch = PendingBatch();
    if (!batch) return;
    sqlite3_bind_int64(_countUpTo, 1, batch->lastSequence);
    const size_t sent =
        sqlite3_step(_countUpTo) == SQLITE_ROW ? static_cast<size_t>(sqlite3_column_int64(_countUpTo, 0)) : 0;
    sqlite3_reset(_countUpTo);
    _answered = batch->lastSequence;
    _size = sent < _size ? _size - sent : 0;
}
