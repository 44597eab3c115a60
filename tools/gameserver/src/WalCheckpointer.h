#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace gameserver {

// Copies the file's write-ahead log into the file on a thread and connection of its own, once the log
// has grown past a thousand pages. A checkpoint syncs the log and the file, which on a busy disk takes
// milliseconds: done by the committing call, as SQLite does by default, every fiftieth call or so would
// wait for them. Each commit still writes its pages to the log before the call is answered, so what a
// call stored survives a kill of the server; the syncs at each checkpoint are the same as before. The
// checkpoints never wait for a lock, so they never hold up a call.
class WalCheckpointer {
public:
    // Opens its connection to the file; Ready is false when it cannot.
    explicit WalCheckpointer(const std::string& path);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    bool Ready() const { return _db != nullptr; }
    // Watches the commits of the calls' connection in place of its own checkpoints; Detach before that
    // connection or this checkpointer goes.
    void Attach(sqlite3* calls);
    void Detach(sqlite3* calls);

private:
    static constexpr int kCheckpointFromPages = 1000;

    static int OnCommit(void* self, sqlite3* db, const char* schema, int pages);
    void Run();

    sqlite3* _db = nullptr;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _due = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace gameserver
