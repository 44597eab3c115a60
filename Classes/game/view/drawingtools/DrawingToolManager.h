#pragma once

#include <map>
#include <string>

class IDrawingTool;

// The process-wide registry of drawing tools by tool id. A configured tool that failed to build is
// held as null.
class DrawingToolManager {
public:
    static DrawingToolManager* sharedToolManager();
    // Deletes every tool and the registry.
    static void destroy();

    void setFilePath(const std::string& path) { m_filePath = path; }
    // Builds the seven tools (replacing any built before); the configuration is the host's tool
    // configuration text, a JSON object.
    void initializeTools(const char* json);
    IDrawingTool* getTool(int id) const;
    std::map<int, IDrawingTool*> getTools() const { return m_tools; }

private:
    DrawingToolManager() = default;
    ~DrawingToolManager();
    void deleteTools();

    std::map<int, IDrawingTool*> m_tools;
    std::string m_filePath;
};
