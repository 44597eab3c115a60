#pragma once

#include <memory>
#include <string>

#include "game/view/drawingtools/BasicTool.h"

class KDTexture;

// The light-peg tool (tool 11): pegs on a black board, snapped to a grid whose odd rows are shifted
// by half a cell unless the grid is square. Selecting it blackens the canvas; leaving it whitens it.
class LiteBriteTool : public BasicTool {
public:
    static LiteBriteTool* create(const std::string& path, bool squareGrid);
    ~LiteBriteTool() override;

    virtual void drawGridLine(Point& from, Point& to, IDrawingSurface* surface, bool clearPass);
    virtual Point getGridPoint(Point& p, IDrawingSurface* surface);
    virtual float getPixelRadius(IDrawingSurface* surface);
    virtual int getRowXOffset(Point& snapped, Point& touch, IDrawingSurface* surface);
    virtual int getBrushSizesCount() { return 1; }
    virtual int getBrushSizeIndex(int) { return 0; }
    using BasicTool::getBrushSizeIndex;
    using BasicTool::getBrushSizesCount;

    void start(IDrawingSurface* surface) override;
    void end(IDrawingSurface* surface) override;
    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;
    bool init(const std::string& path) override;

    KDTexture* getPegTexture() const { return m_pegTexture.get(); }

private:
    explicit LiteBriteTool(bool squareGrid);
    void drawCell(const Point& centre, float r, bool clearPass, IDrawingSurface* surface);

    bool m_squareGrid;
    std::unique_ptr<KDTexture> m_pegTexture;
};
