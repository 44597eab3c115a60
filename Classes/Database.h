#pragma once

#include <deque>
#include <string>

#include "base/Ref.h"

struct sqlite3;
class DatabaseOp;

// Base of the game's SQLite stores that are objects: one file in the writable folder, opened with an
// integrity check, the schema and statements left to the subclass. Queued operations run one per
// 0.1 s step on the main thread, each step also delivering at most one completion callback.
class Database : public cocos2d::Ref {
public:
    explicit Database(const char* name);
    ~Database() override;

    virtual void ExecuteOpenDatabaseOp();
    virtual void ExecuteCloseDatabaseOp();
    // Closes; the file itself stays.
    virtual void ExecuteDestroyDatabaseOp();
    virtual void OnOperationComplete(DatabaseOp* op);
    virtual void CreatePreparedStatements() {}
    virtual void DestroyPreparedStatements() {}
    virtual void CreateTables() {}
    virtual void OnDatabaseOpened() {}
    virtual void OnDatabaseClosed() {}
    virtual void OnDatabseDestroyed() {}
    virtual void OnDatabaseIntegrityCheckFailed() {}

    void EnqueueOperation(DatabaseOp* op);
    void Update(float dt);
    void DequeueOperation();
    bool ExecuteQueuedOperation();
    bool DeliverCallback();

    static int CheckForOutOfSpaceError(sqlite3* db);

    bool IsOpen() const { return _handle != nullptr; }
    const std::string& GetPath() const { return _path; }
    int GetLastResult() const { return _lastResult; }
    const char* GetLastErrorText() const { return _lastErrorText; }

protected:
    // What the destructor does: runs every queued operation and then a final close, delivering every
    // callback. A subclass with statements calls it from its own destructor, while its overrides of the
    // hooks still run.
    void DrainAndClose();
    // Keeps the result of the statement just run and SQLite's text for it.
    void RecordResult(int result);
    sqlite3* GetHandle() const { return _handle; }

private:
    void ScheduleUpdate();
    void UnscheduleUpdate();

    sqlite3* _handle = nullptr;
    std::string _path;
    DatabaseOp* _currentOperation = nullptr;
    std::deque<DatabaseOp*> _pendingOperations;
    std::deque<DatabaseOp*> _completedOperations;
    int _lastResult = 0;
    const char* _lastErrorText = nullptr;
};
