#include "SpriteSheetResolution.h"

#include <algorithm>

namespace {

struct Resolution {
    float width;
    float height;
};

constexpr Resolution kDesign{480, 320};
constexpr Resolution kMedium{1024, 768};
constexpr Resolution kLarge{2048, 1536};

const char kLargeFolder[] = "SpriteSheets/1536x2048/";
const char kMediumFolder[] = "SpriteSheets/768x1024/";

float scaleTo(const Resolution& r) {
    return std::min(r.width / kDesign.width, r.height / kDesign.height);
}

}  // namespace

SpriteSheetResolution SpriteSheetResolution::ForFrameHeight(float height) {
    // The content scale is the pixel density the folder's pictures were made for, whatever the frame:
    // the view's own scale already maps design points onto the frame, so any other factor would draw
    // every picture larger or smaller than the point size the layouts are made for.
    if (height >= 2048) return {scaleTo(kLarge), kLargeFolder};
    return {scaleTo(kMedium), kMediumFolder};
}
