/*
 * Owns the drawing tools and finds them by id. setFilePath has to come before initializeTools,
 * because the tools receive the path when they are created. Rebuilding or destroying deletes the
 * tools, so pointers from getTool or getTools do not outlast either call.
 */
#include "game/view/drawingtools/DrawingToolManager.h"

#include "Helpers/TRQJson.h"
#include "Helpers/TRQJsonObject.h"
#include "game/view/drawingtools/HighlighterTool.h"
#include "game/view/drawingtools/LiteBriteTool.h"
#include "game/view/drawingtools/PatternFillTool.h"
#include "game/view/drawingtools/PencilTool.h"
#include "game/view/drawingtools/PixelTool.h"
#include "game/view/drawingtools/ScatterTool.h"
#include "game/view/drawingtools/TextureBrushTool.h"

namespace {

DrawingToolManager* s_manager = nullptr;

}  // namespace

DrawingToolManager* DrawingToolManager::sharedToolManager() {
    if (!s_manager) s_manager = new DrawingToolManager();
    return s_manager;
}

void DrawingToolManager::destroy() {
    delete s_manager;
    // Cleared so that the next sharedToolManager call makes a fresh, empty registry.
    s_manager = nullptr;
}

DrawingToolManager::~DrawingToolManager() {
    deleteTools();
}

void DrawingToolManager::deleteTools() {
    // Entries may be null, which delete accepts.
    for (auto& entry : m_tools) delete entry.second;
    m_tools.clear();
}

void DrawingToolManager::initializeTools(const char* json) {
    deleteTools();
    m_tools[1] = PencilTool::create(m_filePath);
    m_tools[2] = HighlighterTool::create(m_filePath);
    m_tools[10] = PixelTool::create(m_filePath);
    m_tools[11] = LiteBriteTool::create(m_filePath, false);
    auto config = TRQJson::parseJsonStringWithRootObject(json ? json : "");
    m_tools[3] = TextureBrushTool::create(config, m_filePath);
    m_tools[12] = ScatterTool::create(config, m_filePath);
    m_tools[4] = PatternFillTool::create(config, m_filePath);
}

IDrawingTool* DrawingToolManager::getTool(int id) const {
    // Null means either an unknown id or a tool whose creation failed.
    auto it = m_tools.find(id);
    return it == m_tools.end() ? nullptr : it->second;
}
