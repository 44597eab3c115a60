#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "Helpers/SqliteUtil.h"
#include "game/FreshGameState.h"
#include "platform/Application.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace gametest {

// The application object the device answers come from.
class TestApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

using cctest::ScopedEnv;

// The server's device clock replaced for one test, with the server's lead over the device at zero on
// both ends: the lead a synchronisation set lives in the server class for the whole process.
class ScopedServerClock {
public:
    explicit ScopedServerClock(std::function<long long()> clock);
    ~ScopedServerClock();
    ScopedServerClock(const ScopedServerClock&) = delete;
    ScopedServerClock& operator=(const ScopedServerClock&) = delete;
};

// A second connection on a store's file that holds its lock, as another process using the same file
// would. "BEGIN EXCLUSIVE" keeps every other connection out; "BEGIN IMMEDIATE" lets them read but not
// write.
class HeldLock {
public:
    HeldLock(const std::string& path, const char* begin);
    ~HeldLock();
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    void Release();
    bool IsHeld() const { return _held; }

private:
    sqlite3* _db = nullptr;
    bool _held = false;
};

// Adds a table whose index disagrees with its rows: SQLite still opens the file, and its integrity
// check reports the missing rows instead of failing.
void BreakAnIndex(const std::string& path);

// The stores' wait for a busy file replaced for one test, so a test decides at once whether the lock
// goes away during the wait or outlasts it.
class ScopedBusyWait {
public:
    explicit ScopedBusyWait(SqliteUtil::BusyWait wait) { SqliteUtil::SetBusyWait(std::move(wait)); }
    ~ScopedBusyWait() { SqliteUtil::SetBusyWait(nullptr); }
    ScopedBusyWait(const ScopedBusyWait&) = delete;
    ScopedBusyWait& operator=(const ScopedBusyWait&) = delete;
};

// A fresh engine and game (FreshGameState.h), with file utilities over a temporary bundle and writable
// folder, an application object, and the settings store closed and back at its defaults afterwards.
class StoreTest : public ::testing::Test {
protected:
    // Before the members of a derived fixture are made, which may already set up process state (a
    // server clock).
    StoreTest();
    void SetUp() override;
    void TearDown() override;

    // Bytes of a file in the writable folder.
    std::string readWritable(const std::string& name) const;

    cctest::TempFolder bundle;
    cctest::TempFolder writable;
    TestApplication app;
};

}  // namespace gametest
