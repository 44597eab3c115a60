/*
 * A plain value of four floats that starts as all zeros, w included.
 */
#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

class Vec4 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    constexpr Vec4() = default;
    constexpr Vec4(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    /* Scales w along with the rest. */
    void scale(float s) {
        x *= s;
        y *= s;
        z *= s;
        w *= s;
    }
    /* Exact, with no tolerance: 0 equals -0, and a vector holding a NaN differs even from itself. */
    bool operator==(const Vec4& v) const { return x == v.x && y == v.y && z == v.z && w == v.w; }
    bool operator!=(const Vec4& v) const { return !(*this == v); }
};

NS_CC_END
