// A guess played on a live rack is recorded into a guess track; a fresh rack built for the replay
// from the parsed track must show the same arrangement after every command, and post the same
// guesses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RackFixture.h"
#include "game/model/gameboard/processing/GuessingParser.h"

using namespace racktest;
using cocos2d::Vec2;

namespace {

enum class Op {
    TapLetter,   // tap the first pool tile showing the letter
    TapAt,       // tap position `to`
    Drag,        // drag the first pool tile showing the letter (or position `from`) onto position `to`
    ShortDrag,   // lift the tile after moving it less than the drag threshold
    CancelDrag,  // drag onto position `to`, then the system cancels the touch there
    Shuffle,     // the control bar's shuffle with the seed
    Recall,      // the control bar's recall
    Bomb,        // the controller spends a bomb on the rack
};

struct Step {
    Step(Op op, std::string letter = "", int to = -1, unsigned int seed = 0, int from = -1)
        : op(op), letter(std::move(letter)), to(to), seed(seed), from(from) {}

    Op op;
    std::string letter;
    int to;
    unsigned int seed;
    int from;
};

struct RoundTripCase {
    const char* name;
    const char* word;
    std::vector<Step> steps;
    // The guesses the live rack must have posted.
    std::vector<std::string> guesses;
    // The codes of the commands the guess sent, the control bar's included.
    std::vector<int> codes;
};

class TileRackRoundTripTest : public RackFixture, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    void perform(TileRackV2* rack, const Step& step) {
        const int from = step.from >= 0 ? step.from : poolPositionOf(rack, step.letter);
        switch (step.op) {
            case Op::TapLetter:
                tapPoolLetter(rack, step.letter);
                break;
            case Op::TapAt:
                tapPosition(rack, step.to);
                break;
            case Op::Drag:
                ASSERT_GE(from, 0);
                dragPosition(rack, from, step.to);
                break;
            case Op::ShortDrag: {
                ASSERT_GE(from, 0);
                const Vec2 start = screenOf(rack, from);
                const Vec2 end = start + Vec2(0.2f * rack->getTiles()[from]->getContentSize().width, 0);
                drag(start, end);
                break;
            }
            case Op::CancelDrag:
                ASSERT_GE(from, 0);
                down(screenOf(rack, from));
                move(screenOf(rack, step.to));
                cancel(screenOf(rack, step.to));
                break;
            case Op::Shuffle: {
                rack->shuffleTiles(step.seed);
                GuessingCommand shuffle(GuessingCommand::SHUFFLE);
                shuffle.shuffleSeed = static_cast<int>(step.seed);
                commands->onCommand(&shuffle);
                break;
            }
            case Op::Recall: {
                rack->recallTiles();
                GuessingCommand recall(GuessingCommand::RECALL);
                commands->onCommand(&recall);
                break;
            }
            case Op::Bomb:
                rack->revealPurchasedLetter();
                break;
        }
    }

    // The replay board's table.
    static void replay(TileRackV2* rack, GuessingCommand& command) {
        switch (command.code) {
            case GuessingCommand::SET_TILES:
                rack->setTilesForPlayback(command.tiles);
                break;
            case GuessingCommand::MOVE:
                rack->moveRemoteTiles(command.firstTileId, command.secondTileId);
                break;
            case GuessingCommand::BOMB:
                rack->applyBombMask(static_cast<unsigned int>(command.bombMask));
                break;
            case GuessingCommand::SHUFFLE:
                rack->shuffleTiles(static_cast<unsigned int>(command.shuffleSeed));
                break;
            case GuessingCommand::RECALL:
                rack->recallTiles();
                break;
            case GuessingCommand::BOMBED_TILE_LOCK:
            case GuessingCommand::BOMBED_SWAP_LOCK:
                rack->lockLetter(command.firstTileId);
                rack->moveRemoteTiles(command.firstTileId, command.secondTileId);
                break;
            default:
                break;
        }
    }
};

TEST_P(TileRackRoundTripTest, TheReplayShowsTheLiveArrangementAfterEveryCommand) {
    const RoundTripCase& c = GetParam();

    // The guess: the controller starts the track with the pool text, the rack records every move.
    GuessingRecorder recorder;
    recorder.startRecording(1.0f);
    TileRackV2* live = guessingRack(c.word);
    GuessingCommand setTiles(GuessingCommand::SET_TILES);
    setTiles.tiles = model()->_poolText;
    recorder.recordCommand(&setTiles);
    commands->recorder = &recorder;
    std::vector<std::vector<std::string>> seen{arrangement(live)};
    std::vector<size_t> recordedBy{0};
    for (const Step& step : c.steps) {
        recorder.update(0.25f);
        perform(live, step);
        seen.push_back(arrangement(live));
        size_t recorded = 0;
        for (const GuessingCommand& command : commands->commands)
            recorded += command.code != GuessingCommand::CORRECT_GUESS ? 1 : 0;
        recordedBy.push_back(recorded);
    }
    const std::vector<std::string> liveGuesses = notifications->guesses;
    EXPECT_EQ(liveGuesses, c.guesses);
    EXPECT_EQ(commands->codes(), c.codes);
    live->removeFromParent();

    // The replay: the parsed track drives a fresh rack.
    GuessingParser parser;
    parser.setData(recorder.getGuessForSubmit());
    ASSERT_TRUE(parser.isValid());
    GuessingParser::Commands parsed;
    parser.step(1000.0f, parsed, true);
    std::vector<GuessingCommand*> track;
    for (const auto& command : parsed)
        if (command->code != GuessingCommand::VERSION) track.push_back(command.get());
    ASSERT_FALSE(track.empty());
    ASSERT_EQ(track.size(), recordedBy.back() + 1) << "the set-tiles command and one per recorded action";

    notifications->guesses.clear();
    TileRackV2* replayed = makeRack();
    std::string answer = c.word;
    replayed->initForPlayback(answer);
    replayed->setIsInteractive(false);
    replay(replayed, *track[0]);
    EXPECT_EQ(arrangement(replayed), seen[0]) << "the pool as the guess started";
    size_t applied = 1;
    for (size_t step = 1; step < seen.size(); ++step) {
        for (; applied <= recordedBy[step]; ++applied) replay(replayed, *track[applied]);
        EXPECT_EQ(arrangement(replayed), seen[step]) << "after step " << step << " of " << c.name;
    }
    EXPECT_EQ(notifications->guesses, liveGuesses);
}

