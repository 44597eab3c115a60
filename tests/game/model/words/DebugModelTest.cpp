/*
 * Checks the debug generators by feeding their output to the game's own parsers. Guess tracks are
 * replayed frame by frame into timed moves, and the drawing track is replayed tick by tick into
 * pen strokes. The guess tests need an English word list registered in the shared Model, which the
 * fixture puts there before each test and clears afterwards. The drawing test uses no fixture and
 * no word list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "WordListFixture.h"
#include "game/model/DebugModel.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingParser.h"

namespace gametest {
namespace {

class DebugModelTest : public WordListTest {
protected:
    // The base class must run first, because it builds the list file that init opens. Clearing the
    // map drops instances left by earlier tests before the new list is added, and the fixed seed
    // makes draws from std::rand repeat.
    void SetUp() override {
        WordListTest::SetUp();
        Model::sharedModel()->clearInstanceMap();
        auto* words = new WordListModel();
        ASSERT_TRUE(words->init("en_us"));
        Model::sharedModel()->add(Model::WORD_LIST, words);
        std::srand(11);
    }
    // The shared instances go before the base class destroys the file utilities, the reverse of
    // the order in SetUp.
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
        // The limit of 12000 frames is 200 seconds at 60 frames a second, so a track that never
        // finishes fails the test instead of hanging it.
        for (int frame = 0; frame < 200 * 60 && parser.isPlaying(); ++frame) {
            GuessingParser::Commands commands;
            parser.step(1.0f / 60.0f, commands, false);
            time += 1.0f / 60.0f;
            for (const auto& c : commands) {
                // The command is copied because the list that holds it lasts for one frame only.
                // Its time is the end of that frame.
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
        // Each letter found is taken out, so a letter needed twice would need two tiles. Of 13
        // tiles 8 remain after HOUSE, and these random ones must not include Z.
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
    // Word 3 of the built list is "cat", so three moves are expected, with first tile ids 0, 1 and
    // 2 and second ids beyond those.
    const auto found = moves(model.generateGuessTrack(catId, true));
    ASSERT_EQ(found.size(), 3u);
    for (size_t j = 0; j < found.size(); ++j) {
        EXPECT_EQ(found[j].second.firstTileId, static_cast<int>(j));
        EXPECT_GE(found[j].second.secondTileId, 3);
    }
    // Equal steps of ten recorded seconds, whatever the replay's frame-to-tick rounding.
    const float step = found[0].first;
    // The first move comes one full step after the start, so its time can serve as the measure for
    // the later gaps. The tolerance of 0.05 s is three frames.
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
    // Moves 1 and 2 place the two p's of "apple"; a tile already used must not be picked again.
    EXPECT_NE(found[1].second.secondTileId, found[2].second.secondTileId);
    EXPECT_TRUE(moves(model.generateGuessTrack(0, false)).empty());
    EXPECT_TRUE(moves(model.generateGuessTrack(-4, false)).empty());
}

// The generated drawing: two spirals of one pen down, 64 moves and one pen up, a move every 266 ms.
TEST(DebugModelDrawTrack, TwoSpiralsOfSixtyFourMovesAQuarterSecondApart) {
    DebugModel model;
    const std::vector<char> track = model.generateDrawTrack();
    ASSERT_GE(track.size(), 2u);
    // Plain char may be signed, in which case 0xB3 would read as -77 and never match without the
    // cast.
    EXPECT_EQ(static_cast<uint8_t>(track[0]), 0xB3);
    EXPECT_EQ(track[1], 2);
    DrawingParser parser;
    parser.setData(track);
    ASSERT_TRUE(parser.getIsValid());
    // One tick a step: a command shows in the step after its recorded time.
    std::vector<std::pair<int, uint32_t>> timeline;
    for (int tick = 0; tick < 10000 && parser.getIsPlaying(); ++tick) {
        DrawingParser::Commands commands;
        parser.step(0.016f, commands, false);
        for (const auto& c : commands) timeline.emplace_back(tick, c->type);
    }
    std::vector<std::vector<int>> spirals;
    // Each pen down opens a new list, moves add their tick, and a pen up adds -1, which no tick
    // can equal. A last entry of -1 therefore proves that the stroke ended with the pen up.
    for (const auto& [tick, type] : timeline) {
        if (type == 4) spirals.emplace_back();
        if (type == DrawingCommand::PEN_MOVE && !spirals.empty()) spirals.back().push_back(tick);
        if (type == 5 && !spirals.empty()) spirals.back().push_back(-1);
    }
    ASSERT_EQ(spirals.size(), 2u);
    for (const auto& moves : spirals) {
        ASSERT_EQ(moves.size(), 65u) << "64 moves and the pen up";
        EXPECT_EQ(moves.back(), -1);
        // The recorder's clock takes 0.26666668 s as 266 whole milliseconds, 16.625 ticks: the
        // gaps are 16 or 17 ticks.
        for (size_t i = 1; i + 1 < moves.size(); ++i) {
            const int gap = moves[i] - moves[i - 1];
            EXPECT_TRUE(gap == 16 || gap == 17) << "gap " << gap << " before move " << i;
        }
        // From the first to the last move there are 63 gaps of 16.625 ticks, 1047.375 in all.
        // Staying within one tick shows that the rounding of single gaps does not add up.
        EXPECT_NEAR(moves[63] - moves[0], 63 * 266 / 16.0, 1.0);
    }
}

}  // namespace
}  // namespace gametest
