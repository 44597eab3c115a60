/*
 * Checks what the model offers a player from a word list: words, categories, event words, special
 * words and tile letters. The fixture builds a fresh list and loads it with init. Tests that add
 * or remove words call init again, because the word ids are loaded there, while row contents are
 * read from the file when asked for. Word and category offers follow from the seed passed in; the
 * event draw is given a fixed std::srand seed instead. The letter tests at the end need no list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "GameSettings.h"
#include "WordListFixture.h"
#include "game/model/PM_PRNG.h"
#include "game/model/WordListModel.h"

namespace gametest {
namespace {

class WordListModelTest : public WordListTest {
protected:
    // The list file must exist before init can load it, so the base class goes first.
    void SetUp() override {
        WordListTest::SetUp();
        ASSERT_TRUE(model.init("en_us"));
    }

    WordListModel model;
};

// Keeps the order of the words, so comparing two results checks both the choice and its sequence.
std::vector<int32_t> idsOf(const std::vector<WordListItem>& words) {
    std::vector<int32_t> ids;
    for (const auto& w : words) ids.push_back(w.id);
    return ids;
}

TEST_F(WordListModelTest, TheSameSeedOffersTheSameThreeWordsOnePerDifficulty) {
    const auto first = model.getWordsForUser(424242, 2, false);
    ASSERT_EQ(first.size(), 3u);
    // A multiset keeps duplicates, so two words of one difficulty would show up here and not merge
    // into one entry.
    std::multiset<int32_t> difficulties;
    for (const auto& w : first) {
        difficulties.insert(w.difficulty);
        EXPECT_FALSE(w.word.empty());
        // Offers count difficulty from 0, while the list stores it from 1.
        EXPECT_EQ(w.rawDifficulty, w.difficulty + 1);
    }
    EXPECT_EQ(difficulties, (std::multiset<int32_t>{0, 1, 2}));
    PM_PRNG::rand31pmc_seedi(99);  // state left by others does not matter: the offer reseeds
    const auto again = model.getWordsForUser(424242, 2, false);
    EXPECT_EQ(idsOf(again), idsOf(first));
    EXPECT_NE(idsOf(model.getWordsForUser(424243, 2, false)), idsOf(first));
}

TEST_F(WordListModelTest, ReservedWordIdsAreNeverOffered) {
    // Only the reserved words and one word per difficulty remain, so a leak would show at once.
    alter("DELETE FROM words WHERE id NOT IN (1, 2, 1000) AND id NOT IN (SELECT min(id) FROM words WHERE id NOT IN"
          " (1, 2, 1000) GROUP BY difficulty)");
    // All three reserved words now share difficulty 1 with a single good word. An unfiltered draw
    // there would hit a reserved one three times out of four.
    alter("UPDATE words SET difficulty = 1 WHERE id IN (1, 2, 1000)");
    ASSERT_TRUE(model.init("en_us"));
    for (uint64_t seed = 0; seed < 300; ++seed) {
        const auto ids = idsOf(model.getWordsForUser(seed, 2, false));
        for (int32_t reserved : {1, 2, 1000}) {
            ASSERT_EQ(std::count(ids.begin(), ids.end(), reserved), 0) << "seed " << seed;
        }
        // A reserved word must be passed over for another one, not just dropped from the offer.
        ASSERT_EQ(ids.size(), 3u);
    }
}

TEST_F(WordListModelTest, AListWithoutHardWordsOffersFewer) {
    alter("DELETE FROM words WHERE difficulty = 3");
    ASSERT_TRUE(model.init("en_us"));
    const auto words = model.getWordsForUser(5, 2, false);
    // The missing difficulty leaves a gap; it is not filled with a second word of another one, so
    // callers cannot count on three words.
    ASSERT_EQ(words.size(), 2u);
    EXPECT_NE(words[0].difficulty, words[1].difficulty);
}

TEST_F(WordListModelTest, WeightedCategoriesAreDrawnWithoutRepeatsPlusTheSpecialOne) {
    std::map<int32_t, int> firstPicks;
    for (uint64_t seed = 1; seed <= 100; ++seed) {
        for (bool special : {false, true}) {
            const auto categories = model.getCategoriesForUser(seed, 3, special);
            // Three drawn categories plus the special one, which comes last: id 2 with the flag
            // set, otherwise id 1.
            ASSERT_EQ(categories.size(), 4u);
            std::set<int32_t> ids;
            for (const auto& c : categories) ids.insert(c.id);
            ASSERT_EQ(ids.size(), 4u) << "a category was drawn twice, seed " << seed;
            EXPECT_EQ(categories.back().id, special ? 2 : 1);
            // Categories of weight 0 (the two closing ones) are never drawn by weight.
            for (size_t i = 0; i + 1 < categories.size(); ++i) EXPECT_GT(categories[i].weight, 0.0f);
            // Counted for one value of the flag only, so each of the 100 seeds adds a single first
            // pick.
            if (!special) ++firstPicks[categories.front().id];
        }
    }
    // Animals (30) comes first far more often than Weather (8).
    EXPECT_GT(firstPicks[3], 2 * firstPicks[8]);
    EXPECT_EQ(model.getCategoriesForUser(77, 3, false).front().id,
              model.getCategoriesForUser(77, 3, false).front().id);
}

TEST_F(WordListModelTest, CategoriesOfNoWeightGiveCountPlusOneShuffledPlusTheSpecialOne) {
    alter("UPDATE categories SET weight = 0");
    ASSERT_TRUE(model.init("en_us"));
    const auto categories = model.getCategoriesForUser(11, 3, true);
    // Without weights four categories are drawn for a count of 3, one more than by weight, and the
    // special one makes five.
    ASSERT_EQ(categories.size(), 5u);
    std::set<int32_t> drawn;
    // Only the four drawn ones are compared with each other; the test does not rule out that the
    // special category is also among them.
    for (size_t i = 0; i < 4; ++i) drawn.insert(categories[i].id);
    EXPECT_EQ(drawn.size(), 4u);
    EXPECT_EQ(categories.back().id, 2);
    EXPECT_EQ(categories.back().category, "Event");
}

TEST_F(WordListModelTest, EventWordsFollowThePresetOrDrawFourDistinctOnes) {
    std::vector<int32_t> chosen;
    // With the flag false, a preset that is not empty decides the words and their order, and the
    // ids are handed back through chosen.
    const auto preset = model.getEventWordsForUser({}, {5, 2, 6}, chosen, false);
    EXPECT_EQ(idsOf(preset), (std::vector<int32_t>{5, 2, 6}));
    EXPECT_EQ(chosen, (std::vector<int32_t>{5, 2, 6}));
    EXPECT_EQ(preset[0].word, "candy");
    EXPECT_TRUE(preset[0].isEventWord);

    std::srand(3);
    // With the flag true the preset is ignored. Of the six event words, id 1 is excluded, so four
    // are drawn from the remaining five.
    const auto drawn = model.getEventWordsForUser({1}, {5, 2, 6}, chosen, true);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(std::set<int32_t>(chosen.begin(), chosen.end()).size(), 4u);
    EXPECT_EQ(std::count(chosen.begin(), chosen.end(), 1), 0);
}

TEST_F(WordListModelTest, TheEventDrawStopsWhenTheEligibleWordsRunOut) {
    // The 9 must vanish: chosen is an output that gets replaced, not added to.
    std::vector<int32_t> chosen = {9};
    // An empty preset leads to a draw even with the flag false. Six event words less four excluded
    // leave two, so the draw must end short of its usual four.
    const auto words = model.getEventWordsForUser({1, 2, 3, 4}, {}, chosen, false);
    EXPECT_EQ(words.size(), 2u);
    EXPECT_EQ(std::set<int32_t>(chosen.begin(), chosen.end()), (std::set<int32_t>{5, 6}));
    EXPECT_TRUE(model.getEventWordsForUser({1, 2, 3, 4, 5, 6}, {}, chosen, true).empty());
    EXPECT_TRUE(chosen.empty());
}

TEST_F(WordListModelTest, WordsByIdAndCategoriesByIdReadTheDetailedRows) {
    const WordListItem cat = model.getWordById(3, 0);
    EXPECT_TRUE(cat.isValid);
    EXPECT_EQ(cat.word, "cat");
    EXPECT_EQ(cat.displayWord, "Cat");
    // The detailed row keeps the stored difficulty of 1, where an offer would show 0.
    EXPECT_EQ(cat.difficulty, 1);
    // Ids that are not in the list give an invalid item, so callers have to check isValid before
    // using the word.
    EXPECT_FALSE(model.getWordById(0, 0).isValid);
    EXPECT_FALSE(model.getWordById(99999, 0).isValid);
    bool found = false;
    const WordListCategory food = model.getCategoryById(4, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(food.category, "Food");
    EXPECT_EQ(food.price, 10);
    // A missing category comes back with id 0, and the flag is reset to false although the call
    // before had set it to true.
    EXPECT_FALSE(model.getCategoryById(77, found).id);
    EXPECT_FALSE(found);
}

TEST_F(WordListModelTest, ACategoryOfTenSpecialWordsGivesSevenAtATime) {
    bool ok = false;
    auto words = model.getWordsInCategory(3, ok);
    EXPECT_TRUE(ok);
    // The category holds ten special words, but one call returns at most seven; category 4 below
    // has fewer and gives four.
    ASSERT_EQ(words.size(), 7u);
    for (const auto& w : words) {
        // Special words carry id 0, so they cannot be told apart or looked up again by id.
        EXPECT_EQ(w.id, 0);
        EXPECT_EQ(w.difficulty, w.rawDifficulty - 1);
    }
    EXPECT_EQ(model.getWordsInCategory(4, ok).size(), 4u);
    // Payout 5 counts as difficulty 3 with the stored value kept.
    const auto surprise = model.getWordsInCategory(1, ok);
    const auto mystery = std::find_if(surprise.begin(), surprise.end(), [](auto& w) { return w.word == "mystery"; });
    ASSERT_NE(mystery, surprise.end());
    EXPECT_EQ(mystery->difficulty, 3);
    EXPECT_EQ(mystery->rawDifficulty, 5);
}

TEST_F(WordListModelTest, ChangingLanguageRepointsTheListAndAMissingOneKeepsTheOldIds) {
    // A failed init is not without effect: the locale changes to de_de even though that list does
    // not exist.
    EXPECT_FALSE(model.init("de_de"));
    EXPECT_EQ(model.getWordListLocale(), "de_de");
    // The ids of the previous list stay but read as empty words, which are never offered.
    EXPECT_TRUE(model.getWordsForUser(1, 2, false).empty());
    EXPECT_TRUE(model.init(""));
    EXPECT_EQ(model.getWordListLocale(), "en_us");
}

// Rows a downloaded list may hold beside its good words; their ids start at 10000 and none of them
// may ever be offered.
struct UnshowableRowsCase {
    // Becomes part of the test's name, for which GoogleTest wants unique names of letters, digits
    // and underscores.
    const char* name;
    const char* sql;
};

// The recursive queries count from 0, so i < 299 yields 300 rows, and i % 3 + 1 spreads them
// evenly over the three difficulties. The empty hash passes the row check, which leaves the word
// itself as the only reason to reject a row. In MegabyteWords, 524288 zero bytes become 1048576
// hex digits, each turned into a letter. In NotUtf8, the byte 0xFF can never occur in valid UTF-8.
const UnshowableRowsCase kUnshowableRows[] = {
    {"ThreeHundredEmptyWords",
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) INSERT INTO words (id, "
     "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, '', i % 3 + 1, '' FROM n"},
    {"NullWords",
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) INSERT INTO words (id, "
     "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, NULL, i % 3 + 1, '' FROM n"},
    {"MegabyteWords",
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5) INSERT INTO words (id, "
     "word_id, "
     "word, difficulty, hash) SELECT 10000 + i, 10000 + i, replace(hex(zeroblob(524288)), '0', 'a'), i % 3 + "
     "1, "
     "'' FROM n"},
    {"ElevenLetterWords",
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) INSERT INTO words (id, "
     "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, 'abcdefghijk', i % 3 + 1, '' FROM n"},
    {"NotUtf8",
     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) INSERT INTO words (id, "
     "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, CAST(x'ff6361' AS TEXT), i % 3 + 1, '' "
     "FROM n"},
};

class UnshowableRowsTest : public WordListModelTest,
                           public ::testing::WithParamInterface<UnshowableRowsCase> {};

TEST_P(UnshowableRowsTest, AreNeverOfferedAndTheOfferStillHasAWordOfEachDifficulty) {
    // One good word per difficulty is all the offer has besides them.
    alter(
        "DELETE FROM words WHERE id NOT IN (SELECT min(id) FROM words WHERE id NOT IN (1, 2, 1000) GROUP BY "
        "difficulty)");
    // The rows go in after the deletion, which would otherwise remove them again, as it keeps just
    // the lowest id of each difficulty.
    alter(GetParam().sql);
    // The file as a whole is accepted, so the bad rows have to be sorted out word by word when the
    // offer is made.
    ASSERT_TRUE(WordListDB::IsUsableFile(listPath("en_us")));
    ASSERT_TRUE(model.init("en_us"));
    for (uint64_t seed = 0; seed < 100; ++seed) {
        const auto words = model.getWordsForUser(seed, 2, false);
        // In the cases of 300 rows, each difficulty has 100 bad words beside one good one. A full
        // offer for each seed shows that the model goes on looking after a bad pick.
        ASSERT_EQ(words.size(), 3u) << "seed " << seed;
        for (const WordListItem& word : words) {
            ASSERT_LT(word.id, 10000) << "seed " << seed;
            ASSERT_FALSE(word.word.empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, UnshowableRowsTest, ::testing::ValuesIn(kUnshowableRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordListModelTest, TenLettersAreOfferedElevenAreNot) {
    alter(
        "DELETE FROM words WHERE difficulty = 3;"
        "INSERT INTO words (id, word_id, word, difficulty, hash) VALUES (10000, 10000, 'abcdefghijk', 3, "
        "''),"
        " (10001, 10001, 'abcdefghij', 3, ''), (10002, 10002, 'äbcdefghij', 3, '')");
    ASSERT_TRUE(model.init("en_us"));
    // All stored words of difficulty 3 were replaced by these three rows, so 50 seeds should turn
    // up each one that may be offered. The word starting with ä has ten letters but eleven bytes,
    // and a limit on bytes would lose it.
    std::set<int32_t> hard;
    for (uint64_t seed = 0; seed < 50; ++seed) {
        for (const WordListItem& word : model.getWordsForUser(seed, 2, false))
            if (word.difficulty == 2) hard.insert(word.id);
    }
    EXPECT_EQ(hard, (std::set<int32_t>{10001, 10002})) << "letters are counted, not bytes";
}

TEST_F(WordListModelTest, SpecialAndEventWordsTheRackCannotTakeAreNotShown) {
    alter(
        "UPDATE special_words SET word = 'abcdefghijk' WHERE word = 'alpaca';"
        "UPDATE special_words SET word = '' WHERE word = 'badger';"
        "UPDATE event_words SET word = 'abcdefghijk' WHERE id = 5");
    bool ok = false;
    // A call returns seven of the ten words, so one round could miss the changed ones by chance.
    // No init is needed after the change, because the rows are read at each call.
    for (int round = 0; round < 20; ++round) {
        for (const WordListItem& word : model.getWordsInCategory(3, ok)) {
            ASSERT_NE(word.word, "abcdefghijk");
            ASSERT_FALSE(word.word.empty());
        }
    }
    std::vector<int32_t> chosen;
    const auto events = model.getEventWordsForUser({}, {5, 2, 6}, chosen, false);
    // Word 5 is now too long and is left out, but its id stays in chosen. The two lists can thus
    // differ in length and must not be matched by position.
    EXPECT_EQ(idsOf(events), (std::vector<int32_t>{2, 6}));
    EXPECT_EQ(chosen, (std::vector<int32_t>{5, 2, 6})) << "the same ids come back next time";
}

// A list of 200,000 rows of which only three can be offered: those three, for any seed.
TEST_F(WordListModelTest, AHugeListWithThreeOfferableWordsOffersThoseThree) {
    // The query adds 199,997 empty words to the three good ones. A blind draw would hit the good
    // word of a difficulty about once in 66,667 tries, so a few random attempts could not find all
    // three.
    alter(
        "DELETE FROM words;"
        "INSERT INTO words (id, word_id, word, difficulty, hash) VALUES (5, 5, 'cat', 1, ''),"
        " (6, 6, 'rocket', 2, ''), (7, 7, 'volcano', 3, '');"
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199996) INSERT INTO words "
        "(id, "
        "word_id, word, difficulty, hash) SELECT 10000 + i, 10000 + i, '', i % 3 + 1, '' FROM n");
    ASSERT_TRUE(WordListDB::IsUsableFile(listPath("en_us")));
    ASSERT_TRUE(model.init("en_us"));
    for (uint64_t seed : {1u, 77u, 424242u}) {
        std::set<int32_t> ids;
        for (const WordListItem& word : model.getWordsForUser(seed, 2, false)) ids.insert(word.id);
        EXPECT_EQ(ids, (std::set<int32_t>{5, 6, 7})) << "seed " << seed;
    }
}

TEST(WordListLettersTest, AlphabetsAndLettersSplitByCodePoint) {
    EXPECT_EQ(WordListModel::getUTF8Alphabet("en_us"), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(WordListModel::getUTF8Alphabet("de_de"), "ABCDEFGHIJKLMNOPQRSTUVWXYZßäöü");
    std::vector<std::string> letters;
    WordListModel::loadAlphabetForLocale(letters, "sv_se");
    ASSERT_EQ(letters.size(), 31u);
    EXPECT_EQ(letters.back(), "ö");
    // The vector still holds the 31 Swedish letters; exactly three afterwards shows that the
    // helper replaces its contents.
    WordListModel::getDiscreteLettersFromUTF8String(letters, "åæø");
    EXPECT_EQ(letters, (std::vector<std::string>{"å", "æ", "ø"}));
    // Four letters, though each takes two bytes in UTF-8.
    EXPECT_EQ(WordListModel::getUTF8StringLength("ßäöü"), 4);
    EXPECT_EQ(WordListModel::getUTF8StringLength(""), 0);
    // 0xE5 is the code point of å, not its encoding; the resulting string has two bytes.
    EXPECT_EQ(WordListModel::getStringFromUTF8Code(0xE5), "å");
}

TEST(WordListLettersTest, CountsAreReadFromObjectsOnly) {
    std::map<int, int> counts = {{9, 9}};
    WordListModel::processJsonData(R"([{"id": 4, "count": 2}, 7, {"id": 5}])", counts);
    // The plain 7 is skipped, an object without a count gives 0, and the entry for 9 survives
    // because results are merged into the map.
    EXPECT_EQ(counts, (std::map<int, int>{{4, 2}, {5, 0}, {9, 9}}));
    WordListModel::processJsonData("not json", counts);
    // Text that cannot be parsed leaves the earlier entries in place.
    EXPECT_EQ(counts.size(), 3u);
}

}  // namespace
}  // namespace gametest
