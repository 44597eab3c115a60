#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

class Vec3;
class Mat4;

// A rotation as a unit quaternion (x, y, z, w); the default is no rotation.
class Quaternion {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float xx, float yy, float zz, float ww) : x(xx), y(yy), z(zz), w(ww) {}
    // A rotation of angle radians about axis (which need not be of unit length).
    Quaternion(const Vec3& axis, float angle) { createFromAxisAngle(axis, angle, this); }

    void set(float xx, float yy, float zz, float ww) {
        x = xx;
        y = yy;
        z = zz;
        w = ww;
    }
    // Divides by the length, unless it is exactly 1 or too short to divide by.
    void normalize();

    static void createFromAxisAngle(const Vec3& axis, float angle, Quaternion* out);
    static void createFromRotationMatrix(const Mat4& m, Quaternion* out);

    bool operator==(const Quaternion& q) const { return x == q.x && y == q.y && z == q.z && w == q.w; }
    bool operator!=(const Quaternion& q) const { return !(*this == q); }
};

NS_CC_END
