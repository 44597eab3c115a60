/*
 * Computes the rectangle covering two others from the lower minimum and higher maximum on each
 * axis.
 */
#include "extensions/ControlUtils.h"

#include <algorithm>

NS_CC_BEGIN

namespace extension {

// An empty rectangle gets no special treatment: its position still stretches the result.
Rect ControlUtils::RectUnion(const Rect& src1, const Rect& src2) {
    float x = std::min(src1.getMinX(), src2.getMinX());
    float y = std::min(src1.getMinY(), src2.getMinY());
    // Spans 0..10 and 5..20 give x = 0 and width 20 - 0 = 20.
    float width = std::max(src1.getMaxX(), src2.getMaxX()) - x;
    float height = std::max(src1.getMaxY(), src2.getMaxY()) - y;
    return Rect(x, y, width, height);
}

}  // namespace extension

NS_CC_END
