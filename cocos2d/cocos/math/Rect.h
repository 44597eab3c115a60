#pragma once

#include "math/Size.h"
#include "math/Vec2.h"

NS_CC_BEGIN

// An axis-aligned rectangle: origin at its bottom-left corner, then its size. Nothing checks for negative
// sizes, so a negative width makes min and max swap roles.
class Rect {
public:
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    void setRect(float x, float y, float w, float h) {
        origin.set(x, y);
        size.setSize(w, h);
    }
    float getMinX() const { return origin.x; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    float getMaxY() const { return origin.y + size.height; }

    // Origins and sizes equal within the float epsilon.
    bool equals(const Rect& r) const;
    // All four edges count as inside.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only touch along an edge or at a corner intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }

    static const Rect ZERO;
};

NS_CC_END
