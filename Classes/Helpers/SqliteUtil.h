#pragma once

#include <initializer_list>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// The open-and-check steps the game's SQLite stores share.
class SqliteUtil {
public:
    // Opens read-write, creating the file when missing; null on failure.
    static sqlite3* Open(const std::string& path);
    // As Open, but the file is made, or put back to, owner-only access (0600) before SQLite opens it;
    // SQLite gives its journal the same mode.
    static sqlite3* OpenPrivate(const std::string& path);
    // "pragma integrity_check(1)": only an error of the statement itself counts as a failed check.
    static int CheckIntegrity(sqlite3* db);
    // SQLite's text for the last error, "[no error]" when it has none.
    static std::string ErrorText(sqlite3* db);
    // Prepares once; null (and nothing else) when the text does not prepare.
    static sqlite3_stmt* Prepare(sqlite3* db, const char* sql);
    static void Finalize(std::initializer_list<sqlite3_stmt**> statements);
    // Moves a damaged file out of the way as path + ".corrupt" (replacing an older one) so a new file
    // can be made without losing what the old one held; its journal goes with it. The name of the
    // copy, or empty when it could not be moved.
    static std::string SetAside(const std::string& path);
};
