/*
 * Moves checkpoint work off the committing thread. OnCommit only raises _due under the mutex and
 * wakes Run, which checkpoints on its own connection.
 */
#include "WalCheckpointer.h"

#include <sqlite3.h>

#include <cstdio>

namespace gameserver {

WalCheckpointer::WalCheckpointer(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails, so it is closed here; the null
        // _db makes Ready false and no thread starts.
        sqlite3_close(_db);
        _db = nullptr;
        return;
    }
    _thread = std::thread([this] { Run(); });
}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    // The thread must end before the connection it uses is closed.
    if (_thread.joinable()) _thread.join();
    sqlite3_close(_db);
}

void WalCheckpointer::Attach(sqlite3* calls) {
    sqlite3_wal_hook(calls, &WalCheckpointer::OnCommit, this);
}

void WalCheckpointer::Detach(sqlite3* calls) {
    sqlite3_wal_hook(calls, nullptr, nullptr);
}

int WalCheckpointer::OnCommit(void* self, sqlite3*, const char*, int pages) {
    if (pages < kCheckpointFromPages) return SQLITE_OK;
    auto* checkpointer = static_cast<WalCheckpointer*>(self);
    {
        std::lock_guard<std::mutex> lock(checkpointer->_mutex);
        checkpointer->_due = true;
    }
    checkpointer->_wake.notify_one();
    return SQLITE_OK;
}

void WalCheckpointer::Run() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _due || _stop; });
        if (_stop) return;
        // Cleared before the checkpoint, so a commit arriving meanwhile raises it again and causes
        // another round.
        _due = false;
        // Holding the mutex during the checkpoint would make OnCommit, and so the commit, wait.
        lock.unlock();
        // Passive: it copies what no reader still needs and never waits for a lock; what it leaves is
        // copied by the next one.
        const int code = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (code != SQLITE_OK && code != SQLITE_BUSY)
            std::fprintf(stderr, "gameserver: checkpoint failed: %s\n", sqlite3_errstr(code));
        lock.lock();
    }
}

}  // namespace gameserver
