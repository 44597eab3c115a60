// Golden bytes below are written by hand from the track format, not captured from the code.
#include "game/model/gameboard/processing/DrawingRecorder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameConstants.h"
#include "TrackBytes.h"
#include "game/model/gameboard/history/DrawingRecorderState.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using trackbytes::of;

namespace {

// Feeds a recorder single commands and compares track bytes. The high half of a record's first
// byte is the command code, the low half the time code: 3 means the same tick as the mark, 0 that
// one byte of ticks follows. Thus 0x43 is a pen down with no time passed and 0x60 0x07 a short
// move seven ticks after the mark.
class DrawingRecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Pen sizes 47, 266, 494 and 722: the default size 160 is in class 1024.
        DrawingToolSize::ComputeMinMaxPenSize(320);
        // The allowance is a static setting that other tests change, so each test here starts from
        // 64 KB, a capacity of 65536 bytes.
        GameConstants::SetInkMaxSize(64);
    }

    void send(uint32_t type, float x = 0, float y = 0) {
        DrawingCommand command(type);
        command.x = x;
        command.y = y;
        recorder.recordCommand(&command);
    }
    void sendSize(int size) {
        DrawingCommand command(2);
        command.penSize = size;
        recorder.recordCommand(&command);
    }
    void sendColor(uint32_t color, uint32_t type = 3) {
        DrawingCommand command(type);
        command.color = color;
        recorder.recordCommand(&command);
    }
    void sendCanvas(float width, float height) {
        DrawingCommand command(1);
        command.canvasWidth = width;
        command.canvasHeight = height;
        recorder.recordCommand(&command);
    }
    void sendTool(int toolId) {
        DrawingCommand command(14);
        command.toolId = toolId;
        recorder.recordCommand(&command);
    }
    // Each call advances the clock by 16 ms, one tick, once a pen down has started it.
    void ticks(int n) {
        for (int i = 0; i < n; ++i) recorder.update(0.016f);
    }
    // The bytes written since the given length.
    std::vector<uint8_t> since(size_t start) const {
        auto all = of(recorder.getTrack());
        return std::vector<uint8_t>(all.begin() + static_cast<long>(start), all.end());
    }

    DrawingRecorder recorder;
};

}  // namespace

// The category length and the two values are stored inverted: seven letters give ~7 = 0xF8, and 3
// and 5 give 0xFC and 0xFA. The trailer repeats the word in a plain 0x03 record and adds the first
// value, lowered by one, after 0xD3.
TEST_F(DrawingRecorderTest, TrackStartsWithVersionAndWordBlock) {
    recorder.startRecording();
    recorder.recordCurrWord("cat");
    recorder.recordCurrCategory("animals");
    recorder.recordCurrValues(3, 5);
    recorder.recordDrawingWord();
    recorder.stopRecording();
    EXPECT_EQ(of(recorder.getTrack()),
              of({0xB3, 0x02,                                   // version 2
                  0x03, 0x01,                                   // word block, sub-version 1
                  0xF8, 'a',  'n', 'i',  'm',  'a',  'l', 's',  // ~7, category
                  0xFC, 0xFA,                                   // ~3, ~5
                  'c',  'a',  't', 0x00,                        // word
                  0x03, 'c',  'a', 't',  0x00, 0xD3, 0x02}));   // trailer, 3 written as 2
    std::vector<char>& submit = recorder.getDrawingForSubmit();
    EXPECT_EQ(std::vector<uint8_t>(submit.begin(), submit.end()), of(recorder.getTrack()));
}

TEST_F(DrawingRecorderTest, EmptyCategoryIsLengthByteFF) {
    recorder.startRecording();
    recorder.recordCurrWord("a");
    recorder.recordCurrValues(0, 1);
    recorder.recordDrawingWord();
    // A first value of 0 stays 0 in the trailer, where 3 became 2, so the lowering stops at zero.
    EXPECT_EQ(since(2), of({0x03, 0x01, 0xFF, 0xFF, 0xFE, 'a', 0x00, 0x03, 'a', 0x00, 0xD3, 0x00}));
}

