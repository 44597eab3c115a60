/*
 * Keeps an ordered queue of calls and at most one batch, both in SQLite and in memory. Open
 * prepares the database and Load fills the memory copy; after that, reads such as Peek use memory
 * alone. Append, SaveBatch and RemoveUpTo go through Write and touch the memory copy only once it
 * has succeeded, so a failed write leaves the two in step. DropBatch works the other way round: it
 * changes memory at once and leaves a mark in _answered, which the next successful Write turns
 * into deletions.
 */
#include "TrackingQueue.h"

#include <sqlite3.h>

#include "Helpers/SqliteUtil.h"
#include "base/Log.h"

namespace {

// Rows are numbered in order of queueing; a number may come again once the queue has been emptied,
// which is harmless: a batch keeps its own bytes.
const char kQueueSchema[] =
    "CREATE TABLE IF NOT EXISTS queued_calls(sequence INTEGER PRIMARY KEY, json BLOB NOT NULL, "
    "send_args_at INTEGER NOT NULL, add_xid INTEGER NOT NULL, maker BLOB, maker_sn_id BLOB);"
    "CREATE TABLE IF NOT EXISTS sending(only INTEGER PRIMARY KEY CHECK(only = 1), request_id BLOB NOT NULL, "
    "last_sequence INTEGER NOT NULL, with_xid BLOB NOT NULL, without_xid BLOB NOT NULL, sn_id BLOB NOT "
    "NULL);";

// SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so the string must stay
// alive and unchanged until the statement has run. An empty string still has a non-null data
// pointer and is stored as a blob of length zero, which the NOT NULL columns accept.
void bindQueueBytes(sqlite3_stmt* statement, int index, const std::string& bytes) {
    sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// SQLite returns a null pointer for a zero-length blob as well as for NULL, so both come back as
// an empty string. Rows older than the maker columns read that way.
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
    // sqlite3_close refuses a connection that still has prepared statements, so they go first; the
    // last Write needs them and comes before both.
    FinalizeAll();
    sqlite3_close(_db);
}

void TrackingQueue::FinalizeAll() {
    SqliteUtil::Finalize({&_insert, &_remove, &_keepBatch, &_dropBatch});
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
    if (!Exec(kQueueSchema) || !AddMakerColumns()) return false;
    _insert = SqliteUtil::Prepare(
        _db, "INSERT INTO queued_calls(json, send_args_at, add_xid, maker, maker_sn_id) VALUES(?, ?, ?, ?, ?)");
    _remove = SqliteUtil::Prepare(_db, "DELETE FROM queued_calls WHERE sequence <= ?");
    _keepBatch = SqliteUtil::Prepare(
        _db,
        "INSERT INTO sending(only, request_id, last_sequence, with_xid, without_xid, sn_id) "
        "VALUES(1, ?, ?, ?, ?, ?)");
    _dropBatch = SqliteUtil::Prepare(_db, "DELETE FROM sending");
    return _insert && _remove && _keepBatch && _dropBatch && Load();
}

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the columns are looked for by
// preparing a query that names one: it fails to prepare when the column is absent. The probe is
// never stepped. This must run before Open prepares _insert, which names both columns.
bool TrackingQueue::AddMakerColumns() {
    sqlite3_stmt* probe = SqliteUtil::Prepare(_db, "SELECT maker FROM queued_calls LIMIT 0");
    const bool present = probe != nullptr;
    SqliteUtil::Finalize({&probe});
    return present || (Exec("ALTER TABLE queued_calls ADD COLUMN maker BLOB") &&
                       Exec("ALTER TABLE queued_calls ADD COLUMN maker_sn_id BLOB"));
}

bool TrackingQueue::Load() {
    _calls.clear();
    _batch.reset();
    _answered.reset();
    // The order matters beyond reading: RemoveUpTo and DropBatch take calls off the front and stop
    // at the first sequence above their limit.
    sqlite3_stmt* calls = SqliteUtil::Prepare(
        _db,
        "SELECT sequence, json, send_args_at, add_xid, maker, maker_sn_id FROM queued_calls ORDER BY sequence");
    sqlite3_stmt* batch = SqliteUtil::Prepare(
        _db, "SELECT request_id, last_sequence, with_xid, without_xid, sn_id FROM sending WHERE only = 1");
    const bool prepared = calls != nullptr && batch != nullptr;
    while (prepared && sqlite3_step(calls) == SQLITE_ROW) {
        _calls.push_back(
            {sqlite3_column_int64(calls, 0),
             XCall::Queued{queueBytesAt(calls, 1), static_cast<size_t>(sqlite3_column_int64(calls, 2)),
                           sqlite3_column_int(calls, 3) != 0},
             Maker{queueBytesAt(calls, 4), queueBytesAt(calls, 5)}});
    }
    if (prepared && sqlite3_step(batch) == SQLITE_ROW) {
        _batch = Batch{queueBytesAt(batch, 0), sqlite3_column_int64(batch, 1), queueBytesAt(batch, 2),
                       queueBytesAt(batch, 3), queueBytesAt(batch, 4)};
    }
    SqliteUtil::Finalize({&calls, &batch});
    return prepared;
}

bool TrackingQueue::Exec(const char* sql) {
    return sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TrackingQueue::Run(sqlite3_stmt* statement) {
    const bool done = sqlite3_step(statement) == SQLITE_DONE;
    // The reset is needed after a failure too, since SQLite does not let a statement be bound
    // again until it has been reset.
    sqlite3_reset(statement);
    return done;
}

bool TrackingQueue::Write(const std::function<bool()>& work) {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    if (_answered) {
        // The answered calls and their batch row leave before work runs. SaveBatch inserts a row
        // with only = 1, and the primary key would refuse it while the old row is there.
        sqlite3_bind_int64(_remove, 1, *_answered);
        if (!Run(_remove) || !Run(_dropBatch)) {
            Exec("ROLLBACK");
            return false;
        }
    }
    if (work() && Exec("COMMIT")) {
        // The mark is cleared only by a commit, so after a rollback the next Write tries the
        // deletions again. It must not outlive the commit: once the table is empty new calls are
        // numbered from 1, and a leftover mark of 5 would delete them.
        _answered.reset();
        return true;
    }
    Exec("ROLLBACK");
    return false;
}

size_t TrackingQueue::Append(const std::vector<Call>& calls) {
    // With 998 calls held and 5 given, room is 2, two calls are taken and 3 is returned. The
    // comparison keeps the unsigned subtraction from wrapping round. Calls of an answered batch
    // have already left _calls and take up no room.
    const size_t room = _calls.size() < kMaxCalls ? kMaxCalls - _calls.size() : 0;
    const size_t taken = calls.size() < room ? calls.size() : room;
    if (taken == 0 && !_answered) return calls.size();
    std::vector<long long> sequences;
    sequences.reserve(taken);
    const bool written = Write([this, &calls, &sequences, taken] {
        for (size_t i = 0; i < taken; ++i) {
            bindQueueBytes(_insert, 1, calls[i].call.json);
            sqlite3_bind_int64(_insert, 2, static_cast<sqlite3_int64>(calls[i].call.sendArgsAt));
            sqlite3_bind_int(_insert, 3, calls[i].call.addPlayerId ? 1 : 0);
            bindQueueBytes(_insert, 4, calls[i].maker.members);
            bindQueueBytes(_insert, 5, calls[i].maker.snId);
            if (!Run(_insert)) return false;
            // SQLite gives the number at the insert, so it is collected here and joined to the
            // call in _calls after the commit. If one insert fails the whole group is rolled back,
            // and Append reports every call as dropped.
            sequences.push_back(sqlite3_last_insert_rowid(_db));
        }
        return true;
    });
    if (!written) return calls.size();
    for (size_t i = 0; i < taken; ++i) _calls.push_back({sequences[i], calls[i].call, calls[i].maker});
    return calls.size() - taken;
}

// Copies the oldest calls without removing them, those of a pending batch included; a count above
// the queue's size gives the whole queue.
std::vector<TrackingQueue::Call> TrackingQueue::Peek(size_t count) const {
    const size_t taken = count < _calls.size() ? count : _calls.size();
    return std::vector<Call>(_calls.begin(), _calls.begin() + static_cast<std::ptrdiff_t>(taken));
}

bool TrackingQueue::SaveBatch(const Batch& batch) {
    const bool saved = Write([this, &batch] {
        bindQueueBytes(_keepBatch, 1, batch.requestId);
        sqlite3_bind_int64(_keepBatch, 2, batch.lastSequence);
        bindQueueBytes(_keepBatch, 3, batch.withPlayerId);
        bindQueueBytes(_keepBatch, 4, batch.withoutPlayerId);
        bindQueueBytes(_keepBatch, 5, batch.snId);
        return Run(_keepBatch);
    });
    if (saved) _batch = batch;
    return saved;
}

bool TrackingQueue::RemoveUpTo(long long lastSequence) {
    const bool removed = Write([this, lastSequence] {
        sqlite3_bind_int64(_remove, 1, lastSequence);
        return Run(_remove);
    });
    while (removed && !_calls.empty() && _calls.front().sequence <= lastSequence) _calls.pop_front();
    return removed;
}

void TrackingQueue::DropBatch() {
    if (!_batch) return;
    // No earlier mark can be lost here: a batch gets into _batch through SaveBatch, whose Write
    // has cleared it, or through Load, which resets it.
    _answered = _batch->lastSequence;
    while (!_calls.empty() && _calls.front().sequence <= *_answered) _calls.pop_front();
    _batch.reset();
}
