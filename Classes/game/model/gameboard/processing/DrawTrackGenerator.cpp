/*
 * Plays a fixed script of commands into a DrawingRecorder: word, canvas size, tool, colour and pen
 * size, a first spiral, then another tool and a visual id before the same spiral again.
 * getDrawTrackVector runs it on a recorder of its own and returns the recorded bytes, while
 * createDrawTrack fills the caller's and does nothing for null. The settings come before each
 * spiral because commands apply in track order.
 */
#include "game/model/gameboard/processing/DrawTrackGenerator.h"

#include <cmath>
#include <numbers>

#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"

namespace DrawTrackGenerator {

namespace {

constexpr float kSecondsPerMove = 0.26666668f;
constexpr float kCanvasWidth = 320;
constexpr float kCanvasHeight = 346;
const char* const kMissingBrush = "should_cause_a_missing_texture_error";

void record(DrawingRecorder* recorder, DrawingCommand& command) {
    recorder->recordCommand(&command);
}

void recordPoint(DrawingRecorder* recorder, uint32_t type, float x, float y) {
    DrawingCommand command(type);
    command.x = x;
    command.y = y;
    record(recorder, command);
}

}  // namespace

std::vector<char> getDrawTrackVector() {
    DrawingRecorder recorder;
    createDrawTrack(&recorder);
    return recorder.getDrawingForSubmit();
}

void createDrawTrack(DrawingRecorder* recorder) {
    if (!recorder) return;
    recorder->startRecording();
    recorder->recordMetaData("word", "FLOWERS");
    DrawingCommand size(1);
    size.canvasWidth = kCanvasWidth;
    size.canvasHeight = kCanvasHeight;
    record(recorder, size);
    DrawingCommand pencil(14);
    pencil.toolId = 1;
    record(recorder, pencil);
    DrawingCommand colour(3);
    colour.color = 0;
    record(recorder, colour);
    DrawingCommand pen(2);
    pen.penSize = 160;
    record(recorder, pen);
    drawCircle(160, 173, 128, 64, recorder);
    DrawingCommand pattern(14);
    pattern.toolId = 4;
    record(recorder, pattern);
    DrawingCommand visual(DrawingCommand::VISUAL_ID);
    visual.visualId = kMissingBrush;
    record(recorder, visual);
    drawCircle(160, 173, 128, 64, recorder);
    recorder->stopRecording();
}

void drawCircle(float cx, float cy, float radius, int count, DrawingRecorder* recorder) {
    recordPoint(recorder, 4, cx + radius, cy);
    float angle = 0;
    float r = radius;
    for (int i = 0; i < count; ++i) {
        // 64 moves give steps of 6π / 64, about 0.295 radians or 17 degrees.
        angle += static_cast<float>(6 * std::numbers::pi / count);
        recordPoint(recorder, DrawingCommand::PEN_MOVE, cx + r * std::cos(angle), cy + r * std::sin(angle));
        // Time advances after each move, so 64 moves span about 17 seconds.
        recorder->update(kSecondsPerMove);
        // Shrinks after the point is placed: from 128, 64 moves use radii 128 down to 65.
        r -= 1;
    }
    DrawingCommand up(5);
    record(recorder, up);
}

}  // namespace DrawTrackGenerator