TEST_F(DrawingRecorderTest, TextsTheFormatCannotCarryAreCut) {
    recorder.startRecording();
    // The explicit length keeps the zero byte inside the string. A zero byte ends the word in the
    // track, so only ab can be stored.
    recorder.recordCurrWord(std::string("ab\0cd", 5));
    recorder.recordCurrCategory(std::string(300, 'k'));
    recorder.recordDrawingWord();
    // The length has one byte, so 300 letters are cut to 255. They fill indexes 3 to 257, the two
    // values sit at 258 and 259, and the word starts at 260.
    auto bytes = since(2);
    ASSERT_GT(bytes.size(), 3u + 255u);
    EXPECT_EQ(bytes[2], 0x00);  // ~255
    EXPECT_EQ(bytes[3 + 255], 0xFF);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 3 + 257, bytes.begin() + 3 + 260), of({'a', 'b', 0x00}));
}

TEST_F(DrawingRecorderTest, StartingTwiceWritesOneVersionRecord) {
    recorder.startRecording();
    recorder.startRecording();
    EXPECT_EQ(of(recorder.getTrack()), of({0xB3, 0x02}));
    EXPECT_TRUE(recorder.hasDrawingContent());
}

TEST_F(DrawingRecorderTest, FirstStrokeWritesSettingsMovePenDown) {
    recorder.startRecording();
    send(4, 10.7f, 20.2f);
    // Fractions are dropped: from (10, 20) to (13, 18) is +3 and -2, and -2 is 0xE in four bits.
    send(2050, 13.9f, 18.0f);
    send(5);
    EXPECT_EQ(since(2), of({0x23, 0x00, 0x00, 0x04, 0x00,  // pen size class 1024
                            0x33, 0x00, 0x00,              // colour 0x0000
                            0x73, 0x0A, 0x14,              // move +10,+20, 8-bit form
                            0x43,                          // pen down
                            0x63, 0x3E,                    // move +3,-2 in the same tick
                            0x53}));                       // pen up
    size_t before = recorder.getTrack().getSize();
    send(4, 13, 18);
    EXPECT_EQ(since(before), of({0x63, 0x00, 0x43}));
}

TEST_F(DrawingRecorderTest, ChangedSettingsAreWrittenBeforeThePenDown) {
    recorder.startRecording();
    send(4, 0, 0);
    send(5);
    sendSize(700);
    sendColor(0x1F8001F);  // only the low 16 bits go into the track
    // Measured after both changes, so the expected bytes show the settings being written at the
    // pen down: 700 falls in size class 0x0C00, and the colour keeps 0x001F.
    size_t before = recorder.getTrack().getSize();
    send(4, 0, 0);
    EXPECT_EQ(since(before), of({0x23, 0x00, 0x00, 0x0C, 0x00, 0x33, 0x00, 0x1F, 0x63, 0x00, 0x43}));
}

TEST_F(DrawingRecorderTest, TrashAndToolChangeWriteSettingsAgain) {
    recorder.startRecording();
    send(4, 0, 0);
    send(5);
    send(12);
    // Neither setting has changed, but after a trash both have to be written again before the next
    // stroke.
    size_t before = recorder.getTrack().getSize();
    send(4, 0, 0);
    EXPECT_EQ(since(before), of({0x23, 0x00, 0x00, 0x04, 0x00, 0x33, 0x00, 0x00, 0x63, 0x00, 0x43}));

    send(5);
    sendTool(2);  // no tool record exists; the tool change only repeats the settings
    before = recorder.getTrack().getSize();
    send(4, 0, 0);
    EXPECT_EQ(since(before), of({0x23, 0x00, 0x00, 0x04, 0x00, 0x33, 0x00, 0x00, 0x63, 0x00, 0x43}));
}

TEST_F(DrawingRecorderTest, UntimedRecordsLeaveTheMark) {
    recorder.startRecording();
    send(4, 10, 20);
    ticks(5);
    sendCanvas(320.9f, 333.0f);
    ticks(2);
    send(2050, 11, 20);
    send(12);
    sendColor(0xFFFF, 15);
    // The first 14 bytes are version (2), pen size (5), colour (3), move (3) and pen down (1). The
    // canvas size is stamped 5 ticks after the pen down, yet the move two ticks later says 7, not
    // 2, because it still counts from the pen down.
    EXPECT_EQ(since(14), of({0x10, 0x05, 0x01, 0x40, 0x01, 0x4D,  // size 320 x 333, 5 ticks after the mark
                             0x60, 0x07, 0x10,                    // 7 ticks: the size did not move the mark
                             0xC3,                                // trash in the same tick
                             0xF3, 0xFF, 0xFF}));                 // canvas colour
}

