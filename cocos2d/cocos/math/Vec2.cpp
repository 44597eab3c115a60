/*
 * Measures, normalises and compares plane vectors, and defines the shared zero and anchor
 * constants.
 */
#include "math/Vec2.h"

#include <cfloat>
#include <cmath>

NS_CC_BEGIN

const Vec2 Vec2::ZERO(0.0f, 0.0f);
// Anchors are fractions of a width and a height: (0, 0) is the bottom left, (1, 1) the top right.
const Vec2 Vec2::ANCHOR_MIDDLE(0.5f, 0.5f);
const Vec2 Vec2::ANCHOR_BOTTOM_LEFT(0.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_LEFT(0.0f, 1.0f);
const Vec2 Vec2::ANCHOR_BOTTOM_RIGHT(1.0f, 0.0f);
const Vec2 Vec2::ANCHOR_TOP_RIGHT(1.0f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_RIGHT(1.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_LEFT(0.0f, 0.5f);
const Vec2 Vec2::ANCHOR_MIDDLE_TOP(0.5f, 1.0f);
const Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM(0.5f, 0.0f);

const Vec2 CCPointZero;

float Vec2::length() const {
    return std::sqrt(x * x + y * y);
}

void Vec2::normalize() {
    float n = x * x + y * y;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    // Keeps a zero vector from a division by zero; (3, 4) passes and becomes (0.6, 0.8).
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
}

bool Vec2::equals(const Vec2& v) const {
    return std::fabs(x - v.x) < FLT_EPSILON && std::fabs(y - v.y) < FLT_EPSILON;
}

NS_CC_END
