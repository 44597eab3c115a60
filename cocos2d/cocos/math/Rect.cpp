#include "math/Rect.h"

#include <cmath>

NS_CC_BEGIN

const Rect Rect::ZERO(0.0f, 0.0f, 0.0f, 0.0f);

bool Rect::equals(const Rect& r) const {
    return origin.equals(r.origin) && std::fabs(size.width - r.size.width) < MATH_FLOAT_SMALL &&
           std::fabs(size.height - r.size.height) < MATH_FLOAT_SMALL;
}

NS_CC_END
