#pragma once

#include <string>

#include "game/view/drawingtools/BasicTool.h"

// The plain pen (tool 1): smoothed solid strokes.
class PencilTool : public BasicTool {
public:
    // Null when the tool cannot be initialised.
    static PencilTool* create(const std::string& path);
};
