/*
 * Compares sizes with a strict FLT_EPSILON tolerance and defines the two zero sizes.
 */
#include "math/Size.h"

#include <cfloat>
#include <cmath>

NS_CC_BEGIN

const Size Size::ZERO(0.0f, 0.0f);
const Size CCSizeZero;

bool Size::equals(const Size& s) const {
    return std::fabs(width - s.width) < FLT_EPSILON && std::fabs(height - s.height) < FLT_EPSILON;
}

NS_CC_END
