// The nine-patch border scan on arbitrary images and frame rectangles, including frames that reach past
// the image or lie outside it, as a sprite sheet can describe them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "2d/NinePatchImageParser.h"
#include "platform/Image.h"

using namespace cocos2d;

// Input: width, height (1 to 32), frame x, y, width, height (signed bytes), rotated flag, then pixels.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7) return 0;
    const int width = data[0] % 32 + 1;
    const int height = data[1] % 32 + 1;
    const Rect frame(static_cast<int8_t>(data[2]), static_cast<int8_t>(data[3]), static_cast<int8_t>(data[4]),
                     static_cast<int8_t>(data[5]));
    const bool rotated = data[6] & 1;

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 7; i < size && i - 7 < pixels.size(); ++i) pixels[i - 7] = data[i];
    auto* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false)) {
        NinePatchImageParser parser(image, frame, rotated);
        volatile float x = parser.parseCapInset().origin.x;
        (void)x;
    }
    image->release();
    return 0;
}
