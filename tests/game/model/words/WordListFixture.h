#pragma once

#include <sqlite3.h>

#include <string>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/linux/FileUtilsLinux.h"
#include "support/TempFolder.h"
#include "WordListBuilder.h"
#include "platform/FileUtils.h"

namespace gametest {

// Fresh file utilities over a temporary writable folder, with the game's own English word list
// built into its downloads folder, where the game looks for it.
class WordListTest : public ::testing::Test {
protected:
    void SetUp() override {
        cocos2d::FileUtils::destroyInstance();
        auto* files = static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance());
        files->setWritablePath(writable.path());
        cocos2d::FileUtils::getInstance()->createDirectory(writable.path() + "/downloads");
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(listPath("en_us"), "en_us", error)) << error;
    }

    void TearDown() override { cocos2d::FileUtils::destroyInstance(); }

    std::string readWritable(const std::string& name) const {
        std::ifstream in(writable.path() + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    std::string listPath(const std::string& locale) const {
        return writable.path() + "/downloads/special_wordlist_" + locale + ".db";
    }

    // Runs SQL on the list, as a list made by someone else could hold it.
    void alter(const std::string& sql, const std::string& locale = "en_us") const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(listPath(locale).c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int result = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string text = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        ASSERT_EQ(result, SQLITE_OK) << text;
    }

    cctest::TempFolder writable;
};

}  // namespace gametest
