#include "game/model/gameboard/processing/DrawingParser.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Helpers/TRQZlibUtil.h"
#include "HostileTracks.h"
#include "TrackBytes.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using trackbytes::blob;

namespace {

// Plays a loaded track to its end in 16 ms steps and returns every command in order.
std::vector<DrawingCommand> playAll(DrawingParser& parser, int maxSteps = 100000) {
    std::vector<DrawingCommand> all;
    DrawingParser::Commands out;
    for (int i = 0; i < maxSteps && parser.getIsPlaying(); ++i) {
        parser.step(0.016f, out, false);
        for (auto& command : out) all.push_back(*command);
        out.clear();
    }
    return all;
}

std::vector<uint32_t> typesOf(const std::vector<DrawingCommand>& commands) {
    std::vector<uint32_t> types;
    for (const auto& command : commands) types.push_back(command.type);
    return types;
}

// The recorder's track of an empty drawing: version 2 and a word block, both in the same tick.
const std::vector<char> kEmptyDrawing = blob({0xB3, 0x02, 0x03, 0x01, 0xFC, 'f', 'o', 'o',  0xFE, 0xFB, 'c',
                                              'a',  't',  0x00, 0x03, 'c',  'a', 't', 0x00, 0xD3, 0x01});

class DrawingParserTest : public ::testing::Test {
protected:
    void SetUp() override { DrawingToolSize::ComputeMinMaxPenSize(320); }
    DrawingParser parser;
    DrawingParser::Commands out;
};

}  // namespace

TEST_F(DrawingParserTest, EmptyBlobLeavesTheParserInvalid) {
    parser.setData(std::vector<char>());
    EXPECT_FALSE(parser.getIsValid());
    parser.step(1.0f, out, true);
    EXPECT_TRUE(out.empty());
}

TEST_F(DrawingParserTest, LoadingReadsTheWordBlockBeforePlayback) {
    parser.setData(kEmptyDrawing);
    EXPECT_TRUE(parser.getIsValid());
    EXPECT_TRUE(parser.getIsPlaying());
    EXPECT_EQ(parser.getWord(), "cat");
    EXPECT_EQ(parser.getCategory(), "foo");
    EXPECT_EQ(parser.getDifficultyClass(), 1);
    EXPECT_EQ(parser.getDifficulty(), 4);
}

TEST_F(DrawingParserTest, CommandsComeOnlyOnceTheClockPassesTheirTime) {
    parser.setData(kEmptyDrawing);
    parser.step(0, out, false);
    EXPECT_TRUE(out.empty());
    parser.step(0.016f, out, false);
    EXPECT_TRUE(out.empty());
    parser.step(0.016f, out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->type, 11u);
    EXPECT_EQ(out[0]->formatVersion, 2);
    out.clear();
    // The word is the last record: the end of the track follows in the same step.
    parser.step(0.016f, out, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0]->type, 0u);
    EXPECT_EQ(out[0]->word, "cat");
    EXPECT_EQ(out[1]->type, DrawingCommand::END_OF_TRACK);
    EXPECT_FALSE(parser.getIsPlaying());
    out.clear();
    parser.step(1.0f, out, true);
    EXPECT_TRUE(out.empty());
}

TEST_F(DrawingParserTest, DrawingTimeOfTheEmptyDrawingAndRewind) {
    parser.setData(kEmptyDrawing);
    parser.step(0.1f, out, false);
    EXPECT_DOUBLE_EQ(parser.getDrawingTimeInMS(), 32.0);
    out.clear();
    EXPECT_EQ(typesOf(playAll(parser)), (std::vector<uint32_t>{11, 0, DrawingCommand::END_OF_TRACK}));
}

struct WordBlockCase {
    const char* name;
    std::vector<char> track;
    std::string word;
    std::string category;
    int difficultyClass;
    int difficulty;
};

class DrawingParserWordBlock : public DrawingParserTest,
                               public ::testing::WithParamInterface<WordBlockCase> {};

