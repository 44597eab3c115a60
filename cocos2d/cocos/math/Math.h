#pragma once

// All of the engine's math value types in one include.
#include "math/AffineTransform.h"
#include "math/Frustum.h"
#include "math/GeometryFromString.h"
#include "math/Mat4.h"
#include "math/MathBase.h"
#include "math/Plane.h"
#include "math/Quaternion.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
