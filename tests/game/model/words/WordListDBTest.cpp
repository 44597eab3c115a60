/*
 * Checks the queries on the SQLite word list, mostly by changing a freshly built file with SQL and
 * reading it back. initialize points the database object at a file and loads the ids; later
 * queries read the rows from the file at that path, so they notice when it is missing or
 * overwritten. The tests fix what callers get from odd rows, absent files, corrupt bytes and a
 * table that never ends.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "WordListFixture.h"
#include "game/model/WordListDB.h"

namespace gametest {
namespace {

class WordListDBTest : public WordListTest {
protected:
    WordListDB db;
};

// (hash value SQL, passes)
struct HashCase {
    const char* name;
    // Pasted into the UPDATE as it stands, so a text brings its own SQL quotes while NULL goes
    // without.
    const char* value;
    bool passes;
};

class WordListHashTest : public WordListDBTest, public ::testing::WithParamInterface<HashCase> {};

TEST_P(WordListHashTest, OnlyAnEmptyHashTextPassesTheRowCheck) {
    alter(std::string("UPDATE words SET hash = ") + GetParam().value + " WHERE id = 3");
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    WordListItem item;
    // A row that fails the hash check still counts as found and valid. Only the replaced id and
    // texts show the caller that it got the cheat word.
    ASSERT_TRUE(db.getWordById(3, 0, item));
    EXPECT_TRUE(item.isValid);
    if (GetParam().passes) {
        EXPECT_EQ(item.id, 3);
        EXPECT_EQ(item.word, "cat");
    } else {
        EXPECT_EQ(item.id, WordListDB::kCheatWordId);
        EXPECT_EQ(item.word, "CHEAT");
        EXPECT_EQ(item.displayWord, "Cheat");
        EXPECT_EQ(item.reward, 1);
        EXPECT_EQ(item.difficulty, 1) << "fields other than the cheat ones keep the row's values";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WordListHashTest,
                         ::testing::Values(HashCase{"Empty", "''", true}, HashCase{"Null", "NULL", false},
                                           HashCase{"Text", "'5f2a'", false}, HashCase{"Space", "' '", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordListDBTest, RewardsByModeFallBackToOne) {
    alter("UPDATE words SET reward_soft = 4, category_reward_soft = 9 WHERE id = 3;"
          "UPDATE words SET reward_soft = 4, category_reward_soft = 0 WHERE id = 4;"
          "UPDATE words SET reward_soft = 0, category_reward_soft = 0 WHERE id = 5");
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    const struct {
        int id, mode, reward;
    } cases[] = {{3, 0, 4}, {3, 3, 9}, {4, 3, 4}, {5, 3, 1}, {5, 0, 1}};
    // Mode 3 prefers the category reward: 9 for word 3. Word 4 has 0 there and falls back to its
    // plain reward of 4; word 5 has 0 in both and gets 1. Mode 0 reads the plain reward.
    for (const auto& c : cases) {
        WordListItem item;
        db.getWordById(c.id, c.mode, item);
        EXPECT_EQ(item.reward, c.reward) << c.id << " mode " << c.mode;
    }
}

TEST_F(WordListDBTest, DifficultyConventionsDifferByQuery) {
    alter("UPDATE words SET difficulty = 5 WHERE id = 4");
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    const int hardId = 200;  // a stored level 3 word
    WordListItem offered, detailed, unusual, event;
    db.getWordById(hardId, offered);
    db.getWordById(hardId, 0, detailed);
    db.getWordById(4, unusual);
    db.getEventWordById(4, event);
    // Without a mode, getWordById counts from 0, so a stored 3 becomes 2; with a mode it keeps the
    // 3. A stored 5 becomes 3, not 4, and rawDifficulty holds the stored value in either case.
    EXPECT_EQ(offered.difficulty, 2);
    EXPECT_EQ(offered.rawDifficulty, 3);
    EXPECT_EQ(detailed.difficulty, 3);
    EXPECT_EQ(unusual.difficulty, 3);
    EXPECT_EQ(unusual.rawDifficulty, 5);
    EXPECT_EQ(event.word, "ghost ship");
    EXPECT_EQ(event.difficulty, 3);
    EXPECT_EQ(event.rawDifficulty, 3);
}

TEST_F(WordListDBTest, IdsAreLoadedInTableOrderAndKeptWhenTheNextFileIsMissing) {
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    const auto categories = db.getCategoryIds();
    EXPECT_EQ(categories, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    const auto words = db.getWordIds();
    ASSERT_GT(words.size(), 200u);
    EXPECT_EQ(words.front(), 1);
    EXPECT_EQ(db.getEventWordCount(), 6);

    // A failed initialize still moves on to the new path: the old word ids stay in memory, but row
    // queries now look in the missing file and find nothing.
    EXPECT_FALSE(db.initialize(listPath("xx_xx")));
    EXPECT_EQ(db.getWordIds(), words);
    WordListCategory category;
    EXPECT_FALSE(db.getCategoryById(3, category));
    EXPECT_EQ(db.getEventWordCount(), 0);
    std::vector<WordListItem> special;
    // True here does not mean that words were found, so callers must look at the list too.
    EXPECT_TRUE(db.getWordsInCategoryId(3, special));
    EXPECT_TRUE(special.empty());
    EXPECT_FALSE(std::ifstream(listPath("xx_xx")).good()) << "a query must never create the file";
}

TEST_F(WordListDBTest, QueriesNeverWriteAndACorruptFileReadsAsEmpty) {
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    {
        // The inner block closes the stream, so all 4096 bytes are on disk before the first query.
        std::ofstream garbage(listPath("en_us"), std::ios::binary | std::ios::trunc);
        garbage << std::string(4096, 'x');
    }
    WordListItem item;
    db.getWordById(3, item);
    // This form of getWordById shows failure by an empty word; the one with a mode also returns
    // false.
    EXPECT_TRUE(item.word.empty());
    EXPECT_FALSE(db.getWordById(3, 0, item));
    EXPECT_EQ(db.getEventWordCount(), 0);
    EXPECT_EQ(readWritable("downloads/special_wordlist_en_us.db"), std::string(4096, 'x'));
}

TEST_F(WordListDBTest, SpecialWordsAppendWithoutClearing) {
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    std::vector<WordListItem> words;
    db.getWordsInCategoryId(3, words);
    db.getWordsInCategoryId(3, words);
    // Each call adds seven words to what the vector already holds, so a caller that reuses it must
    // clear it first.
    EXPECT_EQ(words.size(), 14u);
}

// An endless recursive view where the words table should be: every query stops at its work budget
// and the game goes on.
TEST_F(WordListDBTest, AWordTableReplacedByAnEndlessViewStopsInsteadOfHanging) {
    alter("ALTER TABLE words RENAME TO stored_words;"
          "CREATE VIEW words AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
          "SELECT i AS id, i AS word_id, 'w' || i AS word, 'W' AS display_word, 1 AS weight, 1 AS reward_soft, "
          "1 AS category_reward_soft, '' AS achievement_ids, '' AS image, '' AS country, 1 AS tier, "
          "i % 3 + 1 AS difficulty, '' AS hash FROM n");
    // The ids come from the endless view as well, so loading them must be cut off and still count
    // as success.
    ASSERT_TRUE(db.initialize(listPath("en_us")));
    WordListItem item;
    db.getWordById(3, item);
    // Row 3 comes early enough to be read within the budget, whereas the check of the whole file
    // must refuse such a list.
    EXPECT_EQ(item.word, "w3");
    EXPECT_FALSE(WordListDB::IsUsableFile(listPath("en_us")));
}

}  // namespace
}  // namespace gametest
