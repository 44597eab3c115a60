/*
 * Length, cross product and normalisation of 3D vectors; the cross product works on four lanes at
 * once.
 */
#include "math/Vec3.h"

#include <cmath>

#include "math/Simd.h"

NS_CC_BEGIN

float Vec3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

void Vec3::cross(const Vec3& a, const Vec3& b, Vec3* out) {
    const simd::f4 va = {a.x, a.y, a.z, 0.0f};
    const simd::f4 vb = {b.x, b.y, b.z, 0.0f};
    // Lane 0 comes out as a.y * b.z - a.z * b.y; the fourth lane is padding and is dropped.
    const simd::f4 r = simd::yzx(va) * simd::zxy(vb) - simd::zxy(va) * simd::yzx(vb);
    out->x = r[0];
    out->y = r[1];
    out->z = r[2];
}

void Vec3::normalize() {
    float n = x * x + y * y + z * z;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_TOLERANCE) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
}

NS_CC_END
