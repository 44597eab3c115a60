/*
 * Compares rectangles by origin and size, each number within FLT_EPSILON, and defines the zero
 * rectangle.
 */
#include "math/Rect.h"

#include <cfloat>
#include <cmath>

NS_CC_BEGIN

const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Rect::equals(const Rect& r) const {
    return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < FLT_EPSILON &&
           std::fabs(size.height - r.size.height) < FLT_EPSILON;
}

NS_CC_END
