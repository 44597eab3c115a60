#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "WordListFixture.h"
#include "game/model/DebugModel.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingParser.h"

namespace gametest {
namespace {

class DebugModelTest : public WordListTest {
protected:
    void SetUp() override {
        WordListTest::SetUp();
        Model::sharedModel()->clearInstanceMap();
        auto* words = new WordListModel();
        ASSERT_TRUE(words->init("en_us"));
        Model::sharedModel()->add(Model::WORD_LIST, words);
        std::srand(11);
    }
    void TearDown() override {
        Model::sharedModel()->clearInstanceMap();
        WordListTest::TearDown();
    }

    // The moves of a track with the seconds since the start at which each was applied.
    static std::vector<std::pair<float, GuessingCommand>> moves(const std::vector<char>& track) {
        GuessingParser parser;
        parser.setData(track);
        std::vector<std::pair<float, GuessingCommand>> out;
        float time = 0.0f;
        for (int frame = 0; frame < 200 * 60 && parser.isPlaying(); ++frame) {
            GuessingParser::Commands commands;
            parser.step(1.0f / 60.0f, commands, false);
            time += 1.0f / 60.0f;
            for (const auto& c : commands) {
                if (c->code == GuessingCommand::MOVE) out.emplace_back(time, *c);
            }
        }
        return out;
    }

    DebugModel model;
};

TEST_F(DebugModelTest, ATileSetHoldsTheWordAndSortedRandomLettersWithoutZ) {
    for (int i = 0; i < 50; ++i) {
        std::string word = "HOUSE";
        const std::string tiles = model.getRandomLetters(word);
        ASSERT_EQ(tiles.size(), 13u);
        EXPECT_TRUE(std::is_sorted(tiles.begin(), tiles.end()));
        std::string rest = tiles;
        for (char c : word) {
            const auto at = rest.find(c);
            ASSERT_NE(at, std::string::npos) << tiles;
            rest.erase(at, 1);
        }
        EXPECT_EQ(rest.find('Z'), std::string::npos) << tiles;
    }
}

TEST_F(DebugModelTest, TheGuessTrackMovesOneTilePerLetterTenSecondsApart) {
    const int catId = 3;
    const auto found = moves(model.generateGuessTrack(catId, true));
    ASSERT_EQ(found.size(), 3u);
    for (size_t j = 0; j < found.size(); ++j) {
        EXPECT_EQ(found[j].second.firstTileId, static_cast<int>(j));
        EXPECT_GE(found[j].second.secondTileId, 3);
    }
    // Equal steps of ten recorded seconds, whatever the replay's frame-to-tick rounding.
    const float step = found[0].first;
    EXPECT_GT(step, 9.9f);
    EXPECT_LT(step, 10.9f);
    EXPECT_NEAR(found[1].first - found[0].first, step, 0.05f);
    EXPECT_NEAR(found[2].first - found[1].first, step, 0.05f);
}

TEST_F(DebugModelTest, ARepeatedLetterUsesTwoTilesAndAMissingWordNoMove) {
    const WordListItem apple = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST)->getWordById(72, 0);
    ASSERT_EQ(apple.word, "apple");
    const auto found = moves(model.generateGuessTrack(72, false));
    ASSERT_EQ(found.size(), 5u);
    EXPECT_NE(found[1].second.secondTileId, found[2].second.secondTileId);
    EXPECT_TRUE(moves(model.generateGuessTrack(0, false)).empty());
    EXPECT_TRUE(moves(model.generateGuessTrack(-4, false)).empty());
}

}  // namespace
}  // namespace gametest
