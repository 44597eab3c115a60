// Golden bytes below are written by hand from the guess-track format.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostileTracks.h"
#include "TrackBytes.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingParser.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"

using trackbytes::blob;
using trackbytes::of;

namespace {

// Checks the guess track's byte format from both ends: commands given to a GuessingRecorder must
// produce literal bytes, literal bytes given to a GuessingParser must produce commands, and one
// test feeds the recorder's output to the parser. A record starts with a byte holding the code in
// its high nibble and the time form in its low one: forms 0, 1 and 2 are followed by a big-endian
// delta of one, two or three bytes, and form 3 means the same tick. The payload comes last. Time
// advances through update and step calls, so their order relative to the commands decides the
// expected bytes and frames.
class GuessRecorderTest : public ::testing::Test {
protected:
    // Both tile ids are set whatever the code is; codes without tile ids, such as RECALL, must
    // leave them out of the track.
    void record(int code, int first = 0, int second = 0) {
        GuessingCommand command(code);
        command.firstTileId = first;
        command.secondTileId = second;
        recorder.recordCommand(&command);
    }
    // One update of 0.016 s counts as one tick, before the factor given to startRecording is
    // applied.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) recorder.update(0.016f);
    }
    // Returns the bytes from offset start onwards, which must not exceed the track's size. Passing
    // 2 skips the version record that startRecording writes.
    std::vector<uint8_t> since(size_t start) const {
        auto all = of(recorder.getTrack());
        return std::vector<uint8_t>(all.begin() + static_cast<long>(start), all.end());
    }
    GuessingRecorder recorder;
};

// Runs the parser frame by frame until it stops playing and returns copies of the commands, since
// out is emptied after each step. The step limit ends the loop if the parser never finishes.
std::vector<GuessingCommand> playAll(GuessingParser& parser) {
    std::vector<GuessingCommand> all;
    GuessingParser::Commands out;
    for (int i = 0; i < 100000 && parser.isPlaying(); ++i) {
        parser.step(0.016f, out, false);
        for (auto& command : out) all.push_back(*command);
        out.clear();
    }
    return all;
}

}  // namespace

// A second start before the stop must not add another version record, and the submitted bytes must
// equal the track.
TEST_F(GuessRecorderTest, StartedAndStoppedHoldsTheVersionRecord) {
    recorder.startRecording(3.0f);
    recorder.startRecording(5.0f);
    recorder.stopRecording();
    EXPECT_EQ(of(recorder.getTrack()), of({0x73, 0x01}));
    std::vector<char>& submit = recorder.getGuessForSubmit();
    EXPECT_EQ(std::vector<uint8_t>(submit.begin(), submit.end()), of({0x73, 0x01}));
}

TEST_F(GuessRecorderTest, EveryRecordedCode) {
    recorder.startRecording(1.0f);
    GuessingCommand tiles(GuessingCommand::SET_TILES);
    tiles.tiles = "ABC";
    recorder.recordCommand(&tiles);
    record(GuessingCommand::MOVE, 8, 0);
    record(GuessingCommand::SWAP, 1, 2);
    GuessingCommand bomb(GuessingCommand::BOMB);
    bomb.bombMask = 0x00010203;
    recorder.recordCommand(&bomb);
    GuessingCommand shuffle(GuessingCommand::SHUFFLE);
    shuffle.shuffleSeed = -2;
    recorder.recordCommand(&shuffle);
    record(GuessingCommand::RECALL);
    record(GuessingCommand::GIVE_UP);
    record(GuessingCommand::DRAWING_FINISHED);
    record(GuessingCommand::DRAWING_FINISHED);
    record(GuessingCommand::BOMBED_TILE_LOCK, 19, 3);
    record(GuessingCommand::BOMBED_SWAP_LOCK, 4, 5);
    record(GuessingCommand::VERSION);
    record(GuessingCommand::NEW_TILES);
    record(GuessingCommand::CORRECT_GUESS);
    // Nothing ticks here, so the headers all end in 3. The second DRAWING_FINISHED adds no second
    // 0x83, and VERSION, NEW_TILES and CORRECT_GUESS leave no bytes when passed to recordCommand.
    // Integers are big-endian: the seed -2 becomes FF FF FF FE.
    EXPECT_EQ(since(2),
              of({0x03, 'A',  'B',  'C',  0x00, 0x13, 0x08, 0x00, 0x23, 0x01, 0x02, 0x33, 0x00, 0x01, 0x02,
                  0x03, 0x43, 0xFF, 0xFF, 0xFF, 0xFE, 0x53, 0x63, 0x83, 0xA3, 0x13, 0x03, 0xB3, 0x04, 0x05}));
}

// One timing case: ticks updates pass between the start, or the end of the drawing, and a RECALL.
// The header field holds that record's whole expected encoding, time bytes included.
struct GuessTimeCase {
    const char* name;
    float factor;
    bool drawingFinished;
    int ticks;
    std::vector<uint8_t> header;
};

class GuessRecorderTimeCode : public GuessRecorderTest,
                              public ::testing::WithParamInterface<GuessTimeCase> {};

