#pragma once

#include "math/Plane.h"

NS_CC_BEGIN

// The six planes of a camera's view volume. Only cameras hold one; nothing tests against it.
class Frustum {
public:
    Frustum() = default;

    const Plane& getPlane(int i) const { return _plane[i]; }
    bool isClipZ() const { return _clipZ; }
    bool isInitialized() const { return _initialized; }
    void setClipZ(bool clipZ) { _clipZ = clipZ; }

private:
    Plane _plane[6];
    bool _clipZ = true;
    bool _initialized = false;
};

NS_CC_END
