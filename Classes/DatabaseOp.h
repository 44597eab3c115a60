#pragma once

class Database;

// One queued piece of work on a database; the database owns it from EnqueueOperation until its
// callback has been delivered.
class DatabaseOp {
public:
    using Callback = void (*)(DatabaseOp*);

    DatabaseOp(Database* database, Callback callback) : _database(database), _callback(callback) {}
    virtual ~DatabaseOp() = default;
    DatabaseOp(const DatabaseOp&) = delete;
    DatabaseOp& operator=(const DatabaseOp&) = delete;

    virtual void Execute() = 0;
    // Calls the completion callback with this operation, when one is set.
    void ExecuteCallback();

    Database* GetDatabase() const { return _database; }

private:
    Database* _database;
    Callback _callback;
    // Carried for subclasses; nothing in this program reads them.
    unsigned int _word = 0;
    bool _flag = false;
};

// Closes its database; the destructor of Database queues one as its last operation.
class CloseDatabaseOp : public DatabaseOp {
public:
    using DatabaseOp::DatabaseOp;
    void Execute() override;
};
