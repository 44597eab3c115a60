/*
 * Builds rotations from an axis and an angle or from a matrix, and rescales quaternions to unit
 * length.
 */
#include "math/Quaternion.h"

#include <cmath>

#include "math/Mat4.h"
#include "math/Vec3.h"

NS_CC_BEGIN

void Quaternion::normalize() {
    float n = x * x + y * y + z * z + w * w;
    if (n == 1.0f) return;
    n = std::sqrt(n);
    if (n < MATH_EPSILON) return;
    n = 1.0f / n;
    x *= n;
    y *= n;
    z *= n;
    w *= n;
}

void Quaternion::createFromAxisAngle(const Vec3& axis, float angle, Quaternion* out) {
    // The half angle goes in: a quarter turn about z gives z and w of about 0.707 each.
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    Vec3 n(axis);
    n.normalize();
    out->x = n.x * s;
    out->y = n.y * s;
    out->z = n.z * s;
    out->w = std::cos(half);
}

void Quaternion::createFromRotationMatrix(const Mat4& m, Quaternion* out) {
    m.getRotation(out);
}

NS_CC_END
