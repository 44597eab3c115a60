#include "SpriteSheetResolution.h"

#include <algorithm>

namespace {

struct Resolution {
    float width;
    float height;
};

constexpr Resolution kDesign{480, 320};
constexpr Resolution kSmall{480, 320};
constexpr Resolution kMedium{1024, 768};
constexpr Resolution kLarge{2048, 1536};

const char kLargeFolder[] = "SpriteSheets/1536x2048/";
const char kMediumFolder[] = "SpriteSheets/768x1024/";

float scaleTo(const Resolution& r) {
    return std::min(r.width / kDesign.width, r.height / kDesign.height);
}

}  // namespace

SpriteSheetResolution SpriteSheetResolution::ForFrameHeight(float height) {
    if (height >= 2048) return {8.0f, kLargeFolder};
    if (height > 768) return {scaleTo(kLarge), kMediumFolder};
    if (height > 320) return {scaleTo(kMedium), kMediumFolder};
    return {scaleTo(kSmall), kMediumFolder};
}