// Each track ends with a pen-up record, which must come out right after the word: the word
// block was consumed exactly.
TEST_P(DrawingParserWordBlock, ReadsTheFormOfTheVersion) {
    parser.setData(GetParam().track);
    ASSERT_TRUE(parser.getIsValid());
    EXPECT_EQ(parser.getWord(), GetParam().word);
    EXPECT_EQ(parser.getCategory(), GetParam().category);
    EXPECT_EQ(parser.getDifficultyClass(), GetParam().difficultyClass);
    EXPECT_EQ(parser.getDifficulty(), GetParam().difficulty);
    auto types = typesOf(playAll(parser));
    ASSERT_GE(types.size(), 3u);
    EXPECT_EQ(types[types.size() - 2], 5u);
    EXPECT_EQ(types.back(), DrawingCommand::END_OF_TRACK);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DrawingParserWordBlock,
    ::testing::Values(
        WordBlockCase{"NoVersionRecord", blob({0x03, 'c', 'a', 't', 0x00, 0x53}), "cat", "", 0, 0},
        WordBlockCase{"Version1", blob({0xB3, 0x01, 0x03, 'o', 'w', 'l', 0x00, 0x53}), "owl", "", 0, 0},
        WordBlockCase{
            "Version2SubVersion0",
            blob({0xB3, 0x02, 0x03, 0x00, 0xFC, 'f', 'o', 'o', 0xFE, 0xFB, 'c', 'a', 't', 0x00, 0x53}), "cat",
            "foo", 1, 4},
        WordBlockCase{"Version2SubVersion1",
                      blob({0xB3, 0x02, 0x03, 0x01, 0xFF, 0xFC, 0xF6, 'e', 'l', 'k', 0x00, 0x03, 'e', 'l',
                            'k', 0x00, 0xD3, 0x02, 0x53}),
                      "elk", "", 3, 9}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingParserTest, MovesBeforePenDownOnlyMoveThePen) {
    // Moves +10,+20 and +3,-2 with the pen up, pen down, a move +1,+1, pen up, a move with the pen up.
    parser.setData(blob({0x73, 0x0A, 0x14, 0x63, 0x3E, 0x43, 0x63, 0x11, 0x53, 0x63, 0x11}));
    auto commands = playAll(parser);
    ASSERT_EQ(typesOf(commands),
              (std::vector<uint32_t>{4, DrawingCommand::PEN_MOVE, 5, DrawingCommand::END_OF_TRACK}));
    EXPECT_EQ(commands[0].x, 13);
    EXPECT_EQ(commands[0].y, 18);
    EXPECT_EQ(commands[1].x, 14);
    EXPECT_EQ(commands[1].y, 19);
}

TEST_F(DrawingParserTest, TrashEndsItsStepUnlessFastForward) {
    const std::vector<char> track = blob({0x43, 0xC3, 0x53, 0x53});
    parser.setData(track);
    parser.step(1.0f, out, false);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(out.back()->type, 12u);
    out.clear();
    parser.step(0, out, false);
    EXPECT_EQ(out.size(), 3u);

    parser.reset();
    out.clear();
    parser.step(0, out, true);
    EXPECT_EQ(out.size(), 5u);
}

TEST_F(DrawingParserTest, EveryCommandCode) {
    const std::vector<char> track = blob({
        0x13, 0x01, 0x40, 0xFF, 0xFF,  // drawing size 320 x -1
        0x23, 0x00, 0x00, 0x08, 0x00,  // pen size class 2048
        0x33, 0xF8, 0x1F,              // colour
        0x43, 0x63, 0xF1,              // pen down, move -1,+1
        0x73, 0x80, 0x7F,              // move -128,+127
        0x83, 0x80, 0x00, 0x7F, 0xFF,  // move -32768,+32767
        0x53, 0x93, 0xA3,              // pen up, eraser on, pen on
        0xB3, 0x07,                    // version 7
        0xC3,                          // trash
        0xD3, 0x09,                    // word difficulty: consumed, nothing produced
        0xE3, 0x0C,                    // tool 12
        0xF3, 0xFF, 0xFF,              // canvas colour
    });
    parser.setData(track);
    ASSERT_TRUE(parser.getIsValid());
    auto commands = playAll(parser);
    ASSERT_EQ(typesOf(commands), (std::vector<uint32_t>{1, 2, 3, 4, 2050, 2050, 2050, 5, 9, 10, 11, 12, 14,
                                                        15, DrawingCommand::END_OF_TRACK}));
    EXPECT_EQ(commands[0].canvasWidth, 320);
    EXPECT_EQ(commands[0].canvasHeight, -1);
    EXPECT_EQ(parser.getDrawingWidth(), 320);
    EXPECT_EQ(commands[1].penSize, 494);
    EXPECT_EQ(commands[2].color, 0xF81Fu);
    EXPECT_EQ(commands[4].x, -1);
    EXPECT_EQ(commands[4].y, 1);
    EXPECT_EQ(commands[5].x, -129);
    EXPECT_EQ(commands[5].y, 128);
    // The pen is at (-32897, 32895), held four canvases off: the size is unusable, so the board draws
    // the points unscaled, on a canvas taken as 1024 points wide and high.
    EXPECT_EQ(commands[6].x, -4 * 1024);
    EXPECT_EQ(commands[6].y, 5 * 1024);
    EXPECT_EQ(commands[10].formatVersion, 7);
    EXPECT_EQ(commands[12].toolId, 12);
    EXPECT_EQ(commands[13].color, 0xFFFFu);
}

// On a canvas of 10000 x 10000, a pen down at (0, 0) and count one-pixel moves in the direction
// (dx, dy), all in one tick.
std::vector<char> penPath(size_t count, int dx, int dy) {
    std::vector<char> track = blob({0x13, 0x27, 0x10, 0x27, 0x10, 0x43});
    const char packed = static_cast<char>(((dx & 0xF) << 4) | (dy & 0xF));
    for (size_t i = 0; i < count; ++i) {
        track.push_back(0x63);
        track.push_back(packed);
    }
    return track;
}

void expectPenPath(const DrawingParser::Commands& commands, size_t count, int dx, int dy) {
    ASSERT_EQ(commands.size(), count + 3);
    EXPECT_EQ(commands[1]->type, 4u);
    EXPECT_EQ(commands.back()->type, DrawingCommand::END_OF_TRACK);
    for (size_t i = 1; i <= count; ++i) {
        ASSERT_EQ(commands[i + 1]->type, DrawingCommand::PEN_MOVE) << i;
        ASSERT_EQ(commands[i + 1]->x, static_cast<float>(static_cast<int>(i) * dx)) << i;
        ASSERT_EQ(commands[i + 1]->y, static_cast<float>(static_cast<int>(i) * dy)) << i;
    }
}

// The commands a board holds stay as they were while the parser plays other tracks, and after it
// is gone.
TEST_F(DrawingParserTest, CommandsOutliveLaterPlaybacksAndTheParser) {
    constexpr size_t kMoves = 20000;
    auto owner = std::make_unique<DrawingParser>();
    owner->setData(penPath(kMoves, 1, 2));
    DrawingParser::Commands first;
    owner->step(0, first, true);
    owner->setData(penPath(kMoves, -1, 1));
    DrawingParser::Commands second;
    owner->step(0, second, true);
    owner->reset();
    std::vector<DrawingCommand> inFrames = playAll(*owner);
    owner.reset();

    expectPenPath(first, kMoves, 1, 2);
    expectPenPath(second, kMoves, -1, 1);
    ASSERT_EQ(inFrames.size(), kMoves + 3);
    EXPECT_EQ(inFrames.back().type, DrawingCommand::END_OF_TRACK);
    EXPECT_EQ(inFrames[kMoves + 1].x, -static_cast<float>(kMoves));
}

TEST_F(DrawingParserTest, UnknownSizeClassesReplayWithTheSmallestPen) {
    parser.setData(blob({0x23, 0x00, 0x00, 0x02, 0x00, 0x23, 0x00, 0x00, 0x0F, 0xA0}));
    auto commands = playAll(parser);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].penSize, 47);
    EXPECT_EQ(commands[1].penSize, 47);
}

