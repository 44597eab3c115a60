#pragma once

#include <cstdint>
#include <memory>

#include "game/model/gameboard/processing/ByteArray.h"

// Snapshot of the drawing recorder for undo: a copy of the track and the clock and pen values
// that go with it.
class DrawingRecorderState {
public:
    std::unique_ptr<ByteArray> track;
    uint32_t ticks = 0;
    uint32_t milliseconds = 0;
    uint32_t timeMark = 0;
    int lastX = 0;
    int lastY = 0;
    bool recording = false;
};
