#pragma once

#include "game/view/drawingtools/TextureBrushTool.h"

// The scatter brush (tool 12): several stamps around each step with random offsets, their size
// following the finger's speed. It exists only when the tool configuration is a JSON object.
class ScatterTool : public TextureBrushTool {
public:
    // Null without a configuration object.
    static ScatterTool* create(const boost::shared_ptr<TRQJsonObject>& config, const std::string& path);

    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;

    // Scatter points along the piece from a to b; true when one was drawn. A step of 0 or less
    // scatters nothing.
    bool scatterWalk(const Point& a, const Point& b, float step, IDrawingSurface* surface);
    void scatterAtPoint(float x, float y, float w, float h, IDrawingSurface* surface);

private:
    ScatterTool() = default;

    float m_walked = 0;
    float m_pathLength = 0;
    float m_startSize = 0;
    float m_endSize = 0;
    Point m_previousSmoothed;
};