TEST_F(DrawingRecorderTest, CommandsWhileNotRecordingAreIgnored) {
    send(4, 1, 1);
    recorder.update(1.0f);
    EXPECT_EQ(recorder.getTrack().getSize(), 0u);
    EXPECT_EQ(recorder.getCommandCount(), 0);
    EXPECT_FALSE(recorder.hasDrawingContent());
}

TEST_F(DrawingRecorderTest, ClockRunsFromTheFirstPenDown) {
    recorder.startRecording();
    recorder.update(0.5f);
    EXPECT_EQ(recorder.getTicks(), 0u);
    send(4, 0, 0);
    // 250 ms is 15 ticks of 16 ms with 10 ms left over. The remainder is kept, so the next 6 ms
    // complete tick 16. The half second before the pen down never enters the elapsed time.
    recorder.update(0.25f);
    EXPECT_EQ(recorder.getTicks(), 15u);
    EXPECT_EQ(recorder.getMilliseconds(), 10u);
    recorder.update(0.006f);
    EXPECT_EQ(recorder.getTicks(), 16u);
    EXPECT_EQ(recorder.getMilliseconds(), 0u);
    EXPECT_DOUBLE_EQ(recorder.getElapsedTime(), 0.256);
}

// Ticks to let pass after a pen down, and the header bytes the next move must then start with.
struct TimeCase {
    const char* name;
    int ticks;
    std::vector<uint8_t> header;
};

class DrawingRecorderTimeCode : public DrawingRecorderTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(DrawingRecorderTimeCode, MoveHeaderCarriesTheTimeSinceTheMark) {
    recorder.startRecording();
    send(4, 0, 0);
    ticks(GetParam().ticks);
    size_t before = recorder.getTrack().getSize();
    send(2050, 1, 0);
    std::vector<uint8_t> expected = GetParam().header;
    expected.push_back(0x10);
    EXPECT_EQ(since(before), expected);
}

