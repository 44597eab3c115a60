#include "Helpers/SqliteUtil.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <thread>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
// Waits between tries for a lock, in milliseconds; the last one repeats.
constexpr int kBusyDelaysMs[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
// Virtual-machine steps between two looks at the statements' work.
constexpr int kProgressInterval = 10000;
// Numbered copies of damaged files tried before giving up.
constexpr int kMaxSetAsideCopies = 100;

SqliteUtil::BusyWait& busyWait() {
    static SqliteUtil::BusyWait wait;
    return wait;
}

int busyDelay(int attempt) {
    constexpr int count = static_cast<int>(std::size(kBusyDelaysMs));
    return kBusyDelaysMs[std::min(attempt, count - 1)];
}

bool sleepUntilTimeout(int attempt) {
    int waited = 0;
    for (int i = 0; i < attempt && waited < SqliteUtil::kBusyTimeoutMs; ++i) waited += busyDelay(i);
    if (waited >= SqliteUtil::kBusyTimeoutMs) return false;
    const int delay = std::min(busyDelay(attempt), SqliteUtil::kBusyTimeoutMs - waited);
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    return true;
}

int onBusy(void*, int attempt) {
    const SqliteUtil::BusyWait& wait = busyWait();
    return (wait ? wait(attempt) : sleepUntilTimeout(attempt)) ? 1 : 0;
}

// The work of the statement running on an untrusted connection, in calls of the progress handler.
struct WorkBudget {
    long long calls = 0;
};

// A statement starting its run gets a fresh budget; the budget goes with its connection.
int onTrace(unsigned type, void* context, void*, void*) {
    auto* budget = static_cast<WorkBudget*>(context);
    if (type == SQLITE_TRACE_STMT) budget->calls = 0;
    if (type == SQLITE_TRACE_CLOSE) delete budget;
    return 0;
}

// Interrupts the running statement once it has worked past its budget.
int onProgress(void* context) {
    auto* budget = static_cast<WorkBudget*>(context);
    return ++budget->calls > SqliteUtil::kMaxStatementSteps / kProgressInterval ? 1 : 0;
}

sqlite3* openWith(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    SqliteUtil::WaitWhenBusy(db);
    return db;
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Renames without ever replacing what is at the new name.
bool renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // A file system without the flag: look first.
    if (errno != EINVAL || exists(to)) return false;
    return std::rename(from.c_str(), to.c_str()) == 0;
}

std::string copyName(const std::string& path, int number) {
    return path + ".corrupt" + (number == 0 ? "" : "." + std::to_string(number));
}

}  // namespace

void SqliteUtil::SetBusyWait(BusyWait wait) {
    busyWait() = std::move(wait);
}

void SqliteUtil::WaitWhenBusy(sqlite3* db) {
    sqlite3_busy_handler(db, onBusy, nullptr);
}

sqlite3* SqliteUtil::Open(const std::string& path) {
    return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

sqlite3* SqliteUtil::OpenPrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, kOwnerOnly);
    if (fd >= 0) {
        // A file left by an older build may be readable by others.
        ::fchmod(fd, kOwnerOnly);
        ::close(fd);
    }
    return Open(path);
}

sqlite3* SqliteUtil::OpenUntrusted(const std::string& path) {
    sqlite3* db = openWith(path, SQLITE_OPEN_READONLY);
    if (db == nullptr) return nullptr;
    if (sqlite3_exec(db, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    auto* budget = new WorkBudget();
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, onTrace, budget);
    sqlite3_progress_handler(db, kProgressInterval, onProgress, budget);
    return db;
}

bool SqliteUtil::IsDamage(int result) {
    const int primary = result & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

SqliteUtil::Integrity SqliteUtil::CheckIntegrity(sqlite3* db, int* result) {
    sqlite3_stmt* check = nullptr;
    int code = sqlite3_prepare_v2(db, "pragma integrity_check(1)", -1, &check, nullptr);
    if (code == SQLITE_OK) code = sqlite3_step(check);
    if (code == SQLITE_ROW) {
        const auto* report = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        code = report != nullptr && std::string(report) == "ok" ? SQLITE_OK : SQLITE_CORRUPT;
    }
    sqlite3_finalize(check);
    if (result != nullptr) *result = code;
    if (code == SQLITE_OK) return Integrity::Good;
    return IsDamage(code) ? Integrity::Damaged : Integrity::Unchecked;
}

namespace {

// The first column of the first row as a number; -1 when the query yields none.
long long countOf(sqlite3* db, const char* sql, const char* name) {
    sqlite3_stmt* statement = SqliteUtil::Prepare(db, sql);
    if (statement == nullptr) return -1;
    if (name != nullptr) sqlite3_bind_text(statement, 1, name, -1, SQLITE_STATIC);
    const long long count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    return count;
}

}  // namespace

bool SqliteUtil::IsPlainTable(sqlite3* db, const char* name) {
    // SQLite matches table names without regard to letter case.
    return countOf(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                   name) == 1;
}

bool SqliteUtil::HasViewsOrTriggers(sqlite3* db) {
    return countOf(db, "SELECT count(*) FROM sqlite_master WHERE type IN ('view', 'trigger')", nullptr) != 0;
}

std::string SqliteUtil::ErrorText(sqlite3* db) {
    const char* text = db != nullptr ? sqlite3_errmsg(db) : nullptr;
    return text != nullptr && text[0] != '\0' ? text : "[no error]";
}

sqlite3_stmt* SqliteUtil::Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    return statement;
}

void SqliteUtil::Finalize(std::initializer_list<sqlite3_stmt**> statements) {
    for (sqlite3_stmt** statement : statements) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
}

std::string SqliteUtil::SetAside(const std::string& path) {
    for (int number = 0; number < kMaxSetAsideCopies; ++number) {
        const std::string copy = copyName(path, number);
        if (renameNoReplace(path, copy)) {
            renameNoReplace(path + "-journal", copy + "-journal");
            return copy;
        }
        // Only a name taken by an earlier copy sends us to the next one.
        if (!exists(copy)) return "";
    }
    return "";
}
