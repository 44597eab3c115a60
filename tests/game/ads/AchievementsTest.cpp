// The player's badges as the game service's achievements, after a real login: the share of each badge's
// words drawn, complete badges at 100 and never reported again, nothing before sign-in, and the
// placeholder service's file read with care.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "2d/Scene.h"
#include "AdsFixture.h"
#include "BadgeDictionary.h"
#include "GCPlayManager.h"
#include "GameCenter.h"
#include "PlaceholderSheet.h"
#include "UserManager.h"
#include "WordListBuilder.h"
#include "base/Director.h"
#include "game/model/UserData.h"
#include "platform/FileUtils.h"
#include "support/PeakHeap.h"

namespace gametest {
namespace {

class AchievementsTest : public AdsFixture {
protected:
    void SetUp() override {
        AdsFixture::SetUp();
        LogIn();
        // Badge 9 of seven words beside the shipped badge 2 ("cake", "cookie", "donut").
        std::string sql = "INSERT INTO achievements VALUES (9, 'Seven', 1, 'seven.png', 10);";
        for (int word = 1; word <= 7; ++word)
            sql += "INSERT INTO achievement_words VALUES ('w" + std::to_string(word) + "', 9);";
        const std::string path = BadgeDictionary::GetBadgeFilePath();
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        BadgeDictionary::GetInstance()->Load();
        ASSERT_EQ(BadgeDictionary::GetInstance()->GetMap().count(9), 1u);
    }
    void TearDown() override {
        GCPlayManager::GetInstance()->Reset();
        AdsFixture::TearDown();
    }
    static void Draw(const char* word) {
        UserManager::GetInstance()->GetLocalUserData()->RecordWordDrawn(word);
    }
    static std::map<std::string, int> Stored() { return GameCenter::StoredAchievements(); }
    static int Banners() {
        int banners = 0;
        for (cocos2d::Node* child : cocos2d::Director::getInstance()->getRunningScene()->getChildren())
            banners += child->getName() == GameCenter::kBannerName;
        return banners;
    }
};

TEST_F(AchievementsTest, BadgesReportTheShareOfTheirWordsOnceSignedInAndCompleteOnesOnce) {
    for (const char* word : {"w1", "w2", "w3", "cake", "cookie", "donut"}) Draw(word);
    GCPlayManager::GetInstance()->UpdateAchievement(9, 50);
    GCPlayManager::GetInstance()->UnlockAchievement(2);
    EXPECT_TRUE(Stored().empty()) << "nothing before sign-in";
    GCPlayManager::GetInstance()->OnSignInSuccess();
    const std::string seven = GCPlayManager::AchievementId(9);
    const std::string sweets = GCPlayManager::AchievementId(2);
    EXPECT_EQ(Stored(), (std::map<std::string, int>{{seven, 42}, {sweets, 100}}));
    EXPECT_EQ(Banners(), 1);
    stepFrame();
    for (int frame = 0; frame < 130; ++frame) stepFrame();
    EXPECT_EQ(Banners(), 0) << "the banner stays 2 s";
    Draw("w4");
    GCPlayManager::GetInstance()->SignIn();
    EXPECT_EQ(Stored(), (std::map<std::string, int>{{seven, 57}, {sweets, 100}}));
    EXPECT_EQ(Banners(), 0) << "a complete achievement is not reported again";
}

// The heap allocations of one update of the service from a user record holding this many badges, one
// word of three drawn in each; the service keeps the first thousand.
size_t AllocationsOfAnUpdate(int badges) {
    const std::string path = BadgeDictionary::GetBadgeFilePath();
    std::string error;
    EXPECT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
    std::string sql = "BEGIN;";
    std::string record = R"({"Badges":{)";
    for (int n = 0; n < badges; ++n) {
        const std::string id = std::to_string(1000 + n);
        sql += "INSERT INTO achievements VALUES (" + id + ", 'Many', 1, 'many.png', 10);";
        for (const char* word : {"x", "y", "z"})
            sql += "INSERT INTO achievement_words VALUES ('m" + id + word + "', " + id + ");";
        record += (n ? ",\"" : "\"") + id + "\":1";
    }
    sql += "COMMIT;";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    BadgeDictionary::GetInstance()->Load();
    EXPECT_TRUE(UserManager::GetInstance()->GetLocalUserData()->processJSON((record + "}}").c_str()));
    std::remove((cocos2d::FileUtils::getInstance()->getWritablePath() + GameCenter::kFileName).c_str());
    cctest::PeakHeap heap;
    GCPlayManager::GetInstance()->UpdateFromUserBlob();
    const size_t allocations = heap.Allocations();
    const std::map<std::string, int> stored = GameCenter::StoredAchievements();
    EXPECT_EQ(stored.size(), static_cast<size_t>(std::min(badges, 1000)));
    const auto first = stored.find(GCPlayManager::AchievementId(1000));
    EXPECT_TRUE(first != stored.end() && first->second == 33) << "one word of three";
    return allocations;
}

// Ten thousand badges cost about ten times the work of a thousand: no step repeats per badge what the
// whole update does once (the service's file is read and written once).
TEST_F(AchievementsTest, TenThousandBadgesCostTenTimesTheWorkOfAThousand) {
    if (!cctest::PeakHeap::Available()) GTEST_SKIP() << "allocations are counted in the sanitized build";
    GCPlayManager::GetInstance()->OnSignInSuccess();
    ASSERT_TRUE(AwaitIdle());
    const size_t thousand = AllocationsOfAnUpdate(1000);
    const size_t tenThousand = AllocationsOfAnUpdate(10000);
    EXPECT_GT(thousand, 1000u);
    EXPECT_LT(tenThousand, 12 * thousand) << thousand << " allocations for 1,000 badges";
}

// Without badges the service's achievements stay as they are; a badge the list no longer defines is
// skipped.
TEST_F(AchievementsTest, NoBadgesClearNothingAndAnUndefinedBadgeIsSkipped) {
    GCPlayManager::GetInstance()->OnSignInSuccess();
    GCPlayManager::GetInstance()->UpdateAchievement(9, 42);
    GCPlayManager::GetInstance()->UpdateFromUserBlob();
    EXPECT_EQ(Stored(), (std::map<std::string, int>{{GCPlayManager::AchievementId(9), 42}}));
    Draw("w1");
    const std::string path = BadgeDictionary::GetBadgeFilePath();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM achievements WHERE id = 9", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    BadgeDictionary::GetInstance()->Load();
    GCPlayManager::GetInstance()->UpdateFromUserBlob();
    EXPECT_EQ(Stored(), (std::map<std::string, int>{{GCPlayManager::AchievementId(9), 42}}));
}

struct SignInCase {
    const char* name;
    const char* setting;
    // "": answered by itself; else the placeholder's button to tap.
    const char* button;
    bool signedIn;
};

class SignInTest : public AdsFixture, public ::testing::WithParamInterface<SignInCase> {
protected:
    SignInTest() { adsEnv.push_back(std::make_unique<ScopedEnv>("CC_GAME_CENTER", GetParam().setting)); }
};

// The sign-in's answer reaches the manager on the main thread, a frame later, or from the placeholder's
// buttons.
TEST_P(SignInTest, SignsInAsTheServiceAnswers) {
    LogIn();
    GCPlayManager::GetInstance()->SignIn();
    EXPECT_FALSE(GCPlayManager::GetInstance()->IsSignedIn()) << "not before the answer";
    stepFrame();
    const std::string button = GetParam().button;
    if (!button.empty()) {
        cocos2d::Node* sheet =
            cocos2d::Director::getInstance()->getRunningScene()->getChildByName(GameCenter::kSignInName);
        ASSERT_NE(sheet, nullptr);
        cocos2d::Node* item = PlaceholderSheet::ButtonOf(sheet, button);
        ASSERT_NE(item, nullptr);
        const cocos2d::Vec2 centre = CentreOf(item);
        Tap(centre.x, centre.y);
    }
    EXPECT_EQ(GCPlayManager::GetInstance()->IsSignedIn(), GetParam().signedIn);
}

// A sign-in the service starts on a worker answers on the main thread, at the next frame.
TEST_F(AchievementsTest, ASignInFromAWorkerIsAnsweredOnTheMainThreadAtTheNextFrame) {
    std::thread worker([] { GameCenter::signIn(); });
    worker.join();
    EXPECT_FALSE(GCPlayManager::GetInstance()->IsSignedIn()) << "not on the worker";
    stepFrame();
    EXPECT_TRUE(GCPlayManager::GetInstance()->IsSignedIn());
}

INSTANTIATE_TEST_SUITE_P(Answers, SignInTest,
                         ::testing::Values(SignInCase{"SignedIn", "signed-in", "", true},
                                           SignInCase{"Fail", "fail", "", false},
                                           SignInCase{"AskedAndSignedIn", "ask", "Sign in", true},
                                           SignInCase{"AskedAndCancelled", "ask", "Cancel", false}),
                         [](const ::testing::TestParamInfo<SignInCase>& info) {
                             return std::string(info.param.name);
                         });

struct StoredFile {
    const char* name;
    std::string text;
};

class StoredFileTest : public AdsFixture, public ::testing::WithParamInterface<StoredFile> {};

// A file the service cannot trust reads as no achievements, and the next report starts afresh.
TEST_P(StoredFileTest, ReadsAsNoAchievements) {
    LogIn();
    {
        std::ofstream file(cocos2d::FileUtils::getInstance()->getWritablePath() + GameCenter::kFileName);
        file << GetParam().text;
    }
    EXPECT_TRUE(GameCenter::StoredAchievements().empty());
    GameCenter::unlockAchievement("example.drawguess.paid.2", 42);
    EXPECT_EQ(GameCenter::StoredAchievements(),
              (std::map<std::string, int>{{"example.drawguess.paid.2", 42}}));
}

std::string TooMany() {
    std::string text = R"({"achievements":{)";
    for (int id = 0; id <= 1000; ++id)
        text += (id ? "," : "") + std::string("\"a") + std::to_string(id) + "\":1";
    return text + "}}";
}

INSTANTIATE_TEST_SUITE_P(
    Files, StoredFileTest,
    ::testing::Values(StoredFile{"Cut", R"({"achievements":{"a":)"}, StoredFile{"NotAnObject", "[1,2,3]"},
                      StoredFile{"TenThousandDeep", std::string(10000, '[') + std::string(10000, ']')},
                      StoredFile{"MoreThanAThousand", TooMany()}),
    [](const ::testing::TestParamInfo<StoredFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest
