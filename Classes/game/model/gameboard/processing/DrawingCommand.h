#pragma once

#include <cstdint>

#include "game/model/gameboard/processing/CommandText.h"

// One drawing action as the boards, the recorder and the parser exchange it. Types 0 to 15 are
// the drawing-track command codes; the others are listed below. Kept small: a drawing is replayed
// as one command per record, tens of thousands of them in a fast-forward.
class DrawingCommand {
public:
    static constexpr uint32_t VISUAL_ID = 16;
    static constexpr uint32_t END_OF_TRACK = 2049;
    static constexpr uint32_t PEN_MOVE = 2050;
    static constexpr uint32_t DRAWING_ERROR = 2051;

    DrawingCommand() = default;
    explicit DrawingCommand(uint32_t commandType) : type(commandType) {}
    virtual ~DrawingCommand() = default;

    uint32_t type = 0;
    float x = 0;
    float y = 0;
    int penSize = 0;
    uint32_t color = 0;
    CommandText visualId;
    float canvasWidth = 0;
    float canvasHeight = 0;
    uint8_t formatVersion = 0;
    uint8_t wordDifficulty = 0;
    CommandText word;
    // Saved canvas image that the drawing area attaches to a pen up, for undo; -1 for none.
    int screenIndex = -1;
    int toolId = 0;
};
