/*
 * Switches the surface's highlighter mode on and off around the base tool's strokes, as the tool
 * is selected, left or set to erase.
 */
#include "game/view/drawingtools/HighlighterTool.h"

#include "game/view/canvas/IDrawingSurface.h"

HighlighterTool* HighlighterTool::create(const std::string& path) {
    auto* tool = new HighlighterTool();
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}

void HighlighterTool::start(IDrawingSurface* surface) {
    surface->highlighterModeEnabled(true);
}

void HighlighterTool::end(IDrawingSurface* surface) {
    surface->highlighterModeEnabled(false);
}

// The eraser rubs out fully.
void HighlighterTool::setEraserEnabled(bool on, IDrawingSurface* surface) {
    // Turning the eraser off switches the mode on, whether or not start was called.
    BasicTool::setEraserEnabled(on, surface);
    surface->highlighterModeEnabled(!on);
}
