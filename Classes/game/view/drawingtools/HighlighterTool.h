#pragma once

#include <string>

#include "game/view/drawingtools/BasicTool.h"

// The highlighter (tool 2): the pencil's strokes at a quarter opacity, except when erasing.
class HighlighterTool : public BasicTool {
public:
    static HighlighterTool* create(const std::string& path);

    void start(IDrawingSurface* surface) override;
    void end(IDrawingSurface* surface) override;
    void setEraserEnabled(bool on, IDrawingSurface* surface) override;
};
