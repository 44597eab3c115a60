#pragma once

#include <cstdint>

class KDTexture;

// One queued drawing action of the canvas surface, copied by value.
struct GLSurfaceCommand {
    enum Kind : int {
        None = 0,
        Move = 1,
        Line = 2,
        Dot = 3,
        Rectangle = 4,
        Flush = 5,
        Clear = 6,
        SaveScreen = 7,
        Cleanup = 8,
        // An undo: the screen saved before the last one goes back on the canvas, in its turn after
        // the saves queued before it.
        RestoreScreen = 9,
    };

    float x = 0;
    float y = 0;
    // Stroke width of a line, diameter of a dot.
    float size = 0;
    // Degrees about the rectangle's centre.
    float rotation = 0;
    // RGB565 in the low 16 bits.
    uint32_t color = 0;
    float opacity = 1.0f;
    bool tinted = false;
    float width = 0;
    float height = 0;
    // Not owned.
    KDTexture* texture = nullptr;
    int kind = None;
    uint32_t textured = 0;
};
