#pragma once

#include <functional>
#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The open-and-check steps the game's SQLite stores share.
class SqliteUtil {
public:
    // What the integrity check found. Only a file SQLite calls damaged (SQLITE_CORRUPT, SQLITE_NOTADB)
    // or whose check reports anything but "ok" is damaged; a file that could not be checked (another
    // process held its lock past the busy timeout, an I/O error) is not, and must be left as it is.
    enum class Integrity { Good, Damaged, Unchecked };

    // How long a connection waits for another connection's lock before a statement gives up busy.
    static constexpr int kBusyTimeoutMs = 2000;
    // Virtual-machine steps any one statement of a downloaded file may take: far above what the game's
    // queries need, far below what would freeze the main thread.
    static constexpr int kMaxStatementSteps = 5000000;

    // Called each time a statement meets another connection's lock, with the number of earlier calls
    // for that lock; true tries again. The default sleeps a little longer each time and gives up once
    // kBusyTimeoutMs have passed.
    using BusyWait = std::function<bool(int attempt)>;
    // Replaces the wait of every connection these helpers open (null puts the default back).
    static void SetBusyWait(BusyWait wait);

    // Opens read-write, creating the file when missing, waiting on other connections' locks; null on
    // failure.
    static sqlite3* Open(const std::string& path);
    // As Open, but the file is made, or put back to, owner-only access (0600) before SQLite opens it;
    // SQLite gives its journal the same mode.
    static sqlite3* OpenPrivate(const std::string& path);
    // A file that came from outside: read-only, never created, its schema not trusted to run functions,
    // and every statement stopped after kMaxStatementSteps. Null when it does not open.
    static sqlite3* OpenUntrusted(const std::string& path);
    // Installs the busy wait on a connection opened elsewhere.
    static void WaitWhenBusy(sqlite3* db);
    // "pragma integrity_check(1)", its report read. When result is given it receives the SQLite result
    // code of the check (SQLITE_CORRUPT for a report other than "ok").
    static Integrity CheckIntegrity(sqlite3* db, int* result = nullptr);
    // Whether a result code says the file itself is damaged.
    static bool IsDamage(int result);
    // Whether the name is a real table of the file: not a view, whose reading could run without end.
    static bool IsPlainTable(sqlite3* db, const char* name);
    // Whether the file holds any view or trigger: code that a file from outside must not bring along.
    static bool HasViewsOrTriggers(sqlite3* db);
    // SQLite's text for the last error, "[no error]" when it has none.
    static std::string ErrorText(sqlite3* db);
    // Prepares once; null (and nothing else) when the text does not prepare.
    static sqlite3_stmt* Prepare(sqlite3* db, const char* sql);
    static void Finalize(std::initializer_list<sqlite3_stmt**> statements);
    // Moves a damaged file out of the way as path + ".corrupt" so a new file can be made without losing
    // what the old one held; when that name is taken by an earlier copy, ".corrupt.1", ".corrupt.2" ...
    // so no copy is ever overwritten. Its journal goes with it. The name of the copy, or empty when it
    // could not be moved.
    static std::string SetAside(const std::string& path);
};
