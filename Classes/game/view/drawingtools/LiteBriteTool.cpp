/*
 * Turns touches into pegs on a grid. A touch down draws one cell, and a move draws the cells on
 * the way from the last averaged point to the new one. Both work in two passes, first painting the
 * cells in the clear colour and flushing, then drawing the pegs, and both passes must visit the
 * same cells.
 */
#include "game/view/drawingtools/LiteBriteTool.h"

#include <cstdlib>

#include "game/view/canvas/IDrawingSurface.h"
#include "game/view/canvas/KDTexture.h"

namespace {

constexpr unsigned kBoardColour = 0;
constexpr unsigned kPaperColour = 0xFFFFFF;

int sign(int v) {
    return (v > 0) - (v < 0);
}

}  // namespace

LiteBriteTool* LiteBriteTool::create(const std::string& path, bool squareGrid) {
    auto* tool = new LiteBriteTool(squareGrid);
    if (tool->init(path)) return tool;
    delete tool;
    return nullptr;
}

LiteBriteTool::LiteBriteTool(bool squareGrid) : m_squareGrid(squareGrid) {}

LiteBriteTool::~LiteBriteTool() = default;

bool LiteBriteTool::init(const std::string& path) {
    if (!BasicTool::init(path)) return false;
    m_pegTexture = std::make_unique<KDTexture>();
    // The path is joined directly to the file name, so it has to end with its own separator.
    return m_pegTexture->init((path + "ink_litebrite.png").c_str());
}

void LiteBriteTool::start(IDrawingSurface* surface) {
    surface->clear(kBoardColour);
}

void LiteBriteTool::end(IDrawingSurface* surface) {
    surface->clear(kPaperColour);
}

float LiteBriteTool::getPixelRadius(IDrawingSurface* surface) {
    return surface->getToolSize();
}

// Gives the centre of the cell that holds p, before any row shift. With a radius of 10, x = 47
// lies in column 2, whose centre is 10 + 20 * 2 = 50.
BasicTool::Point LiteBriteTool::getGridPoint(Point& p, IDrawingSurface* surface) {
    const float r = getPixelRadius(surface);
    const float d = 2 * r;
    return Point(r + d * static_cast<float>(static_cast<int>(p.x / d)),
                 r + d * static_cast<float>(static_cast<int>(p.y / d)));
}

int LiteBriteTool::getRowXOffset(Point& snapped, Point& touch, IDrawingSurface* surface) {
    const int r = static_cast<int>(getPixelRadius(surface));
    if (r <= 0) return 0;
    const int row = static_cast<int>(snapped.y) / (2 * r);
    if (row % 2 == 0) return 0;
    // Odd rows shift towards the touch, so the peg still covers it: with radius 10, a touch at 47
    // in the cell centred on 50 moves the peg to 40, which spans 30 to 50.
    return touch.x < snapped.x ? -r : r;
}

void LiteBriteTool::drawCell(const Point& centre, float r, bool clearPass, IDrawingSurface* surface) {
    if (clearPass) {
        surface->drawRect(centre.x - r, centre.y - r, 2 * r, 2 * r);
    } else {
        surface->drawTexture(m_pegTexture.get(), centre.x - r, centre.y - r, 2 * r, 2 * r, true, 0);
    }
}

void LiteBriteTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    m_touching = true;
    Point touch(x, y);
    Point centre = getGridPoint(touch, surface);
    if (!m_squareGrid) centre.x += static_cast<float>(getRowXOffset(centre, touch, surface));
    const float r = getPixelRadius(surface);
    // Kept because the clear pass overwrites the surface's tool colour.
    const unsigned colour = surface->getToolColor();
    // The cell is cleared and composited first, so the peg is not drawn over an older one.
    surface->begin();
    surface->setToolColor(surface->getClearColor());
    drawCell(centre, r, true, surface);
    surface->end();
    surface->flush();
    surface->begin();
    surface->setToolColor(colour);
    drawCell(centre, r, false, surface);
    surface->end();
    // Both points restart at the touch, so the first move neither averages with the previous
    // stroke nor draws a line from it.
    m_lastPoint = m_smoothedPoint = touch;
}

void LiteBriteTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    Point smoothed = expMovingAvg(Point(x, y));
    surface->begin();
    drawGridLine(m_lastPoint, smoothed, surface, true);
    surface->end();
    surface->flush();
    surface->begin();
    drawGridLine(m_lastPoint, smoothed, surface, false);
    surface->end();
    // Advanced only after both passes, which need the same starting point.
    m_lastPoint = smoothed;
}

// The start cell was drawn by the touch down or the move before.
void LiteBriteTool::drawGridLine(Point& from, Point& to, IDrawingSurface* surface, bool clearPass) {
    const unsigned colour = surface->getToolColor();
    if (clearPass) surface->setToolColor(surface->getClearColor());
    const float r = getPixelRadius(surface);
    const float d = 2 * r;
    // A line has no single touch to shift towards, so its odd rows move by half a cell to the
    // right when it runs right, otherwise to the left.
    const int motion = sign(static_cast<int>(to.x - from.x));
    const Point a = getGridPoint(from, surface);
    const Point b = getGridPoint(to, surface);
    // Dividing a centre by the cell width and truncating gives back the cell index: 50 / 20
    // becomes 2.
    int x = static_cast<int>(a.x / d);
    int y = static_cast<int>(a.y / d);
    const int x1 = static_cast<int>(b.x / d);
    const int y1 = static_cast<int>(b.y / d);
    const int dx = std::abs(x1 - x);
    const int dy = std::abs(y1 - y);
    const int sx = sign(x1 - x);
    const int sy = sign(y1 - y);
    const int cell = static_cast<int>(d);
    auto draw = [&](int cx, int cy) {
        Point centre(r + d * static_cast<float>(cx), r + d * static_cast<float>(cy));
        if (!m_squareGrid && cell > 0 && (static_cast<int>(centre.y) / cell) % 2 != 0) {
            centre.x += motion > 0 ? r : -r;
        }
        drawCell(centre, r, clearPass, surface);
    };
    // An integer line walk along the longer axis. For dx = 3 and dy = 1 from (0, 0), err starts at
    // 1 and the cells are (1, 0), (2, 1) and (3, 1). When both ends share a cell, neither branch
    // runs and nothing is drawn.
    if (dx < dy && dy > 0) {
        int err = dy / 2;
        y += sy;
        for (int i = 0; i < dy; ++i, y += sy) {
            err += dx;
            if (err >= dy) {
                x += sx;
                err -= dy;
            }
            draw(x, y);
        }
    } else if (dx > 0) {
        int err = dx / 2;
        x += sx;
        for (int i = 0; i < dx; ++i, x += sx) {
            err += dy;
            if (err >= dx) {
                y += sy;
                err -= dx;
            }
            draw(x, y);
        }
    }
    // The peg pass that follows draws in this colour.
    if (clearPass) surface->setToolColor(colour);
}
