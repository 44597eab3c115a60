/*
 * Turns touches into smooth strokes on a drawing surface. A touch down plants the first point and
 * draws a dot; each move is averaged with the earlier ones and fed to a chain of cubic curves,
 * whose flattened points become line segments. The point and control queues carry the chain from
 * one move to the next, and touch up empties them.
 */
#include "game/view/drawingtools/BasicTool.h"

#include <agg_curves.h>

#include <algorithm>
#include <cmath>

#include "game/view/canvas/IDrawingSurface.h"

namespace {

// The two weights add up to 1, so the average stays between the old and new positions.
constexpr float kNewWeight = 0.345f;
constexpr float kOldWeight = 0.655f;
constexpr float kControlReach = 0.25f;

}  // namespace

void BasicTool::reset() {
    m_points.clear();
    m_controlPoints.clear();
    m_touching = false;
}

void BasicTool::onTouchUp() {
    reset();
}

bool BasicTool::init(const std::string& path) {
    setFilePath(path);
    return true;
}

void BasicTool::setOffset(float x, float y) {
    m_offsetX = x;
    m_offsetY = y;
}

void BasicTool::setAffineValues(float offsetX, float offsetY, float scaleX, float scaleY) {
    m_offsetX = offsetX;
    m_offsetY = offsetY;
    m_scaleX = scaleX;
    m_scaleY = scaleY;
    m_aspect = scaleY / scaleX;
}

void BasicTool::initPoints(float x, float y) {
    // Seeding the average here keeps the previous stroke's last position out of this one.
    m_previousPoint = m_lastPoint = m_smoothedPoint = Point(x, y);
    m_points.push_back(Point(x, y));
}

void BasicTool::onTouchDown(float x, float y, IDrawingSurface* surface) {
    m_touching = true;
    initPoints(x, y);
    surface->begin();
    // A dot under the finger: a tap shows, and the curve that follows starts on it.
    surface->drawCircle(x, y);
    surface->moveTo(x, y);
    surface->end();
}

void BasicTool::onTouchMove(float x, float y, IDrawingSurface* surface) {
    surface->begin();
    for (const Point& p : getSmoothedPointsCubic(Point(x, y))) surface->lineTo(p.x, p.y);
    surface->end();
    // Must follow the smoothing call above, which moves m_smoothedPoint.
    m_previousPoint = m_lastPoint;
    m_lastPoint = m_smoothedPoint;
}

void BasicTool::setColor(unsigned int colour, IDrawingSurface* surface) {
    // Stored first, because switching the eraser off sends m_color to the surface.
    m_color = colour;
    if (m_eraserEnabled) {
        setEraserEnabled(false, surface);
    } else {
        surface->setToolColor(colour);
    }
}

void BasicTool::setEraserEnabled(bool on, IDrawingSurface* surface) {
    m_eraserEnabled = on;
    // Erasing is painting in the surface's clear colour; m_color is kept for when the eraser goes
    // off.
    surface->setToolColor(on ? surface->getClearColor() : m_color);
}

// A turned stamp reaches at most its diagonal from its corner; a whole size of margin covers that.
bool BasicTool::stampOffSurface(float x, float y, float w, float h, IDrawingSurface* surface) {
    // With a 10 by 10 stamp on a surface 100 wide, x below -20 or above 110 counts as off.
    const float reach = std::max(std::fabs(w), std::fabs(h));
    return x + reach + w < 0 || y + reach + h < 0 || x - reach > surface->getWidth() ||
           y - reach > surface->getHeight();
}

BasicTool::Point BasicTool::expMovingAvg(const Point& p) {
    // After a touch at 0, two moves to 100 give 34.5 and then about 57.1.
    m_smoothedPoint = p * kNewWeight + m_smoothedPoint * kOldWeight;
    return m_smoothedPoint;
}

BasicTool::Point BasicTool::expMovingAvg(const Point& a, const Point& b, float f) {
    return b * f + a * (1 - f);
}

BasicTool::Points BasicTool::getSmoothedPointsCubic(const Point& p) {
    Points out;
    const Point s = expMovingAvg(p);
    if (m_points.empty()) m_points.push_back(s);
    const Point p0 = m_points.front();
    if (m_points.size() < 2) {
        // The first move yields one control point and no curve: the curve into a point needs the
        // point after it, so drawing trails by one move.
        m_controlPoints.push_back(p0 + (s - p0) * kControlReach);
    } else {
        const Point p1 = m_points[1];
        Point t = s - p0;
        const float length = t.length();
        // Gives t a length of 0.25 along the line from p0 to s; when they coincide t stays zero
        // and both controls fall on p1.
        if (length != 0) t = t * (kControlReach / length);
        // Both controls lie on one line through p1, so neighbouring curves join without a corner.
        // For p0, p1 and s at x = 0, 10 and 30 they are 7.5 and 15.
        m_controlPoints.push_back(p1 - t * (p1 - p0).length());
        m_controlPoints.push_back(p1 + t * (s - p1).length());
    }
    m_points.push_back(s);
    if (m_points.size() >= 3 && m_controlPoints.size() >= 2) {
        bezier(p0, m_controlPoints[0], m_controlPoints[1], m_points[1], out);
        // Leaves two points and one control, the start of the next curve.
        m_points.pop_front();
        m_controlPoints.pop_front();
        m_controlPoints.pop_front();
    }
    return out;
}

void BasicTool::bezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4,
                       Points& out) const {
    agg::curve4_div curve;
    // AGG's squared distance tolerance is (0.5 / scale)^2: this scale gives the tool's tolerance.
    curve.approximation_scale(0.5 / (m_approximationScale * std::sqrt(m_distanceToleranceSquare)));
    curve.angle_tolerance(m_angleTolerance);
    curve.cusp_limit(m_cuspLimit);
    // The settings above come first because init flattens the curve with them.
    curve.init(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, p4.x, p4.y);
    curve.rewind(0);
    double x = 0;
    double y = 0;
    // The first vertex is p1 itself.
    bool first = true;
    while (!agg::is_stop(curve.vertex(&x, &y))) {
        if (first) {
            // Skipped because the surface's pen already stands there, from the touch down or the
            // previous curve.
            first = false;
            continue;
        }
        out.emplace_back(static_cast<float>(x), static_cast<float>(y));
    }
}
