// Record -> bytes -> parse: the parser gives back what the recorder was told, with its timing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "TrackBytes.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

// Records drawings with DrawingRecorder, replays the submitted bytes through DrawingParser in 16
// ms frames and compares the commands and the frames they arrive in. Both tests run twice, on the
// plain bytes and on a gzip copy, and expect the same result. One test uses a short drawing with
// hand-computed times, the other a long random one with a list of expected commands built
// alongside the recording. Frames are numbered from 1, so a step number equals the parser's clock
// in ticks.
struct Emitted {
    DrawingCommand command;
    uint32_t step;
};

std::vector<Emitted> playInFrames(const std::vector<char>& track) {
    DrawingParser parser;
    parser.setData(track);
    // EXPECT rather than ASSERT, because ASSERT macros cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(parser.getIsValid());
    std::vector<Emitted> all;
    DrawingParser::Commands out;
    for (uint32_t step = 1; step < 100000 && parser.getIsPlaying(); ++step) {
        parser.step(0.016f, out, false);
        // The command is copied before out is cleared, and tagged with the frame that released it.
        for (auto& command : out) all.push_back({*command, step});
        out.clear();
    }
    return all;
}

class TrackRoundTrip : public ::testing::TestWithParam<bool> {
protected:
    // Tool sizes are computed from this value, so it has to run before a test calls getToolSizeAt.
    void SetUp() override { DrawingToolSize::ComputeMinMaxPenSize(320); }

    std::vector<char> stored(DrawingRecorder& recorder) {
        std::vector<char> track = recorder.getDrawingForSubmit();
        return GetParam() ? trackbytes::gzip(track) : track;
    }

    void send(DrawingRecorder& recorder, uint32_t type, float x = 0, float y = 0) {
        DrawingCommand command(type);
        command.x = x;
        command.y = y;
        recorder.recordCommand(&command);
    }
};

}  // namespace

// Each command replays in the first 16 ms frame whose clock has passed its track time. Track
// times, worked out by hand: every same-tick record adds one tick, a pause adds its ticks, capped
// at 62.
TEST_P(TrackRoundTrip, CommandsPositionsAndTiming) {
    DrawingRecorder recorder;
    recorder.startRecording();  // track time 1
    recorder.recordCurrWord("cat");
    recorder.recordDrawingWord();     // 2
    send(recorder, 4, 10.5f, 20.5f);  // size 3, colour 4, move 5, pen down 6
    for (int i = 0; i < 10; ++i) recorder.update(0.016f);
    send(recorder, 2050, 200, 20);  // 16
    for (int i = 0; i < 70; ++i) recorder.update(0.016f);
    send(recorder, 2050, 200, 400);  // 62 more: 78
    send(recorder, 5);               // 79

    auto emitted = playInFrames(stored(recorder));
    std::vector<uint32_t> types;
    std::vector<uint32_t> steps;
    for (const auto& e : emitted) {
        types.push_back(e.command.type);
        steps.push_back(e.step);
    }
    EXPECT_EQ(types, (std::vector<uint32_t>{11, 0, 2, 3, 4, 2050, 2050, 5, DrawingCommand::END_OF_TRACK}));
    // Each step is the track time plus one: the pen down at 6 appears in frame 7. Frame 6 is empty
    // because the positioning move at time 5 yields no command of its own; the pen down carries
    // its position. The 70-tick pause counts as 62, giving 16 + 62 = 78 and frame 79. The end
    // marker shares frame 80 with the pen up.
    EXPECT_EQ(steps, (std::vector<uint32_t>{2, 3, 4, 5, 7, 17, 79, 80, 80}));
    ASSERT_EQ(emitted.size(), 9u);
    EXPECT_EQ(emitted[1].command.word, "cat");
    // No size was ever sent, so the recorder wrote its default, which is tool size 1.
    EXPECT_EQ(emitted[2].command.penSize, DrawingToolSize::getToolSizeAt(1));
    EXPECT_EQ(emitted[4].command.x, 10);
    EXPECT_EQ(emitted[4].command.y, 20);
    EXPECT_EQ(emitted[5].command.x, 200);
    EXPECT_EQ(emitted[6].command.y, 400);
}

