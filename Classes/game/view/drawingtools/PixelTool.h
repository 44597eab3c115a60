#pragma once

#include <string>

#include "game/view/drawingtools/BasicTool.h"

// The pixel tool (tool 10): paints whole cells of a square grid whose cell is the pen size. With
// the eraser on it erases with the pencil's smoothed stroke.
class PixelTool : public BasicTool {
public:
    static PixelTool* create(const std::string& path);

    virtual void drawGridLine(Point& from, Point& to, IDrawingSurface* surface);
    virtual Point getGridPoint(Point& p, IDrawingSurface* surface);
    virtual float getPixelWidth(IDrawingSurface* surface);
    virtual float getPixelHeight(IDrawingSurface* surface);

    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;
    int getBrushSizesCount(std::string&) override { return 2; }
    int getBrushSizeIndex(int index, std::string& name) override;
    bool init(const std::string& path) override { return BasicTool::init(path); }

private:
    // The canvas point of a touch.
    Point toLocal(float x, float y) const;
    void fillCell(int column, int row, float w, float h, IDrawingSurface* surface);
};
