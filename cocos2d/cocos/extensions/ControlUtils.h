#pragma once

#include "math/Rect.h"

NS_CC_BEGIN

namespace extension {

class ControlUtils {
public:
    // The smallest rectangle that contains both.
    static Rect RectUnion(const Rect& src1, const Rect& src2);
};

}  // namespace extension

NS_CC_END
