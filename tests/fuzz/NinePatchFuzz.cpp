// The nine-patch border scan on arbitrary images and frame rectangles, as a sprite sheet can state
// them: any float, NaN and infinities included, reaching past the image, far outside it, rotated.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "2d/NinePatchImageParser.h"
#include "platform/Image.h"

using namespace cocos2d;

// Input: width, height (1 to 32), the frame's x, y, width and height as four floats in the machine's
// byte order, a rotated flag, then pixels (RGBA).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kHeader = 2 + 4 * sizeof(float) + 1;
    if (size < kHeader) return 0;
    const int width = data[0] % 32 + 1;
    const int height = data[1] % 32 + 1;
    float values[4];
    memcpy(values, data + 2, sizeof(values));
    const Rect frame(values[0], values[1], values[2], values[3]);
    const bool rotated = data[kHeader - 1] & 1;

    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = kHeader; i < size && i - kHeader < pixels.size(); ++i) pixels[i - kHeader] = data[i];
    auto* image = new Image();
    if (image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8, false)) {
        NinePatchImageParser parser(image, frame, rotated);
        volatile float x = parser.parseCapInset().origin.x;
        (void)x;
    }
    image->release();
    return 0;
}
