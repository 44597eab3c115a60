/*
 * Finds the box around the visible pixels in one pass over the alpha bytes.
 */
#include "Image.h"

#include <algorithm>

namespace assetgen {

PixelRect opaqueBounds(const Image& image) {
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y)[3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right is still -1 only when no pixel was visible; below, +1 turns inclusive edges into
    // sizes.
    if (right < 0) return {};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace assetgen
