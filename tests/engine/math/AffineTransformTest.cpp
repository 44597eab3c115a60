/*
 * Checks the 2D affine helpers for concatenation, inversion and the bounding box of a transformed
 * rectangle. Expected values are worked out by hand or taken from the matching 4x4 matrix. The
 * local apply function defines how a transform acts on a point, and the concatenation and
 * inversion tests rely on it.
 */
#include "math/AffineTransform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

using namespace cocos2d;

namespace {

// The pair (a, b) is where the x axis goes and (c, d) where the y axis goes; the translation is
// added last.
Vec2 apply(const AffineTransform& t, Vec2 p) {
    return Vec2(t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty);
}

const AffineTransform kScale2 = {2, 0, 0, 2, 0, 0};
const AffineTransform kMove = {1, 0, 0, 1, 10, 20};

}  // namespace

TEST(AffineTransform, ConcatAppliesFirstArgumentFirst) {
    // Scale then move: (1, 1) -> (2, 2) -> (12, 22).
    EXPECT_EQ(apply(AffineTransformConcat(kScale2, kMove), Vec2(1, 1)), Vec2(12, 22));
    // Move then scale: (1, 1) -> (11, 21) -> (22, 42).
    EXPECT_EQ(apply(AffineTransformConcat(kMove, kScale2), Vec2(1, 1)), Vec2(22, 42));
}

TEST(AffineTransform, InvertUndoesTheTransform) {
    // The determinant is 0.8 * 1.6 + 0.6 * 1.2 = 2, well away from zero, so the round trip loses
    // little precision.
    const AffineTransform t = {0.8f, 0.6f, -1.2f, 1.6f, 5, -7};
    const AffineTransform inv = AffineTransformInvert(t);
    const Vec2 back = apply(inv, apply(t, Vec2(3, 4)));
    EXPECT_NEAR(back.x, 3, 1e-5);
    EXPECT_NEAR(back.y, 4, 1e-5);
}

TEST(AffineTransform, InvertOfSingularIsNotFinite) {
    // The determinant is 1 * 4 - 2 * 2 = 0. The inverse reports no error and returns values that
    // are not finite, so a caller has to rule this case out.
    const AffineTransform inv = AffineTransformInvert({1, 2, 2, 4, 0, 0});
    EXPECT_FALSE(std::isfinite(inv.a));
}

TEST(AffineTransform, RectBoundingBoxOfRotatedRect) {
    // A quarter turn counter-clockwise: (x, y) -> (-y, x).
    const AffineTransform turn = {0, 1, -1, 0, 100, 0};
    // The corners land at x = 100 - y, between 80 and 100, and at y = x, between 0 and 40.
    const Rect box = RectApplyAffineTransform(Rect(0, 0, 40, 20), turn);
    EXPECT_TRUE(box.equals(Rect(80, 0, 20, 40)))
        << box.origin.x << "," << box.origin.y << " " << box.size.width << "x" << box.size.height;
}

TEST(AffineTransform, RectBoxIsComputedInDoublePrecision) {
    // Far-off translation: the single-precision sum a*x + tx would lose the width entirely.
    const AffineTransform far = {1, 0, 0, 1, 16777216.0f, 0};
    // Floats from 16777216 upwards are 2 apart. The left edge 16777216.75 is stored as 16777216
    // and the right edge 16777217.25 as 16777218, so the width is 2 and not 0.5.
    const Rect box = RectApplyAffineTransform(Rect(0.75f, 0, 0.5f, 1), far);
    EXPECT_EQ(box.origin.x, 16777216.0f);
    EXPECT_EQ(box.size.width, 2.0f);
}

TEST(AffineTransform, RectApplyTransformMatchesTheAffineForm) {
    Mat4 m;
    Mat4::createRotation(Quaternion(Vec3(0, 0, 1), 0.3f), &m);
    m.m[12] = 15;
    m.m[13] = -4;
    // With column-major storage, elements 0, 1, 4 and 5 hold the 2D linear part and 12 and 13 the
    // translation.
    const AffineTransform t = {m.m[0], m.m[1], m.m[4], m.m[5], m.m[12], m.m[13]};
    const Rect r(2, 3, 30, 10);
    const Rect a = RectApplyAffineTransform(r, t);
    const Rect b = RectApplyTransform(r, m);
    EXPECT_NEAR(a.origin.x, b.origin.x, 1e-4);
    EXPECT_NEAR(a.origin.y, b.origin.y, 1e-4);
    EXPECT_NEAR(a.size.width, b.size.width, 1e-4);
    EXPECT_NEAR(a.size.height, b.size.height, 1e-4);
}
