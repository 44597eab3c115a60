#include "math/Size.h"

#include <cmath>

NS_CC_BEGIN

const Size Size::ZERO(0.0f, 0.0f);
const Size CCSizeZero;

bool Size::equals(const Size& s) const {
    return std::fabs(width - s.width) < MATH_FLOAT_SMALL && std::fabs(height - s.height) < MATH_FLOAT_SMALL;
}

NS_CC_END