TEST_F(DrawingParserTest, TimeCodesAddTheirDelta) {
    // u8 5, u16 0x0102, u24 0x010203 most significant first, then one tick.
    parser.setData(blob({0x50, 0x05, 0x51, 0x01, 0x02, 0x52, 0x01, 0x02, 0x03, 0x53}));
    EXPECT_DOUBLE_EQ(parser.getDrawingTimeInMS(), (5.0 + 0x0102 + 0x010203 + 1) * 16);
}

// The board is told, as for a track cut short: playback ends with one drawing-error command.
TEST_F(DrawingParserTest, InvalidTimeCodeMakesTheTrackInvalidAtLoad) {
    parser.setData(blob({0xB3, 0x02, 0x54}));
    EXPECT_FALSE(parser.getIsValid());
    EXPECT_TRUE(parser.getIsPlaying());
    parser.step(10.0f, out, true);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->type, DrawingCommand::DRAWING_ERROR);
    EXPECT_FALSE(parser.getIsPlaying());
    out.clear();
    parser.step(10.0f, out, true);
    EXPECT_TRUE(out.empty());
    EXPECT_DOUBLE_EQ(parser.getDrawingTimeInMS(), 0.0);
}

TEST_F(DrawingParserTest, ALaterTrackDoesNotInheritTheFormatVersion) {
    parser.setData(kEmptyDrawing);
    parser.setData(blob({0x03, 'o', 'w', 'l', 0x00}));
    EXPECT_TRUE(parser.getIsValid());
    EXPECT_EQ(parser.getWord(), "owl");
    EXPECT_EQ(parser.getCategory(), "");
}

