/*
 * Combines and inverts 2D affine maps and finds the bounding box of a transformed rectangle. Both
 * rectangle functions go through one template, which maps the four corners with the applyToPoint
 * overload for its transform type and then takes the extremes.
 */
#include "math/AffineTransform.h"

#include <algorithm>

#include "math/Mat4.h"
#include "math/Vec4.h"

NS_CC_BEGIN

AffineTransform AffineTransformConcat(const AffineTransform& t1, const AffineTransform& t2) {
    // The translation of t1 passes through t2's linear part: moving by 5 and then scaling by 2
    // gives tx = 10, while the opposite order gives 5.
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform AffineTransformInvert(const AffineTransform& t) {
    // Reciprocal of the determinant. For a scale of 2 with tx = 6, k is 0.25, so the inverse has a
    // = 0.5 and tx = 0.25 * (0 - 2 * 6) = -3.
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return {
        k * t.d, -k * t.b, -k * t.c, k * t.a, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
}

namespace {

// Each corner is mapped in double precision and rounded once, so boxes of far-off nodes stay tight.
Vec2 applyToPoint(float x, float y, const AffineTransform& t) {
    return Vec2(float(double(t.a) * x + double(t.c) * y + t.tx),
                float(double(t.b) * x + double(t.d) * y + t.ty));
}

Rect boundingBox(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3) {
    const float minX = std::min(std::min(p0.x, p1.x), std::min(p2.x, p3.x));
    const float maxX = std::max(std::max(p0.x, p1.x), std::max(p2.x, p3.x));
    const float minY = std::min(std::min(p0.y, p1.y), std::min(p2.y, p3.y));
    const float maxY = std::max(std::max(p0.y, p1.y), std::max(p2.y, p3.y));
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 applyToPoint(float x, float y, const Mat4& m) {
    // w = 1 lets the matrix's translation take effect. The result is not divided by the
    // transformed w, so a perspective matrix gets no projection here.
    Vec4 v(x, y, 0.0f, 1.0f);
    m.transformVector(&v);
    return Vec2(v.x, v.y);
}

template <typename Transform>
Rect applyToRect(const Rect& r, const Transform& t) {
    const float left = r.getMinX();
    const float right = r.getMaxX();
    const float bottom = r.getMinY();
    const float top = r.getMaxY();
    // Two opposite corners would not do once the map rotates or skews. A quarter turn (a = 0, b =
    // 1, c = -1, d = 0) takes the rectangle (0, 0, 2, 1) to (-1, 0, 1, 2).
    return boundingBox(applyToPoint(left, top, t), applyToPoint(right, top, t), applyToPoint(left, bottom, t),
                       applyToPoint(right, bottom, t));
}

}  // namespace

Rect RectApplyAffineTransform(const Rect& rect, const AffineTransform& t) {
    return applyToRect(rect, t);
}

Rect RectApplyTransform(const Rect& rect, const Mat4& m) {
    return applyToRect(rect, m);
}

NS_CC_END
