#pragma once

#include "math/Vec3.h"

NS_CC_BEGIN

// A plane given by its normal and its distance from the origin along that normal.
class Plane {
public:
    Plane() = default;
    Plane(const Vec3& normal, float distance) : _normal(normal), _dist(distance) {}

    const Vec3& getNormal() const { return _normal; }
    float getDist() const { return _dist; }

private:
    Vec3 _normal{0.0f, 0.0f, 1.0f};
    float _dist = 0.0f;
};

NS_CC_END