TEST_P(GuessRecorderTimeCode, DeltaIsScaledAndCapped) {
    recorder.startRecording(GetParam().factor);
    if (GetParam().drawingFinished) record(GuessingCommand::DRAWING_FINISHED);
    ticks(GetParam().ticks);
    // Measured after the optional DRAWING_FINISHED record, so that since(before) holds the RECALL
    // record alone.
    size_t before = recorder.getTrack().getSize();
    record(GuessingCommand::RECALL);
    EXPECT_EQ(since(before), GetParam().header);
}

// The delta is ticks times factor: 10 x 3 = 30 = 0x1E fits one byte, 256 needs two and 40000 x 2 =
// 80000 = 0x013880 needs three. Once the drawing has finished it is capped at 625 (0x0271). The
// cap applies after scaling: 200 ticks at factor 6 make 1200 and are cut, although 200 itself is
// below 625.
INSTANTIATE_TEST_SUITE_P(
    Deltas, GuessRecorderTimeCode,
    ::testing::Values(GuessTimeCase{"SameTick", 1.0f, false, 0, {0x53}},
                      GuessTimeCase{"Factor3", 3.0f, false, 10, {0x50, 0x1E}},
                      GuessTimeCase{"Byte", 1.0f, false, 255, {0x50, 0xFF}},
                      GuessTimeCase{"Short", 1.0f, false, 256, {0x51, 0x01, 0x00}},
                      GuessTimeCase{"LongBeforeTheDrawingEnded", 1.0f, false, 700, {0x51, 0x02, 0xBC}},
                      GuessTimeCase{"CappedAfterTheDrawingEnded", 1.0f, true, 700, {0x51, 0x02, 0x71}},
                      GuessTimeCase{"Factor6Capped", 6.0f, true, 200, {0x51, 0x02, 0x71}},
                      GuessTimeCase{"ThreeBytes", 2.0f, false, 40000, {0x52, 0x01, 0x38, 0x80}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GuessParser, EveryCodeReplays) {
    GuessingParser parser;
    parser.setData(
        blob({0x73, 0x01, 0x03, 'A',  'B',  0x00, 0x13, 0x08, 0xFF, 0x23, 0x01, 0x02, 0x33, 0xFF, 0xFF,
              0xFF, 0xFE, 0x43, 0x80, 0x00, 0x00, 0x01, 0x53, 0x63, 0x83, 0x93, 0xC3, 0xA9, 0xE4, 0xB8,
              0xAD, 'x',  0x00, 0xA3, 0x13, 0x03, 0xB3, 0x04, 0x05, 0xC3, 0xD3, 0xE3, 0xF3}));
    ASSERT_TRUE(parser.isValid());
    auto commands = playAll(parser);
    std::vector<int> codes;
    for (const auto& c : commands) codes.push_back(c.code);
    // The sixteen records give twelve commands: the swap (code 2) arrives as code 1, and codes 12
    // to 15 are accepted but produce nothing.
    EXPECT_EQ(codes, (std::vector<int>{7, 0, 1, 1, 3, 4, 5, 6, 8, 9, 10, 11}));
    // Must stop the test on a mismatch, because the checks below index into commands.
    ASSERT_EQ(commands.size(), 12u);
    EXPECT_EQ(commands[1].tiles, "AB");
    EXPECT_EQ(commands[2].firstTileId, 8);
    EXPECT_EQ(commands[2].secondTileId, -1);  // tile ids are signed bytes
    EXPECT_EQ(commands[3].firstTileId, 1);    // a swap replays as a move
    EXPECT_EQ(commands[3].secondTileId, 2);
    EXPECT_EQ(commands[4].bombMask, -2);
    EXPECT_EQ(static_cast<uint32_t>(commands[5].shuffleSeed), 0x80000001u);
    // The text is split into UTF-8 characters, not bytes: two, three and one bytes give three
    // strings.
    EXPECT_EQ(commands[9].characters, (std::vector<std::string>{"\xC3\xA9", "\xE4\xB8\xAD", "x"}));
    EXPECT_EQ(commands[10].firstTileId, 19);
    EXPECT_EQ(commands[11].secondTileId, 5);
    EXPECT_FALSE(parser.isPlaying());
}

// step appends to out, which is not cleared here, so the counts are running totals.
TEST(GuessParser, ActionsOfTheSameTickComeOneFrameApart) {
    GuessingParser parser;
    parser.setData(blob({0x50, 0x02, 0x53, 0x53}));
    GuessingParser::Commands out;
    std::vector<int> counts;
    for (int i = 0; i < 6; ++i) {
        parser.step(0.016f, out, false);
        counts.push_back(static_cast<int>(out.size()));
    }
    // The first header is read at clock 1 and due after clock 3, so it is applied at clock 4; the
    // same-tick headers are read as the one before is applied and come at clocks 5 and 6.
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 0, 1, 2, 3}));
    EXPECT_FALSE(parser.isPlaying());
}

