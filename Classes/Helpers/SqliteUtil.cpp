#include "Helpers/SqliteUtil.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;

}  // namespace

sqlite3* SqliteUtil::Open(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite hands out a handle even when opening fails; it must still be closed.
        sqlite3_close(db);
        return nullptr;
    }
    return db;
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

int SqliteUtil::CheckIntegrity(sqlite3* db) {
    return sqlite3_exec(db, "pragma integrity_check(1)", nullptr, nullptr, nullptr);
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
    const std::string copy = path + ".corrupt";
    if (std::rename(path.c_str(), copy.c_str()) != 0) return "";
    std::rename((path + "-journal").c_str(), (copy + "-journal").c_str());
    return copy;
}
