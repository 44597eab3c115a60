/*
 * Turns touches into filled blocks on a grid. A touch is mapped from surface to local coordinates
 * and divided by the cell size to give a column and row, and fillCell maps that cell back to a
 * surface rectangle. Touch down fills one cell and stores the point; each move joins the stored
 * point to the new smoothed one with an unbroken line of cells, so a move relies on an earlier
 * touch down. With the eraser on, both handlers pass straight to BasicTool.
 */
#include "game/view/drawingtools/PixelTool.h"

#include <cmath>
#include <cstdlib>

#include "base/Director.h"
#include "game/view/canvas/IDrawingSurface.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace {

// Tablet windows of 1024 points use the second pen size as the small grid.
bool isLargeWindow() {
    const cocos2d::Size size = cocos2d::Director::getInstance()->getWinSize();
    return size.width == 1024 || size.height == 1024;
}

}  // namespace

PixelTool* PixelTool::create(const std::string& path) {
    auto* tool = new PixelTool();
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}

int PixelTool::getBrushSizeIndex(int index, std::string&) {
    // Shifts the two offered sizes up by one in a large window: indexes 0 and 1 become 1 and 2.
    return isLargeWindow() ? index + 1 : index;
}

float PixelTool::getPixelWidth(IDrawingSurface* surface) {
    // The width is in local units; fillCell multiplies by the scale again, so the block on the
    // surface follows the tool size.
    const float width = surface->getToolSize() / m_scaleX;
    const int small = DrawingToolSize::getNormalizedSize(isLargeWindow() ? 1 : 0);
    // The smallest offered size gets double cells: tool size 4 at scale 2 is 2 local units,
    // doubled to 4, which is 8 on the surface.
    if (m_normalizedSize == small) return static_cast<float>(static_cast<double>(width) * 2);
    return width;
}

float PixelTool::getPixelHeight(IDrawingSurface* surface) {
    return getPixelWidth(surface);
}

BasicTool::Point PixelTool::getGridPoint(Point& p, IDrawingSurface* surface) {
    const float w = getPixelWidth(surface);
    const float h = getPixelHeight(surface);
    // The cast drops the fraction, giving the cell's corner: with w = 4, x = 10 becomes column 2
    // and then 8.
    return Point(w * static_cast<float>(static_cast<int>(p.x / w)),
                 h * static_cast<float>(static_cast<int>(p.y / h)));
}

BasicTool::Point PixelTool::toLocal(float x, float y) const {
    return Point((x - m_offsetX) / m_scaleX, (y - m_offsetY) / m_scaleY);
}

void PixelTool::fillCell(int column, int row, float w, float h, IDrawingSurface* surface) {
    surface->drawRect(m_offsetX + w * m_scaleX * static_cast<float>(column),
                      m_offsetY + h * m_scaleY * static_cast<float>(row), w * m_scaleX, h * m_scaleY);
}

void PixelTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchDown(x, y, surface);
        return;
    }
    m_touching = true;
    const Point local = toLocal(x, y);
    const float w = getPixelWidth(surface);
    const float h = getPixelHeight(surface);
    surface->begin();
    fillCell(static_cast<int>(local.x / std::ceil(w)), static_cast<int>(local.y / std::ceil(h)), w, h,
             surface);
    surface->end();
    // The first move draws its line from this point.
    m_lastPoint = m_smoothedPoint = local;
}

void PixelTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchMove(x, y, surface);
        return;
    }
    Point smoothed = expMovingAvg(toLocal(x, y));
    surface->begin();
    drawGridLine(m_lastPoint, smoothed, surface);
    surface->end();
    m_lastPoint = smoothed;
}

// Bresenham over cells, both end cells included.
void PixelTool::drawGridLine(Point& from, Point& to, IDrawingSurface* surface) {
    const float w = getPixelWidth(surface);
    const float h = getPixelHeight(surface);
    const float cw = std::ceil(w);
    const float ch = std::ceil(h);
    int x = static_cast<int>(from.x / cw);
    int y = static_cast<int>(from.y / ch);
    const int bx = static_cast<int>(to.x / cw);
    const int by = static_cast<int>(to.y / ch);
    const int dx = std::abs(bx - x);
    // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1), dx = 3, dy
    // = -1 and err = 2, and the cells filled are (0,0), (1,0), (2,1), (3,1).
    const int dy = -std::abs(by - y);
    const int sx = x < bx ? 1 : -1;
    const int sy = y < by ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        // Filling comes before the end test, so a move that stays inside one cell still paints it.
        fillCell(x, y, w, h, surface);
        if (x == bx && y == by) return;
        const int e2 = 2 * err;
        if (e2 > dy) {
            err += dy;
            x += sx;
        }
        if (e2 < dx) {
            err += dx;
            y += sy;
        }
    }
}