// The count tops out at 62 (0x3E), so a pause of 63 or of 1000 ticks is written as 62.
INSTANTIATE_TEST_SUITE_P(Ticks, DrawingRecorderTimeCode,
                         ::testing::Values(TimeCase{"Same", 0, {0x63}}, TimeCase{"One", 1, {0x60, 0x01}},
                                           TimeCase{"SixtyTwo", 62, {0x60, 0x3E}},
                                           TimeCase{"SixtyThree", 63, {0x60, 0x3E}},
                                           TimeCase{"Thousand", 1000, {0x60, 0x3E}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
    const char* name;
    float x, y;
    std::vector<uint8_t> bytes;
};

class DrawingRecorderMoveForm : public DrawingRecorderTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(DrawingRecorderMoveForm, PicksTheForm) {
    recorder.startRecording();
    // With no move before it, this one is measured from (0, 0), so x and y are the differences
    // themselves.
    send(2050, GetParam().x, GetParam().y);
    EXPECT_EQ(since(2), GetParam().bytes);
}

// Both differences must fit the form: -6 to 7 takes four bits each, -126 to 127 a byte each,
// anything beyond 16 bits each. The lower limits are tighter than the bits require, so -7 already
// takes the 8-bit form and -127 the 16-bit one.
INSTANTIATE_TEST_SUITE_P(Deltas, DrawingRecorderMoveForm,
                         ::testing::Values(MoveCase{"Minus6Plus7", -6, 7, {0x63, 0xA7}},
                                           MoveCase{"Plus7Minus6", 7, -6, {0x63, 0x7A}},
                                           MoveCase{"TruncatedTowardZero", -6.9f, 7.9f, {0x63, 0xA7}},
                                           MoveCase{"Minus7", -7, 0, {0x73, 0xF9, 0x00}},
                                           MoveCase{"Plus8", 8, 0, {0x73, 0x08, 0x00}},
                                           MoveCase{"Plus127Minus126", 127, -126, {0x73, 0x7F, 0x82}},
                                           MoveCase{"Plus128", 128, 0, {0x83, 0x00, 0x80, 0x00, 0x00}},
                                           MoveCase{"Minus127", -127, 0, {0x83, 0xFF, 0x81, 0x00, 0x00}},
                                           MoveCase{"Far", 40000, -300, {0x83, 0x9C, 0x40, 0xFE, 0xD4}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingRecorderTest, SnapshotRestoresTrackClockAndPen) {
    recorder.startRecording();
    send(4, 10, 20);
    ticks(3);
    std::unique_ptr<DrawingRecorderState> state(recorder.getCurrentState());
    auto saved = of(recorder.getTrack());
    send(2050, 50, 50);
    send(5);
    ticks(4);
    recorder.restoreRecorderState(state.get());
    EXPECT_EQ(of(recorder.getTrack()), saved);
    EXPECT_EQ(recorder.getTicks(), 3u);
    EXPECT_TRUE(recorder.isRecording());
    // Settings are written again; the move starts from the restored pen position.
    size_t before = recorder.getTrack().getSize();
    // The pen size carries the 3 ticks since the first pen down, so the mark was restored too.
    // Writing it moves the mark, which puts the colour, the move of +1 and the pen down in the
    // same tick.
    send(4, 11, 20);
    EXPECT_EQ(since(before), of({0x20, 0x03, 0x00, 0x00, 0x04, 0x00, 0x33, 0x00, 0x00, 0x63, 0x10, 0x43}));
}

TEST_F(DrawingRecorderTest, UsageAndCapacityFollowTheInkAllowance) {
    recorder.startRecording();
    // x alternates between 0 and 1, so each move fits the short form: 2 + 499 * 2 = 1000 bytes.
    for (int i = 0; i < 499; ++i) send(2050, static_cast<float>(i % 2), 0);  // 2 bytes each
    ASSERT_EQ(recorder.getTrack().getSize(), 1000u);
    // Usage is measured against the capacity less 32 bytes: 65536 - 32 = 65504.
    EXPECT_FLOAT_EQ(recorder.getUsagePercentage(), 1000.0f / 65504.0f);
    // Each increase adds another 65536, so two of them give three times the allowance, and reset
    // goes back to one.
    recorder.increaseRecorderCapacity();
    recorder.increaseRecorderCapacity();
    EXPECT_FLOAT_EQ(recorder.getCapacity(), 196608.0f);
    recorder.reset();
    EXPECT_FLOAT_EQ(recorder.getCapacity(), 65536.0f);
}

TEST_F(DrawingRecorderTest, ResizeFromConfigRefusesOutOfRangeAndSameSize) {
    recorder.startRecording();
    // Refused sizes leave the two version bytes alone, whereas an accepted one empties the track.
    EXPECT_FALSE(recorder.resizeBufferSizeFromConfig(200));
    EXPECT_FALSE(recorder.resizeBufferSizeFromConfig(0));
    EXPECT_FALSE(recorder.resizeBufferSizeFromConfig(64));
    EXPECT_EQ(recorder.getTrack().getSize(), 2u);
    EXPECT_TRUE(recorder.resizeBufferSizeFromConfig(128));
    EXPECT_EQ(recorder.getTrack().getSize(), 0u);
    EXPECT_FLOAT_EQ(recorder.getCapacity(), 131072.0f);
}

// Unusable settings fall back to 64 KB: 0, -3 and 250 do, while 199 is taken as it is.
TEST(InkAllowance, ConfiguredKilobytes) {
    GameConstants::SetInkMaxSize(0);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 64);
    GameConstants::SetInkMaxSize(-3);
    EXPECT_EQ(GameConstants::GetInkMaxSize(), 64);
    GameConstants::SetInkMaxSize(199);
    EXPECT_EQ(DrawingRecorder::inkAllowanceBytes(), 199 * 1024);
    GameConstants::SetInkMaxSize(250);
    EXPECT_EQ(DrawingRecorder::inkAllowanceBytes(), 65536);
    // Puts the shared setting back, since it outlasts this test.
    GameConstants::SetInkMaxSize(64);
}
