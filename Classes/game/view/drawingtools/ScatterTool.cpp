/*
 * Scatters groups of randomly offset stamps at even steps along a stroke, with a stamp size that
 * follows the length of each move. Touch down seeds the generator, clears the stroke state and
 * draws a single stamp. A move measures its smoothed path, works out a start and an end size, and
 * hands each piece to scatterWalk, which calls scatterAtPoint at each step. Both rely on the
 * caller's begin and end on the surface, and m_carried takes leftover distance from piece to
 * piece.
 */
#include "game/view/drawingtools/ScatterTool.h"

#include <algorithm>
#include <cmath>

#include "game/view/canvas/IDrawingSurface.h"

namespace {

constexpr int kToolId = 12;

}  // namespace

ScatterTool* ScatterTool::create(const boost::shared_ptr<TRQJsonObject>& config, const std::string& path) {
    if (!config) return nullptr;
    auto* tool = new ScatterTool();
    if (!tool->init(path)) {
        delete tool;
        return nullptr;
    }
    tool->addModulesFor(config, kToolId);
    return tool;
}

void ScatterTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchDown(x, y, surface);
        return;
    }
    // The seed comes from the touch position alone, so equal touches give equal random choices:
    // (10.3, 20.4) sums to 30.7 and seeds 31.
    m_current->setRandomSeed(static_cast<int>(std::lround(x + y)));
    // With distance 0 getBrushSizeScaled returns the plain size, so the last move of the stroke
    // before has no effect on this stamp.
    m_current->setMoveDistance(0);
    const float size = m_current->getBrushSizeScaled(surface->getToolSize());
    m_previousSmoothed = Point(x, y);
    initPoints(x, y);
    m_touching = true;
    m_carried = 0;
    m_pathLength = 0;
    // A randomly rotated brush starts with an upright stamp, and no random number is used up for
    // it.
    const float rotation = m_current->randomizeRotation ? 0 : m_current->getRotation();
    KDTexture* texture = m_current->getTexture();
    if (!texture) return;
    surface->begin();
    surface->drawTexture(texture, x - size / 2, y - size / 2, size, size, m_current->tintColor, rotation);
    surface->end();
}

void ScatterTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    if (m_eraserEnabled) {
        BasicTool::onTouchMove(x, y, surface);
        return;
    }
    const float toolSize = surface->getToolSize();
    const float size = m_current->getBrushSizeScaled(toolSize);
    const float step = m_current->getStepSize(size, m_normalizedSize);
    m_walked = 0;
    // This must stay the same test as in movePoints, as it picks the start point that goes with
    // the points returned there.
    const bool curved = static_cast<double>(size) > 4.0 * step && m_cubicSmoothing;
    Point from = curved ? m_previousPoint : m_lastPoint;
    const Points points = movePoints(Point(x, y), size, step);
    m_pathLength = 0;
    Point at = from;
    for (const Point& p : points) {
        m_pathLength += (p - at).length();
        at = p;
    }
    // The module still holds the distance of the move before, so this size continues from that
    // move; the end size uses the new distance.
    m_startSize = m_current->getBrushSizeScaled(toolSize);
    m_current->setMoveDistance((m_smoothedPoint - m_previousSmoothed).length());
    m_endSize = m_current->getBrushSizeScaled(toolSize);
    surface->begin();
    bool drawn = false;
    for (const Point& to : points) {
        drawn = scatterWalk(from, to, step, surface) || drawn;
        from = to;
    }
    surface->end();
    // The stroke points advance only after a stamp. Otherwise the next move starts from the same
    // point, and the carry is cleared so that this length is not counted twice.
    if (drawn) {
        m_previousPoint = m_lastPoint;
        m_lastPoint = m_smoothedPoint;
    } else {
        m_carried = 0;
    }
    m_walked = 0;
    m_previousSmoothed = m_smoothedPoint;
}

bool ScatterTool::scatterWalk(const Point& a, const Point& b, float step, IDrawingSurface* surface) {
    // As with the stamps: a spacing of 0 or less would never end.
    if (!(step > 0)) return false;
    const float old = m_carried;
    const Point delta = b - a;
    const float length = delta.length();
    m_carried += length;
    // Leaves before the division by length below.
    if (length == 0) return false;
    const Point direction = delta * (1 / length);
    // Set before any stamp of the piece, since getRotation returns this angle for brushes that
    // follow the heading.
    m_current->setHeadingVector(direction.x, direction.y);
    if (m_carried < step) return false;
    // Distance left from earlier pieces shortens the way to the first stamp: with 6 left, step 10
    // and length 20, stamps fall at 4 and 14, and 6 is carried on.
    float first = std::max(old, 0.0f);
    float along = 0;
    while (m_carried >= step) {
        m_carried -= step;
        m_walked += step - first;
        along += step - first;
        first = 0;
        const Point point = a + direction * along;
        const float share = m_pathLength > 0 ? m_walked / m_pathLength : 0;
        const float size = m_startSize + share * (m_endSize - m_startSize);
        scatterAtPoint(point.x - size / 2, point.y - size / 2, size, size, surface);
    }
    return true;
}

void ScatterTool::scatterAtPoint(float x, float y, float w, float h, IDrawingSurface* surface) {
    const int count = m_current->getScatterCount();
    for (int i = 0; i < count; ++i) {
        const Vector2<float> o = m_current->getOffset(w, m_normalizedSize);
        const float rotation = m_current->getRotation();
        // A peer's stroke may run far off the canvas: stamps there are left out, not queued.
        if (stampOffSurface(x + o.x, y + o.y, w, h, surface)) continue;
        // The image is fetched for each stamp, so one group can mix several images.
        surface->drawTexture(m_current->getTexture(), x + o.x, y + o.y, w, h, m_current->tintColor, rotation);
    }
}
