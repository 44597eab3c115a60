#pragma once

#include <memory>

#include "game/model/gameboard/history/DrawingRecorderState.h"

// One undo step: the recorder snapshot taken before a stroke.
class DrawingHistoryStep {
public:
    // What the board made the step for; the history itself does not read it.
    enum Kind { RECORDING_STARTED = 0, PEN_DOWN = 1 };

    int kind = 0;
    std::unique_ptr<DrawingRecorderState> state;
};