const RoundTripCase kRoundTrips[] = {
    {"Taps",
     "cat",
     {{Op::TapLetter, "C"},
      {Op::TapLetter, "A"},
      {Op::TapAt, "", 0},
      {Op::TapLetter, "T"},
      {Op::TapLetter, "C"},
      {Op::TapAt, "", 3}},
     {"TAC"},
     {1, 1, 1, 1, 1}},
    {"Drags",
     "cat",
     {{Op::Drag, "C", 1},
      {Op::Drag, "A", 1},
      {Op::Drag, "", 7, 0, 1},
      {Op::ShortDrag, "T"},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Drag, "", 0, 0, 5}},
     {},
     {1, 2, 1, 1, 3, 11}},
    {"Cancel", "cat", {{Op::CancelDrag, "C", 2}, {Op::CancelDrag, "", 4, 0, 2}}, {}, {1, 2}},
    {"Shuffle",
     "cat",
     {{Op::TapLetter, "C"},
      {Op::TapLetter, "A"},
      {Op::Shuffle, "", -1, 0},
      {Op::Shuffle, "", -1, 1},
      {Op::Shuffle, "", -1, 0xFFFFFFFFu},
      {Op::TapLetter, "T"}},
     {"CAT"},
     {1, 1, 4, 4, 4, 1}},
    {"Recall",
     "cat",
     {{Op::TapLetter, "C"},
      {Op::TapLetter, "T"},
      {Op::Recall},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Recall},
      {Op::TapLetter, "A"},
      {Op::Recall}},
     {},
     {1, 1, 5, 3, 10, 5, 1, 5}},
    {"Bombs",
     "cat",
     {{Op::Bomb}, {Op::TapLetter, "A"}, {Op::Bomb}, {Op::Bomb}, {Op::Bomb}},
     {"CAT"},
     {3, 1, 11, 10, 10}},
    {"Toot",
     "toot",
     {{Op::TapLetter, "O"},
      {Op::TapLetter, "T"},
      {Op::Bomb},
      {Op::Shuffle, "", -1, 7},
      {Op::Bomb},
      {Op::TapLetter, "O"},
      {Op::TapLetter, "O"}},
     {"TTOO"},
     {1, 1, 3, 4, 11, 1, 1}},
    {"EightLetters",
     "elephant",
     {{Op::TapLetter, "E"},
      {Op::TapLetter, "L"},
      {Op::Shuffle, "", -1, 42},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Recall},
      {Op::Bomb}},
     {},
     {1, 1, 4, 3, 10, 5, 10}},
    // The ninth slot and the first pool tile are different places.
    {"NineLetters",
     "crocodile",
     {{Op::TapAt, "", 9},
      {Op::TapAt, "", 10},
      {Op::Drag, "", 8, 0, 11},
      {Op::TapAt, "", 8},
      {Op::Drag, "", 8, 0, 12},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Shuffle, "", -1, 5},
      {Op::Bomb},
      {Op::Recall},
      {Op::Bomb}},
     {},
     {1, 1, 1, 1, 1, 3, 10, 4, 10, 5, 10}},
    // Every pool letter is an answer letter: the first bomb removes none.
    {"TwelveLetters",
     "refrigerator",
     {{Op::TapAt, "", 12},
      {Op::TapAt, "", 14},
      {Op::Drag, "", 11, 0, 15},
      {Op::TapAt, "", 11},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Bomb},
      {Op::Recall},
      {Op::Bomb}},
     {},
     {1, 1, 1, 1, 11, 10, 5, 10}},
    {"AccentedLetter",
     "caf\xc3\xa9",
     {{Op::TapLetter, "\xc3\xa9"},
      {Op::TapLetter, "C"},
      {Op::Shuffle, "", -1, 3},
      {Op::Bomb},
      {Op::Bomb},
      {Op::TapLetter, "A"},
      {Op::TapLetter, "F"}},
     {"C\xc3\xa9"
      "AF"},
     {1, 1, 4, 3, 11, 1, 1}},
};

INSTANTIATE_TEST_SUITE_P(Guesses, TileRackRoundTripTest, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

}  // namespace
