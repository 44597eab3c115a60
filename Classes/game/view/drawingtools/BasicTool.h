#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/view/drawingtools/IDrawingTool.h"

// The common base of the drawing tools, used as it is by the pencil. A stroke is smoothed in two
// steps: an exponential moving average of the finger's positions, then cubic Bezier segments
// between the averaged points, subdivided by AGG. The curve runs one move behind the finger and
// the segment towards a stroke's last averaged point is never drawn; replays draw strokes the same
// way, so both players see the same picture.
class BasicTool : public IDrawingTool {
public:
    using Point = Vector2<float>;
    using Points = std::vector<Point>;

    void reset() override;
    void start(IDrawingSurface*) override {}
    void end(IDrawingSurface*) override {}
    void onTouchDown(float x, float y, IDrawingSurface* surface) override;
    void onTouchMove(float x, float y, IDrawingSurface* surface) override;
    void onTouchUp() override;
    void setColor(unsigned int colour, IDrawingSurface* surface) override;
    void setVisualId(std::string& id) override { m_visualId = id; }
    void setNormalizedSize(int size) override { m_normalizedSize = size; }
    void setOffset(float x, float y) override;
    void setAffineValues(float offsetX, float offsetY, float scaleX, float scaleY) override;
    void setEraserEnabled(bool on, IDrawingSurface* surface) override;
    bool getEraserEnabled() override { return m_eraserEnabled; }
    int getBrushSizesCount(std::string&) override { return 4; }
    int getBrushSizeIndex(int index, std::string&) override { return index; }
    std::string getVisualId() override { return m_visualId; }
    void setFilePath(const std::string& path) override { m_filePath = path; }
    bool init(const std::string& path) override;
    Point getLastPoint() override { return m_lastPoint; }

    // The three stroke points become (x, y), which waits as the first end of a curve segment.
    void initPoints(float x, float y);
    // smoothed = p * 0.345 + smoothed * 0.655.
    Point expMovingAvg(const Point& p);
    // b * f + a * (1 - f).
    static Point expMovingAvg(const Point& a, const Point& b, float f);
    // One smoothing step for the finger at p: the points of the curve segment it finishes, if any.
    Points getSmoothedPointsCubic(const Point& p);
    // The subdivision points of the cubic curve from p1 to p4, then p4 (p1 ends the segment before).
    void bezier(const Point& p1, const Point& p2, const Point& p3, const Point& p4, Points& out) const;
    // Whether a w x h stamp at (x, y), turned any way, lies wholly off the surface: it would draw nothing.
    static bool stampOffSurface(float x, float y, float w, float h, IDrawingSurface* surface);

    int getNormalizedSize() const { return m_normalizedSize; }
    unsigned getColor() const { return m_color; }
    bool isTouching() const { return m_touching; }

protected:
    BasicTool() = default;

    bool m_touching = false;
    std::string m_filePath;
    float m_offsetX = 0;
    float m_offsetY = 0;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_aspect = 1;
    Point m_previousPoint;
    Point m_lastPoint;
    Point m_smoothedPoint;
    std::deque<Point> m_points;
    std::deque<Point> m_controlPoints;
    int m_normalizedSize = 160;
    std::string m_visualId;
    unsigned m_color = 0;
    bool m_eraserEnabled = false;
    bool m_cubicSmoothing = true;
    double m_approximationScale = 1.0;
    double m_distanceToleranceSquare = 1.0;
    double m_angleTolerance = 0;
    double m_cuspLimit = 0;
};
