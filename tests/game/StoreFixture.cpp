/*
 * Sets up the process-wide state that tests over real SQLite files depend on, and provides ways to
 * disturb such a file: a lock held from a second connection, and an index that contradicts its
 * table. The busy wait, settings store and font name are reset both before and after a test,
 * because they outlive the fixture object.
 */
#include "StoreFixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

#include <sqlite3.h>

#include "Fonts.h"
#include "GameSettings.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"

namespace gametest {

ScopedServerClock::ScopedServerClock(std::function<long long()> clock) {
    // Read first, because the function must not be called after the move below. Setting the server
    // time to this reading once the new clock is in place brings the lead to zero.
    const long long now = clock();
    YondelServer::SetClock(std::move(clock));
    YondelServer::SetServerTime(static_cast<int>(now));
}

ScopedServerClock::~ScopedServerClock() {
    YondelServer::SetClock(nullptr);
    YondelServer::SetServerTime(static_cast<int>(std::time(nullptr)));
}

HeldLock::HeldLock(const std::string& path, const char* begin) {
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* message = nullptr;
    _held = sqlite3_exec(_db, begin, nullptr, nullptr, &message) == SQLITE_OK;
    EXPECT_TRUE(_held) << (message != nullptr ? message : "");
    sqlite3_free(message);
}

HeldLock::~HeldLock() {
    Release();
    sqlite3_close(_db);
}

// Only the first call commits, so a test can free the lock early and the destructor's call then
// does nothing. The connection stays open until destruction.
void HeldLock::Release() {
    if (!_held) return;
    sqlite3_exec(_db, "COMMIT", nullptr, nullptr, nullptr);
    _held = false;
}

void BreakAnIndex(const std::string& path) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    // The index claims descending order over rows stored ascending.
    const int result = sqlite3_exec(db,
                                    "create table junk(a); create index junk_a on junk(a);"
                                    "insert into junk values (1), (2), (3);"
                                    "pragma writable_schema=ON;"
                                    "update sqlite_master set sql='CREATE INDEX junk_a ON junk(a DESC)' "
                                    "where name='junk_a';",
                                    nullptr, nullptr, nullptr);
    // Closed before the result is checked, because a failing ASSERT returns at once and would
    // leave the connection open.
    sqlite3_close(db);
    ASSERT_EQ(result, SQLITE_OK);
}

StoreTest::StoreTest() {
    cctest::startFresh();
}

void StoreTest::SetUp() {
    auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
    files->setResourceRootPath(bundle.path());
    files->setWritablePath(writable.path());
    SqliteUtil::SetBusyWait(nullptr);
    GameSettings::Shutdown();
    Fonts::SetFontsName("en_us");
}

void StoreTest::TearDown() {
    SqliteUtil::SetBusyWait(nullptr);
    GameSettings::Shutdown();
    Fonts::SetFontsName("en_us");
    cctest::startFresh();
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string StoreTest::readWritable(const std::string& name) const {
    std::ifstream in(writable.path() + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace gametest
