#include "StoreFixture.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <utility>

#include "Fonts.h"
#include "GameSettings.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"

namespace gametest {

ScopedEnv::ScopedEnv(const char* name, const char* value) : _name(name) {
    const char* old = std::getenv(name);
    _had = old != nullptr;
    if (_had) _old = old;
    if (value != nullptr) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (_had) {
        setenv(_name.c_str(), _old.c_str(), 1);
    } else {
        unsetenv(_name.c_str());
    }
}

ScopedServerClock::ScopedServerClock(std::function<long long()> clock) {
    const long long now = clock();
    YondelServer::SetClock(std::move(clock));
    YondelServer::SetServerTime(static_cast<int>(now));
}

ScopedServerClock::~ScopedServerClock() {
    YondelServer::SetClock(nullptr);
    YondelServer::SetServerTime(static_cast<int>(std::time(nullptr)));
}

void StoreTest::SetUp() {
    cocos2d::FileUtils::destroyInstance();
    auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
    files->setResourceRootPath(bundle.path());
    files->setWritablePath(writable.path());
    GameSettings::Shutdown();
    GameSettings::GetLinks() = GameSettings::Links();
    Fonts::SetFontsName("en_us");
}

void StoreTest::TearDown() {
    GameSettings::Shutdown();
    GameSettings::GetLinks() = GameSettings::Links();
    Fonts::SetFontsName("en_us");
    cocos2d::FileUtils::destroyInstance();
}

std::string StoreTest::readWritable(const std::string& name) const {
    std::ifstream in(writable.path() + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace gametest