struct TruncatedCase {
    const char* name;
    std::vector<char> track;
};

class DrawingParserTruncated : public DrawingParserTest,
                               public ::testing::WithParamInterface<TruncatedCase> {};

// A track that ends inside a record is invalid; its playback ends with one drawing-error command.
TEST_P(DrawingParserTruncated, EndsWithTheErrorCommand) {
    parser.setData(GetParam().track);
    EXPECT_FALSE(parser.getIsValid());
    parser.step(0.016f, out, false);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->type, DrawingCommand::DRAWING_ERROR);
    EXPECT_FALSE(parser.getIsPlaying());
    out.clear();
    parser.step(1.0f, out, true);
    EXPECT_TRUE(out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Records, DrawingParserTruncated,
    ::testing::Values(TruncatedCase{"TimeExtension", blob({0x43, 0x51, 0x01})},
                      TruncatedCase{"Version", blob({0xB3})},
                      TruncatedCase{"Size", blob({0x13, 0x01, 0x40, 0x01})},
                      TruncatedCase{"PenSize", blob({0x23, 0x00, 0x00, 0x04})},
                      TruncatedCase{"Move16", blob({0x43, 0x83, 0x00, 0x01, 0x00})},
                      TruncatedCase{"Move8", blob({0x73, 0x01})}, TruncatedCase{"Move4", blob({0x63})},
                      TruncatedCase{"WordV1NoTerminator", blob({0x03, 'c', 'a', 't'})},
                      TruncatedCase{"CategoryPastTheEnd", blob({0xB3, 0x02, 0x03, 0x00, 0x00, 'a', 'b'})},
                      TruncatedCase{"WordTrailer", blob({0xB3, 0x02, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 'a', 0x00,
                                                         0x03, 'a', 0x00, 0xD3})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingParserTest, GzipTrackIsInflatedAndAnOversizedOneIsNot) {
    parser.setData(trackbytes::gzip(kEmptyDrawing));
    EXPECT_TRUE(parser.getIsValid());
    EXPECT_EQ(parser.getWord(), "cat");

    // Far more zeros than any track may inflate to: read as plain bytes, the gzip magic has an
    // invalid time code.
    std::vector<char> bomb = trackbytes::gzip(std::vector<char>(TRQZlibUtil::kMaxInflatedBytes + 1, 0));
    parser.setData(bomb);
    EXPECT_FALSE(parser.getIsValid());
}

// --- Tracks from a hostile peer ---

struct LengthCase {
    const char* name;
    std::vector<char> blob;
    bool taken;
};

class DrawingParserLength : public DrawingParserTest, public ::testing::WithParamInterface<LengthCase> {};

// Far beyond what the ink allowance lets a player draw, plain or packed, a track is refused whole.
// A refused track's playback is one drawing-error command, so that the board reports it.
TEST_P(DrawingParserLength, FarBeyondTheInkAllowanceATrackIsRefused) {
    parser.setData(GetParam().blob);
    EXPECT_EQ(parser.getIsValid(), GetParam().taken);
    parser.step(1.0f, out, true);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back()->type == DrawingCommand::DRAWING_ERROR, !GetParam().taken);
    if (!GetParam().taken) {
        EXPECT_EQ(out.size(), 1u);
        EXPECT_FALSE(parser.getIsPlaying());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, DrawingParserLength,
    ::testing::Values(
        LengthCase{"AtTheLimit", hostile::longTrack(DrawingParser::kMaxTrackBytes), true},
        LengthCase{"PastTheLimit", hostile::longTrack(DrawingParser::kMaxTrackBytes + 2), false},
        LengthCase{"TenMegabytes", hostile::longTrack(10 << 20), false},
        LengthCase{"TenMegabytesPacked", trackbytes::gzip(hostile::longTrack(10 << 20)), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingParserTest, ARefusedTrackKeepsNothingOfTheOneBefore) {
    parser.setData(kEmptyDrawing);
    parser.setData(hostile::longTrack(10 << 20));
    EXPECT_EQ(parser.getWord(), "");
    EXPECT_EQ(parser.getDrawingTimeInMS(), 0);
}

// Pen positions the board gets stay within four canvases of the author's 320 x 346 canvas, however
// far the track moves the pen; a finger's positions off the canvas come as they are.
TEST_F(DrawingParserTest, PenPositionsStayWithinFourCanvasesOfTheAuthorsCanvas) {
    parser.setData(hostile::farMoves(350 * 1024));
    const std::vector<DrawingCommand> commands = [this] {
        parser.step(0, out, true);
        std::vector<DrawingCommand> all;
        for (auto& command : out) all.push_back(*command);
        return all;
    }();
    int moves = 0;
    for (const DrawingCommand& command : commands) {
        if (command.type != DrawingCommand::PEN_MOVE) continue;
        ++moves;
        ASSERT_GE(command.x, -4 * 320.0f);
        ASSERT_LE(command.x, 5 * 320.0f);
        ASSERT_GE(command.y, -4 * 346.0f);
        ASSERT_LE(command.y, 5 * 346.0f);
    }
    EXPECT_GT(moves, 70000);

    std::vector<char> offCanvas = hostile::trackStart();
    // Pen down at (0, 0), a move of (-900, +1200), then (+1000, -1000).
    for (int b : {0x43, 0x83, 0xFC, 0x7C, 0x04, 0xB0, 0x83, 0x03, 0xE8, 0xFC, 0x18})
        offCanvas.push_back(static_cast<char>(b));
    parser.setData(offCanvas);
    out.clear();
    parser.step(0, out, true);
    std::vector<std::pair<float, float>> points;
    for (auto& command : out)
        if (command->type == DrawingCommand::PEN_MOVE) points.emplace_back(command->x, command->y);
    EXPECT_EQ(points, (std::vector<std::pair<float, float>>{{-900, 1200}, {100, 200}}));
}

struct HostileCase {
    const char* name;
    std::vector<char> blob;
};

class DrawingParserWork : public DrawingParserTest, public ::testing::WithParamInterface<HostileCase> {};

// Steps given a frame's work each hand out what one unlimited step would, in the same order, spread
// over frames: none holds more than a frame's work, or more strokes than that work pays for.
TEST_P(DrawingParserWork, StepsHandOutAtMostTheirWork) {
    parser.setData(GetParam().blob);
    ASSERT_TRUE(parser.getIsValid());
    parser.step(0, out, true);
    std::vector<DrawingCommand> whole;
    for (auto& command : out) whole.push_back(*command);

    parser.reset();
    std::vector<DrawingCommand> spread;
    int steps = 0;
    while (parser.getIsPlaying() && steps < 100000) {
        out.clear();
        parser.step(0.016f, out, true, DrawingParser::kFrameWork);
        ++steps;
        int strokeEdges = 0;
        for (auto& command : out) {
            spread.push_back(*command);
            if (command->type == 4 || command->type == 5) ++strokeEdges;
        }
        ASSERT_LE(out.size(), DrawingParser::kFrameWork);
        ASSERT_LE(strokeEdges, DrawingParser::kFrameWork / 2 + 1);
        // One move of a stamping brush across the whole reach box costs up to some 5,100 units.
        ASSERT_LE(parser.getStepWork(), DrawingParser::kFrameWork + 5200);
    }
    EXPECT_FALSE(parser.getIsPlaying());
    ASSERT_EQ(typesOf(spread), typesOf(whole));
    for (size_t i = 0; i < whole.size(); ++i) {
        ASSERT_EQ(spread[i].x, whole[i].x) << i;
        ASSERT_EQ(spread[i].y, whole[i].y) << i;
    }
    EXPECT_GT(steps, 1);
}

INSTANTIATE_TEST_SUITE_P(Tracks, DrawingParserWork,
                         ::testing::Values(HostileCase{"FarMoves", hostile::farMoves(350 * 1024)},
                                           HostileCase{"RandomRecords", hostile::randomRecords(96 * 1024, 7)},
                                           HostileCase{"ZeroLengthStrokes",
                                                       hostile::zeroLengthStrokes(200000)}),
                         [](const auto& info) { return std::string(info.param.name); });
