/*
 * Draws words into a user record and checks two things: the badge bits in its JSON and the
 * achievements that reach the game service. SetUp signs the service in and leaves the badge
 * dictionary empty, so a test calls LoadBadges before it draws, unless it wants no badges. The
 * dictionary, the sign-in and the notification settings outlive a test, so TearDown resets them
 * before the base fixture goes down.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include <map>

#include "BadgeDictionary.h"
#include "FileDownloader.h"
#include "GCPlayManager.h"
#include "GameCenter.h"
#include "LocalNotificationManager.h"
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
        // The game service on, and signed in: what the record reports lands in its achievements.
        rapidjson::Document services;
        services.Parse(R"({"game_center_control_flag": 1})");
        LocalNotificationManager::ParseNotificationJson(&services);
        GCPlayManager::GetInstance()->OnSignInSuccess();
    }
    void TearDown() override {
        GCPlayManager::GetInstance()->Reset();
        LocalNotificationManager::Reset();
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        StoreTest::TearDown();
    }

    // Builds the badge list, changed by the SQL, and loads it.
    void LoadBadges(const std::string& sql = "") {
        // The list is an SQLite file: the SQL must run after the build has written it and before
        // Load reads it. A failed ASSERT leaves only this helper, and the calling test goes on.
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
    // The achievements the service holds, by badge id.
    static std::map<int, int> Reported() {
        std::map<int, int> reported;
        // The badge id is the number after the last dot, so an id ending in ".2" gives 2. Without
        // a dot, npos + 1 wraps to 0 and the whole id is parsed.
        for (const auto& [id, percent] : GameCenter::StoredAchievements())
            reported[std::stoi(id.substr(id.rfind('.') + 1))] = percent;
        return reported;
    }
};

TEST_F(UserDataBadgeTest, EachWordSetsItsBitAndTheLastCompletesTheBadgeOnce) {
    LoadBadges();
    user.RecordWordDrawn("cookie");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":2}"), std::string::npos) << user.ToJson();
    // The value counts whole badges and is no percentage: 0 after one word of three, 1 once the
    // badge is complete.
    EXPECT_EQ(Reported(), (std::map<int, int>{{2, 0}}));
    user.RecordWordDrawn("cake");
    user.RecordWordDrawn("donut");
    // "cookie" gave 2, "cake" adds 1, and "donut" adds its own 4 plus 128 for the completed badge:
    // 135.
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":135}"), std::string::npos) << user.ToJson();
    user.RecordWordDrawn("cake");
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":135}"), std::string::npos)
        << "a complete badge stays as it is";
    EXPECT_EQ(Reported(), (std::map<int, int>{{2, 1}})) << "the whole badges the record counts";
}

// The list is loaded here, so it is the word that leaves the record alone and not an empty
// dictionary.
TEST_F(UserDataBadgeTest, AWordOfNoBadgeOrNoWordChangesNothing) {
    LoadBadges();
    const std::string before = user.ToJson();
    user.RecordWordDrawn("not a badge word");
    user.RecordWordDrawn(nullptr);
    EXPECT_EQ(user.ToJson(), before);
    EXPECT_TRUE(Reported().empty());
}

TEST_F(UserDataBadgeTest, AWordOfTwoBadgesCountsForTheLowerId) {
    LoadBadges("INSERT INTO achievement_words VALUES ('cake', 4)");
    user.RecordWordDrawn("cake");
    // The closing brace right after the 1 matters: it shows that badge 4 got no entry.
    EXPECT_NE(user.ToJson().find("\"Badges\":{\"2\":1}"), std::string::npos) << user.ToJson();
    EXPECT_EQ(Reported(), (std::map<int, int>{{2, 0}}));
}

// LoadBadges is left out on purpose; the dictionary is as the reset in SetUp left it.
TEST_F(UserDataBadgeTest, WithoutBadgesNothingIsRecorded) {
    const std::string before = user.ToJson();
    user.RecordWordDrawn("cake");
    EXPECT_EQ(user.ToJson(), before);
    EXPECT_TRUE(Reported().empty());
}

}  // namespace
}  // namespace gametest
