#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

// A point or direction in the plane, in points with the origin at the bottom left.
class Vec2 {
public:
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

    void set(float xx, float yy) {
        x = xx;
        y = yy;
    }
    float length() const;
    float lengthSquared() const { return x * x + y * y; }
    // Scales to unit length in place; a vector of length exactly 1 or too short to scale is left alone.
    void normalize();
    Vec2 getNormalized() const {
        Vec2 v(*this);
        v.normalize();
        return v;
    }
    float dot(const Vec2& v) const { return x * v.x + y * v.y; }
    // The vector turned a quarter turn counter-clockwise.
    Vec2 getPerp() const { return Vec2(-y, x); }
    // Equal within the float epsilon on both axes.
    bool equals(const Vec2& v) const;

    Vec2 operator+(const Vec2& v) const { return Vec2(x + v.x, y + v.y); }
    Vec2 operator-(const Vec2& v) const { return Vec2(x - v.x, y - v.y); }
    Vec2 operator-() const { return Vec2(-x, -y); }
    Vec2 operator*(float s) const { return Vec2(x * s, y * s); }
    Vec2 operator/(float s) const { return Vec2(x / s, y / s); }
    Vec2& operator+=(const Vec2& v) {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& v) {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    bool operator==(const Vec2& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vec2& v) const { return !(*this == v); }

    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline Vec2 operator*(float s, const Vec2& v) {
    return v * s;
}

// Older name of the zero point, a separate copy kept for code written against it.
extern const Vec2 CCPointZero;

NS_CC_END
