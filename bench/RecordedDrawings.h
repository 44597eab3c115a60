// Drawings recorded with the game's own recorder, for the benchmarks that replay or check them.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "GameConstants.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

inline void sendDrawingCommand(DrawingRecorder& recorder, uint32_t type, float x = 0, float y = 0) {
    DrawingCommand command(type);
    command.x = x;
    command.y = y;
    recorder.recordCommand(&command);
}

// Finger strokes sampled once a frame until the ink of `inkKilobytes` is used up. Stroke centres
// stay below `strokeRows` points; a canvas of `canvasWidth` × `canvasHeight` is recorded when given.
inline std::vector<char> fullInkDrawing(int inkKilobytes, const char* word, int strokeRows,
                                        float canvasWidth = 0, float canvasHeight = 0) {
    GameConstants::SetInkMaxSize(inkKilobytes);
    DrawingToolSize::ComputeMinMaxPenSize(320);
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord(word);
    recorder.recordDrawingWord();
    if (canvasWidth > 0) {
        DrawingCommand size(1);
        size.canvasWidth = canvasWidth;
        size.canvasHeight = canvasHeight;
        recorder.recordCommand(&size);
    }
    for (int stroke = 0; recorder.getUsagePercentage() < 1.0f; ++stroke) {
        const float cx = static_cast<float>((stroke * 37) % 300 + 10);
        const float cy = static_cast<float>((stroke * 53) % strokeRows + 10);
        sendDrawingCommand(recorder, 4, cx, cy);
        for (int i = 1; i < 60; ++i) {
            const float angle = static_cast<float>(i) * 0.11f + static_cast<float>(stroke);
            recorder.update(1.0f / 60.0f);
            sendDrawingCommand(recorder, DrawingCommand::PEN_MOVE, cx + 40 * std::sin(angle),
                               cy + 25 * std::cos(angle * 1.3f));
        }
        sendDrawingCommand(recorder, 5);
    }
    std::vector<char> track = recorder.getDrawingForSubmit();
    GameConstants::SetInkMaxSize(64);
    return track;
}
