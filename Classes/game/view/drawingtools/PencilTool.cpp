/*
 * Builds the pencil, or returns null when its init fails.
 */
#include "game/view/drawingtools/PencilTool.h"

PencilTool* PencilTool::create(const std::string& path) {
    auto* tool = new PencilTool();
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}