TEST(GuessParser, TextsStopAtTheirLimit) {
    std::vector<uint8_t> bytes{0x03};
    trackbytes::appendText(bytes, std::string(126, 'a'));
    bytes.push_back(0x00);
    GuessingParser parser;
    parser.setData(trackbytes::toBlob(bytes));
    auto commands = playAll(parser);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].tiles, std::string(126, 'a'));

    // 127 bytes and more: the reader stops at 127 and the rest of the text becomes records.
    // Here the terminator left over is a set-tiles header with a u8 time of 'z' (0x7A) and an
    // empty text.
    bytes = {0x03};
    trackbytes::appendText(bytes, std::string(127, 'b'));
    bytes.insert(bytes.end(), {0x00, 'z', 0x00});
    // Giving the same parser new data starts a fresh playback, even after the previous track has
    // ended.
    parser.setData(trackbytes::toBlob(bytes));
    commands = playAll(parser);
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].tiles, std::string(127, 'b'));
    EXPECT_EQ(commands[1].tiles, "");
}

// The tracks are, in order: a header with low nibble 4 and no payload, a version without its
// number, a move lacking its second tile, a bomb mask with two of four bytes, a text without
// terminator, a three-byte time cut short, and a character cut inside its UTF-8 sequence. The
// first one begins with a good version record, yet even that must not be played.
TEST(GuessParser, InvalidOrTruncatedTracksNeverPlay) {
    for (const auto& track :
         {blob({0x73, 0x01, 0x34}), blob({0x73}), blob({0x13, 0x01}), blob({0x33, 0x00, 0x00}),
          blob({0x03, 'a', 'b'}), blob({0x52, 0x00, 0x01}), blob({0x93, 0xE4})}) {
        GuessingParser parser;
        parser.setData(track);
        EXPECT_FALSE(parser.isValid());
        EXPECT_FALSE(parser.isPlaying());
        GuessingParser::Commands out;
        // A hurried step of 100 seconds would bring out whatever was playable, so an empty result
        // shows that nothing was queued.
        parser.step(100.0f, out, true);
        EXPECT_TRUE(out.empty());
    }
    GuessingParser parser;
    parser.setData(std::vector<char>());
    EXPECT_FALSE(parser.isValid());
}

TEST(GuessTrack, RecordedTrackReplaysWithItsTiming) {
    GuessingRecorder recorder;
    recorder.startRecording(2.0f);
    GuessingCommand tiles(GuessingCommand::SET_TILES);
    tiles.tiles = "HELLOWORLDXY";
    recorder.recordCommand(&tiles);
    for (int i = 0; i < 5; ++i) recorder.update(0.016f);
    GuessingCommand move(GuessingCommand::MOVE);
    move.firstTileId = 12;
    move.secondTileId = 3;
    recorder.recordCommand(&move);
    GuessingCommand bomb(GuessingCommand::BOMB);
    bomb.bombMask = 0x5A5A;
    recorder.recordCommand(&bomb);

    GuessingParser parser;
    parser.setData(recorder.getGuessForSubmit());
    GuessingParser::Commands out;
    std::vector<std::pair<int, int>> codeAndStep;
    for (int step = 1; step < 50 && parser.isPlaying(); ++step) {
        parser.step(0.016f, out, false);
        for (auto& c : out) codeAndStep.emplace_back(c->code, step);
        out.clear();
    }
    // Version and tiles one frame apart, the move ten ticks (5 x factor 2) after the tiles were
    // applied, the bomb one frame after the move.
    EXPECT_EQ(codeAndStep, (std::vector<std::pair<int, int>>{{7, 2}, {0, 3}, {1, 14}, {3, 15}}));
}

// A million moves in one tick, hurried: each step reads no more than its records, and the steps
// together hand out every move in order.
TEST(GuessParser, AHurriedStepReadsAtMostItsRecords) {
    GuessingParser parser;
    parser.setData(hostile::guessMoves(1000000));
    ASSERT_TRUE(parser.isValid());
    GuessingParser::Commands out;
    size_t moves = 0;
    int steps = 0;
    bool inOrder = true;
    // A million moves plus the version and pool records need slightly more than 100 records per
    // step on average to finish within 10000 steps.
    while (parser.isPlaying() && steps < 10000) {
        // step appends, so out has to be emptied first for its size to be this step's count.
        out.clear();
        parser.step(0.016f, out, true, GuessingParser::kFrameRecords);
        ++steps;
        ASSERT_LE(out.size(), GuessingParser::kFrameRecords);
        for (const auto& command : out) {
            if (command->code != GuessingCommand::MOVE) continue;
            // guessMoves alternates 8 to 0 and 0 to 8, so even-numbered moves start from tile 8
            // and odd ones from 0. A lost or repeated move breaks the alternation or the final
            // count.
            inOrder = inOrder && command->firstTileId == (moves % 2 == 0 ? 8 : 0);
            ++moves;
        }
    }
    EXPECT_EQ(moves, 1000000u);
    EXPECT_TRUE(inOrder);
    EXPECT_FALSE(parser.isPlaying());
}
