#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/Application.h"
#include "support/TempFolder.h"

namespace gametest {

// The application object the device answers come from.
class TestApplication : public cocos2d::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string _name;
    std::string _old;
    bool _had;
};

// The server's device clock replaced for one test, with the server's lead over the device at zero on
// both ends: the lead a synchronisation set lives in the server class for the whole process.
class ScopedServerClock {
public:
    explicit ScopedServerClock(std::function<long long()> clock);
    ~ScopedServerClock();
    ScopedServerClock(const ScopedServerClock&) = delete;
    ScopedServerClock& operator=(const ScopedServerClock&) = delete;
};

// Fresh file utilities over a temporary bundle and writable folder, an application object, and the
// settings store closed and back at its defaults afterwards.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Bytes of a file in the writable folder.
    std::string readWritable(const std::string& name) const;

    cctest::TempFolder bundle;
    cctest::TempFolder writable;
    TestApplication app;
};

}  // namespace gametest
