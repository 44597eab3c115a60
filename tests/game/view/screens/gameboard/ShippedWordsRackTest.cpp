// Every word of the game's own word list on a real rack on the window that shows the narrowest part of
// the design: its answer slots stand inside the window, and the word can be spelt from the pool with
// taps, as a guesser would.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "RackFixture.h"
#include "WordListBuilder.h"
#include "game/model/WordListModel.h"
#include "support/TempFolder.h"

using namespace racktest;

namespace {

// Every word the list offers, from the three tables that hold words to draw.
std::vector<std::string> shippedWords() {
    cctest::TempFolder folder;
    const std::string path = folder.path() + "/special_wordlist_en_us.db";
    std::string error;
    EXPECT_TRUE(wordlist::BuildWordList(path, "en_us", error)) << error;
    std::vector<std::string> words;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    for (const char* sql :
         {"SELECT word FROM words", "SELECT word FROM special_words", "SELECT word FROM event_words"}) {
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK);
        while (sqlite3_step(statement) == SQLITE_ROW)
            words.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return words;
}

// Where a tile shows on the screen: its visible backgrounds, which stand centred on its position.
cocos2d::Rect onScreen(const LetterTile* tile) {
    float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
    for (const cocos2d::Node* child : tile->getChildren()) {
        const auto* sprite = dynamic_cast<const cocos2d::Sprite*>(child);
        if (sprite == nullptr || !sprite->isVisible()) continue;
        const cocos2d::Rect box = sprite->getBoundingBox();
        const cocos2d::Vec2 low = tile->convertToWorldSpace(box.origin);
        const cocos2d::Vec2 high = tile->convertToWorldSpace(cocos2d::Vec2(box.getMaxX(), box.getMaxY()));
        left = std::min(left, low.x);
        bottom = std::min(bottom, low.y);
        right = std::max(right, high.x);
        top = std::max(top, high.y);
    }
    return right < left ? cocos2d::Rect() : cocos2d::Rect(left, bottom, right - left, top - bottom);
}

std::string upper(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

class ShippedWordsRackTest : public RackFixture {
protected:
    // The window that shows the narrowest part of the design: what fits there fits every window.
    viewtest::Window launchWindow() const override { return {2048, 1536}; }

    // Every answer place, empty frame or placed letter, shows whole inside the window.
    void expectSlotsOnScreen(const TileRackV2* rack) const {
        const cocos2d::Rect visible = visibleRect();
        for (int i = 0; i < rack->getLetterCount(); ++i) {
            const cocos2d::Rect box = onScreen(rack->getTiles()[i]);
            EXPECT_GT(box.size.width, 0) << "slot " << i;
            EXPECT_GE(box.getMinX(), visible.getMinX()) << "slot " << i;
            EXPECT_LE(box.getMaxX(), visible.getMaxX()) << "slot " << i;
            EXPECT_GE(box.getMinY(), visible.getMinY()) << "slot " << i;
            EXPECT_LE(box.getMaxY(), visible.getMaxY()) << "slot " << i;
        }
    }
};

TEST_F(ShippedWordsRackTest, EveryWordFitsTheWindowAndCanBeSpeltFromThePool) {
    const std::vector<std::string> words = shippedWords();
    ASSERT_GT(words.size(), 250u);
    size_t longest = 0;
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        notifications->guesses.clear();
        TileRackV2* rack = guessingRack(word);
        const int letters = WordListModel::getUTF8StringLength(word);
        longest = std::max(longest, static_cast<size_t>(letters));
        ASSERT_EQ(rack->getLetterCount(), letters);
        expectSlotsOnScreen(rack);
        const std::string answer = upper(word);
        std::vector<std::string> answerLetters;
        WordListModel::getDiscreteLettersFromUTF8String(answerLetters, answer);
        for (const std::string& letter : answerLetters) tapPoolLetter(rack, letter);
        EXPECT_EQ(slots(rack), answer);
        expectSlotsOnScreen(rack);
        ASSERT_FALSE(notifications->guesses.empty());
        EXPECT_EQ(notifications->guesses.back(), answer);
        rack->removeFromParent();
    }
    // The list uses what the rack can show: its longest words reach the bound.
    EXPECT_EQ(longest, static_cast<size_t>(WordListDB::kMaxWordLetters));
}

// The bound itself: the longest word the offer takes still shows whole once spelt. (The landscape
// windows have room for a letter or more past it; the bound stays where the recorded tile ids keep it.)
TEST_F(ShippedWordsRackTest, TheLongestOfferableWordShowsWholeOnceSpelt) {
    const std::string longest(WordListDB::kMaxWordLetters, 'W');
    EXPECT_TRUE(WordListDB::IsOfferableWord(longest));
    EXPECT_FALSE(WordListDB::IsOfferableWord(longest + "W"));
    TileRackV2* rack = guessingRack(longest);
    for (size_t i = 0; i < longest.size(); ++i) tapPoolLetter(rack, "W");
    EXPECT_EQ(slots(rack), longest);
    expectSlotsOnScreen(rack);
}

}  // namespace
