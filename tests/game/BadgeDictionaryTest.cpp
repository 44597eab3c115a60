/*
 * Tests the badge dictionary against real SQLite word lists. Each test starts with a newly built
 * list moved to the badge file path and loaded, and some tests then replace, remove or damage that
 * file and load again. Progress reaches the dictionary through a link to the fixture's masks, so a
 * test sets it by writing a byte under a badge id. Completed badges are read back as achievements
 * stored at 100 percent. The dictionary and its links outlive a test, so SetUp and TearDown both
 * reset them.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BadgeDictionary.h"
#include "DisplaySettings.h"
#include "DownloadedFile.h"
#include "FileDownloader.h"
#include "GCPlayManager.h"
#include "GameCenter.h"
#include "GameSettings.h"
#include "StoreFixture.h"
#include "WordListBuilder.h"

namespace gametest {
namespace {

class BadgeDictionaryTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        FileDownloader::Init();
        BadgeDictionary::GetInstance()->Reset();
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        BadgeDictionary::GetLinks().userMasks = [this] { return &masks; };
        GCPlayManager::GetInstance()->OnSignInSuccess();
        writeList("");
        badges().Load();
    }
    void TearDown() override {
        GCPlayManager::GetInstance()->Reset();
        BadgeDictionary::GetInstance()->Reset();
        // The userMasks link captured this fixture, which is gone after the test, so the default
        // links go back in before anything can call it.
        BadgeDictionary::GetLinks() = BadgeDictionary::Links();
        StoreTest::TearDown();
    }

    static BadgeDictionary& badges() { return *BadgeDictionary::GetInstance(); }

    // Builds the list beside the real one, changes it with the SQL and moves it in place, as an
    // unpacked download arrives.
    void writeList(const std::string& sql) {
        // Building beside the target keeps the rename within one folder, so the finished list
        // replaces the old one in a single step. The database is closed before the move. Nothing
        // is loaded here: a test calls Load() itself to see the new file.
        const std::string target = BadgeDictionary::GetBadgeFilePath();
        const std::string fresh = target + ".new";
        std::string error;
        ASSERT_TRUE(wordlist::BuildWordList(fresh, "en_us", error)) << error;
        if (!sql.empty()) {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(fresh.c_str(), &db), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        ASSERT_EQ(std::rename(fresh.c_str(), target.c_str()), 0);
    }

    // Progress by badge id: bit 0 is the first word in table order, bit 1 the second, and 0x80
    // marks the whole badge complete. For badge 2, 0b011 means cake and cookie are drawn and donut
    // is not.
    std::map<uint32_t, uint8_t> masks;
    // The game service's completed achievements.
    static std::vector<std::string> Unlocked() {
        std::vector<std::string> unlocked;
        for (const auto& [id, percent] : GameCenter::StoredAchievements())
            if (percent == 100) unlocked.push_back(id);
        return unlocked;
    }
};

TEST_F(BadgeDictionaryTest, BadgesLoadWithTheirWordsInTableOrder) {
    const auto& map = badges().GetMap();
    ASSERT_EQ(map.size(), 4u);
    const BadgeWords& sweets = map.at(2);
    EXPECT_EQ(sweets.name, "Sweet Tooth");
    EXPECT_EQ(sweets.words, (std::vector<std::string>{"cake", "cookie", "donut"}));
    EXPECT_EQ(sweets.coinReward, 75);
    EXPECT_EQ(sweets.wordScore, 300);
    EXPECT_EQ(map.at(3).words.size(), 7u);
}

// With cake and cookie drawn (0b011), donut is the third word and badge 2 is returned. With 0x80
// set there is nothing left to complete, and with 0b001 donut would only be the second word, so
// both give -1. The single stored achievement at the end shows that the later calls added none.
TEST_F(BadgeDictionaryTest, AThirdWordCompletesABadgeUnlessItIsAlreadyComplete) {
    masks[2] = 0b011;
    EXPECT_EQ(badges().CheckForNewBadgePending("donut"), 2);
    EXPECT_EQ(Unlocked(), (std::vector<std::string>{GCPlayManager::AchievementId(2)}));
    badges().ClearPending();
    masks[2] = 0x80;
    EXPECT_EQ(badges().CheckForNewBadgePending("donut"), -1);
    masks[2] = 0b001;
    EXPECT_EQ(badges().CheckForNewBadgePending("donut"), -1);
    EXPECT_EQ(badges().CheckForNewBadgePending("not a badge word"), -1);
    EXPECT_EQ(Unlocked().size(), 1u);
}

TEST_F(BadgeDictionaryTest, DrawnWordsCountFromTheMask) {
    const BadgeWords& sweets = badges().GetMap().at(2);
    EXPECT_EQ(sweets.GetNumberOfWordsDrawn(0x80), 3);
    EXPECT_EQ(sweets.GetNumberOfWordsDrawn(0x05), 2);
    EXPECT_EQ(sweets.GetNumberOfWordsDrawn(0x78), 0) << "bits past the words do not count";
    masks[1] = 0x80;
    masks[2] = 0x07;
    EXPECT_EQ(badges().GetTotalBadgesUnlocked(), 2);
    EXPECT_EQ(badges().GetWordsDrawn(4), 0);
    // The masks are the player's record: a read that entered one for every badge would store them all.
    EXPECT_EQ(masks.count(4), 0u) << "reading an untouched badge leaves the masks as they were";
    masks[2] = 0x02;
    EXPECT_TRUE(badges().IsWordDrawn("cookie"));
    EXPECT_FALSE(badges().IsWordDrawn("cake"));
    // Only cookie is drawn now, so cake still helps; cookie no longer does, and zebra belongs to
    // no badge.
    EXPECT_TRUE(badges().HelpsCompleteBadge("cake"));
    EXPECT_FALSE(badges().HelpsCompleteBadge("cookie"));
    EXPECT_FALSE(badges().HelpsCompleteBadge("zebra"));
}

TEST_F(BadgeDictionaryTest, ImageUrlsByTypeOnAPhone) {
    DisplaySettings::isIPad = false;
    const BadgeWords& sweets = badges().GetMap().at(2);
    const std::string base =
        GameSettings::GetStaticAkamaiEndpointBaseString() + "/badges/768x1024/badge_sweets";
    EXPECT_EQ(sweets.GetImageUrl(0), base + "_se.png");
    EXPECT_EQ(sweets.GetImageUrl(1), base + "_sf.png");
    EXPECT_EQ(sweets.GetImageUrl(2), base + "_l.png");
    EXPECT_EQ(sweets.GetImageUrl(3), "");
    EXPECT_EQ(sweets.GetImageUrl(-1), "");
}

// The first Load() meets the file SetUp already loaded, and the four badges must stay four. After
// the replacement, Load() has to notice the new file without a Reset().
TEST_F(BadgeDictionaryTest, ASecondLoadReadsOnlyAReplacedFile) {
    badges().Load();
    EXPECT_EQ(badges().GetMap().size(), 4u);
    writeList("DELETE FROM achievements WHERE id = 4");
    badges().Load();
    EXPECT_EQ(badges().GetMap().size(), 3u);
}

TEST_F(BadgeDictionaryTest, AMissingOrBrokenFileLeavesNoBadgesAndTheNextLoadTriesAgain) {
    badges().Reset();
    std::remove(BadgeDictionary::GetBadgeFilePath().c_str());
    badges().Load();
    EXPECT_TRUE(badges().GetMap().empty());
    // The achievements table is still readable here, but badges without their words must not be
    // kept. No Reset() follows, so a failed load must not count as done.
    writeList("DROP TABLE achievement_words");
    badges().Load();
    EXPECT_TRUE(badges().GetMap().empty());
    writeList("");
    badges().Load();
    EXPECT_EQ(badges().GetMap().size(), 4u);
}

TEST_F(BadgeDictionaryTest, BadgeTablesReplacedByEndlessViewsLeaveNoBadgesInsteadOfHanging) {
    // The recursive query has no end, so reading either view to its last row would never return:
    // the first yields badges 1, 2, 3 and so on, the second gives badge 2 the word cake forever.
    // Creating a view does not run its query, so writeList() itself finishes.
    const char* const endless = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) ";
    for (const std::string& sql : {"DROP TABLE achievements; CREATE VIEW achievements AS " +
                                       std::string(endless) + "SELECT i, 'Badge', 1, 'key', 0 FROM n",
                                   "DROP TABLE achievement_words; CREATE VIEW achievement_words AS " +
                                       std::string(endless) + "SELECT 'cake', 2 FROM n"}) {
        badges().Reset();
        writeList(sql);
        badges().Load();
        EXPECT_TRUE(badges().GetMap().empty()) << sql;
    }
}

}  // namespace
}  // namespace gametest
