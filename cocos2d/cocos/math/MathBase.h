#pragma once

#include "platform/PlatformMacros.h"

// Shared limits of the math types: below MATH_TOLERANCE a vector is too short to normalise and a matrix
// counts as singular; MATH_EPSILON guards the quaternion length, the perspective angle and the
// decomposition trace. The equality tests use the float epsilon (FLT_EPSILON).
#define MATH_TOLERANCE 2e-37f
#define MATH_EPSILON 0.000001f
#define MATH_PIOVER2 1.57079632679489661923f

// Degree and radian factors as the engine's node transforms use them.
#define MATH_DEG_TO_RAD(x) ((x)*0.017453292f)
#define MATH_RAD_TO_DEG(x) ((x)*57.29578f)
