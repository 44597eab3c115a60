/*
 * Works through a queue of operations on one SQLite file, oldest first. Adding to an empty queue
 * starts a timed step; each step executes one pending operation, moves it to the completed queue,
 * then calls back for and deletes the oldest completed one. The step is stopped as soon as nothing
 * is pending. Opening gives the subclass hooks a handle only after the integrity check has passed,
 * and closing frees the statements before the handle.
 */
#include "Database.h"

#include <sqlite3.h>

#include "DatabaseOp.h"
#include "Helpers/SqliteUtil.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

namespace {

constexpr float kQueueStepSeconds = 0.1f;

}  // namespace

Database::Database(const char* name) : _path(cocos2d::FileUtils::getInstance()->getWritablePath() + name) {}

Database::~Database() {
    DrainAndClose();
}

void Database::DrainAndClose() {
    UnscheduleUpdate();
    // Queued directly, not through EnqueueOperation: a dying object must not be handed to the scheduler.
    _pendingOperations.push_back(new CloseDatabaseOp(this, nullptr));
    // Every operation, the final close included, runs and every callback is delivered before the queues
    // go away.
    for (;;) {
        // Both calls are made in every pass, so neither queue is left behind. With two operations
        // waiting plus the close, three passes do work and the fourth finds both queues empty and
        // ends the loop.
        const bool executed = ExecuteQueuedOperation();
        const bool delivered = DeliverCallback();
        if (!executed && !delivered) break;
    }
}

void Database::ExecuteOpenDatabaseOp() {
    if (_handle != nullptr) return;
    _handle = SqliteUtil::Open(_path);
    if (_handle == nullptr) return;
    int result = SQLITE_OK;
    const SqliteUtil::Integrity integrity = SqliteUtil::CheckIntegrity(_handle, &result);
    // Recorded while the handle is still open, because the text is read from it. If the store is
    // closed below, the code stays readable but the text is reset to null.
    RecordResult(result);
    if (integrity == SqliteUtil::Integrity::Damaged) {
        // Closing first means the integrity hook runs with no handle on the file. The later
        // destroy step then finds the handle already null and only has its own hook left to call.
        ExecuteCloseDatabaseOp();
        OnDatabaseIntegrityCheckFailed();
        ExecuteDestroyDatabaseOp();
        return;
    }
    if (integrity == SqliteUtil::Integrity::Unchecked) {
        // Held by another process past the busy timeout, or unreadable for now: not damage. The store
        // stays closed for this run and the file stays as it is.
        ExecuteCloseDatabaseOp();
        return;
    }
    CreateTables();
    CreatePreparedStatements();
}

void Database::ExecuteCloseDatabaseOp() {
    if (_handle == nullptr) return;
    // SQLite refuses to close a connection that still has unfinalized statements, so these go
    // first.
    DestroyPreparedStatements();
    sqlite3_close(_handle);
    _handle = nullptr;
    // The text belonged to the closed handle.
    _lastErrorText = nullptr;
    OnDatabaseClosed();
}

void Database::ExecuteDestroyDatabaseOp() {
    ExecuteCloseDatabaseOp();
    OnDatabseDestroyed();
}

void Database::OnOperationComplete(DatabaseOp* op) {
    _completedOperations.push_back(op);
}

void Database::EnqueueOperation(DatabaseOp* op) {
    const bool wasEmpty = _pendingOperations.empty();
    _pendingOperations.push_back(op);
    // A queue that already held something has its step running, so only the change from empty to
    // filled schedules one.
    if (wasEmpty) ScheduleUpdate();
}

void Database::Update(float /*dt*/) {
    ExecuteQueuedOperation();
    DeliverCallback();
}

void Database::DequeueOperation() {
    // An operation taken but not yet finished blocks the next one, which keeps execution strictly
    // one at a time.
    if (_currentOperation != nullptr || _pendingOperations.empty()) return;
    _currentOperation = _pendingOperations.front();
    _pendingOperations.pop_front();
}

bool Database::ExecuteQueuedOperation() {
    DequeueOperation();
    DatabaseOp* op = _currentOperation;
    if (op == nullptr) return false;
    op->Execute();
    OnOperationComplete(op);
    _currentOperation = nullptr;
    // The last operation's callback is not lost: Update still calls DeliverCallback after this
    // returns.
    if (_pendingOperations.empty()) UnscheduleUpdate();
    return true;
}

bool Database::DeliverCallback() {
    if (_completedOperations.empty()) return false;
    DatabaseOp* op = _completedOperations.front();
    _completedOperations.pop_front();
    op->ExecuteCallback();
    // The operation ends here, so a callback must not keep the pointer it was given.
    delete op;
    return true;
}

int Database::CheckForOutOfSpaceError(sqlite3* db) {
    // Returns the connection's latest error code whatever it is; telling a full disk from other
    // errors is up to the caller.
    return sqlite3_errcode(db);
}

void Database::RecordResult(int result) {
    _lastResult = result;
    // SQLite owns this text and may overwrite it on the next call with the same handle.
    _lastErrorText = _handle != nullptr ? sqlite3_errmsg(_handle) : nullptr;
}

void Database::ScheduleUpdate() {
    cocos2d::Director::getInstance()->getScheduler()->schedule(CC_SCHEDULE_SELECTOR(Database::Update), this,
                                                               kQueueStepSeconds, false);
}

void Database::UnscheduleUpdate() {
    cocos2d::Director::getInstance()->getScheduler()->unschedule(CC_SCHEDULE_SELECTOR(Database::Update),
                                                                 this);
}