// A long random drawing: strokes of every move size, pen sizes, colours, trashes and canvas
// colours replay as the same commands at the same integer positions.
TEST_P(TrackRoundTrip, RandomDrawingReplaysTheSameCommands) {
    // The fixed seed makes the plain and the gzip run draw the same picture.
    std::mt19937 random(7);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    DrawingRecorder recorder;
    recorder.startRecording();
    std::vector<DrawingCommand> expected{DrawingCommand(11)};
    // These mirror the size and colour last written to the track. -1 matches no real value, so the
    // first stroke expects both.
    int writtenSize = -1;
    int writtenColor = -1;
    for (int stroke = 0; stroke < 300; ++stroke) {
        if (uniform(0, 20) == 0) {
            send(recorder, 12);
            expected.emplace_back(12);
            // After command 12 the recorder writes size and colour again even if they are
            // unchanged, so the mirror is reset.
            writtenSize = writtenColor = -1;
            continue;
        }
        if (uniform(0, 30) == 0) {
            DrawingCommand canvas(15);
            canvas.color = 0xABCD;
            recorder.recordCommand(&canvas);
            expected.push_back(canvas);
        }
        DrawingCommand size(2);
        size.penSize = DrawingToolSize::getToolSizeAt(uniform(0, 3));
        recorder.recordCommand(&size);
        DrawingCommand color(3);
        color.color = static_cast<uint32_t>(uniform(0, 3)) * 0x1111;
        recorder.recordCommand(&color);
        // Size and colour are sent for every stroke, but a repeated value is not written again and
        // must not be expected.
        if (size.penSize != writtenSize) {
            expected.push_back(size);
            writtenSize = size.penSize;
        }
        if (static_cast<int>(color.color) != writtenColor) {
            expected.push_back(color);
            writtenColor = static_cast<int>(color.color);
        }
        float x = static_cast<float>(uniform(0, 640)) + 0.75f;
        float y = static_cast<float>(uniform(0, 660)) + 0.25f;
        send(recorder, 4, x, y);
        DrawingCommand down(4);
        down.x = static_cast<float>(static_cast<int>(x));
        down.y = static_cast<float>(static_cast<int>(y));
        expected.push_back(down);
        int moves = uniform(1, 40);
        for (int m = 0; m < moves; ++m) {
            // Reaches of 300, 100 and 6 are equally likely, so both short and long moves are
            // recorded often.
            int reach = uniform(0, 2) == 0 ? 300 : (uniform(0, 1) ? 100 : 6);
            x += static_cast<float>(uniform(-reach, reach));
            y += static_cast<float>(uniform(-reach, reach));
            for (int t = uniform(0, 3); t > 0; --t) recorder.update(0.016f);
            send(recorder, 2050, x, y);
            DrawingCommand move(DrawingCommand::PEN_MOVE);
            // Positions are cut toward zero from the absolute value, not summed from rounded
            // moves: 0.75 - 6 = -5.25 replays as -5, while adding -6 to the cut start 0 would give
            // -6.
            move.x = static_cast<float>(static_cast<int>(x));
            move.y = static_cast<float>(static_cast<int>(y));
            expected.push_back(move);
        }
        send(recorder, 5);
        expected.emplace_back(5);
    }
    expected.emplace_back(DrawingCommand::END_OF_TRACK);

    auto emitted = playInFrames(stored(recorder));
    // Must stop the test on a mismatch, since the loop indexes emitted by the length of expected.
    ASSERT_EQ(emitted.size(), expected.size());
    uint32_t lastStep = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const DrawingCommand& got = emitted[i].command;
        EXPECT_EQ(got.type, expected[i].type);
        EXPECT_EQ(got.x, expected[i].x);
        EXPECT_EQ(got.y, expected[i].y);
        // Compared for every type, so a field the command does not use must still equal that of a
        // newly built DrawingCommand.
        EXPECT_EQ(got.penSize, expected[i].penSize);
        EXPECT_EQ(got.color, expected[i].color);
        // Equal steps are allowed, because the end marker comes in the same frame as the last
        // command.
        EXPECT_GE(emitted[i].step, lastStep);
        lastStep = emitted[i].step;
    }
}

INSTANTIATE_TEST_SUITE_P(Storage, TrackRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Gzip" : "Plain"); });
