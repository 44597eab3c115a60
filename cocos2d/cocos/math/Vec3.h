#pragma once

#include "math/MathBase.h"

NS_CC_BEGIN

class Vec3 {
public:
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

    void set(float xx, float yy, float zz) {
        x = xx;
        y = yy;
        z = zz;
    }
    float length() const;
    static float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    float dot(const Vec3& v) const { return dot(*this, v); }
    // out = a x b, right-handed; out may alias either operand.
    static void cross(const Vec3& a, const Vec3& b, Vec3* out);
    static void subtract(const Vec3& a, const Vec3& b, Vec3* out) {
        out->x = a.x - b.x;
        out->y = a.y - b.y;
        out->z = a.z - b.z;
    }
    // Scales to unit length in place; a vector of length exactly 1 or too short to scale is left alone.
    void normalize();

    Vec3 operator+(const Vec3& v) const { return Vec3(x + v.x, y + v.y, z + v.z); }
    Vec3 operator-(const Vec3& v) const { return Vec3(x - v.x, y - v.y, z - v.z); }
    Vec3 operator-() const { return Vec3(-x, -y, -z); }
    Vec3 operator*(float s) const { return Vec3(x * s, y * s, z * s); }
    bool operator==(const Vec3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const Vec3& v) const { return !(*this == v); }
};

NS_CC_END
