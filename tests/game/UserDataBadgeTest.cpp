#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BadgeDictionary.h"
#include "FileDownloader.h"
#include "StoreFixture.h"
#include "WordListBuilder.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

// A user record beside the shipped badge list (badge 2: "cake", "cookie", "donut"), hearing which
// achievements it reports.
class UserDataBadgeTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        FileDownloader::Init();
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        UserData::GetLinks().updateAchievement = [this](int id, int value) { reported.emplace_back(id, value); };
    }
    void TearDown() override {
        UserData::GetLinks().updateAchievement = nullptr;
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        StoreTest::TearDown();
    }

    // Builds the badge list, changed by the SQL, and loads it.
    void LoadBadges(const std::string& sql = "") {
        const std::string path = BadgeDictionary::GetBadgeFilePath();
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        if (!sql.empty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        BadgeDictionary::GetInstance()->Load();
        ASSERT_FALSE(BadgeDictionary::GetInstance()->GetMap().empty());
    }

    UserData user;
    std::vector<std::pair<int, int>> reported;
};

TEST_F(UserDataBadgeTest, EachWordSetsItsBitAndTheLastCompletesTheBadgeOnce) {
    LoadBadges();
    user.RecordWordDrawn("cookie");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":2}"), std::string::npos) << user.ToJson();
    user.RecordWordDrawn("cake");
    user.RecordWordDrawn("donut");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":135}"), std::string::npos) << user.ToJson();
    user.RecordWordDrawn("cake");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":135}"), std::string::npos) << "a complete badge stays as it is";
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{2, 0}, {2, 0}, {2, 1}}));
}

TEST_F(UserDataBadgeTest, AWordOfNoBadgeOrNoWordChangesNothing) {
    LoadBadges();
    const std::string before = user.ToJson();
    user.RecordWordDrawn("not a badge word");
    user.RecordWordDrawn(nullptr);
    EXPECT_EQ(user.ToJson(), before);
    EXPECT_TRUE(reported.empty());
}

TEST_F(UserDataBadgeTest, AWordOfTwoBadgesCountsForTheLowerId) {
    LoadBadges("INSERT INTO achievement_words VALUES ('cake', 4)");
    user.RecordWordDrawn("cake");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":1}"), std::string::npos) << user.ToJson();
    EXPECT_EQ(reported, (std::vector<std::pair<int, int>>{{2, 0}}));
}

TEST_F(UserDataBadgeTest, WithoutBadgesNothingIsRecorded) {
    const std::string before = user.ToJson();
    user.RecordWordDrawn("cake");
    EXPECT_EQ(user.ToJson(), before);
    EXPECT_TRUE(reported.empty());
}

}  // namespace
}  // namespace gametest
