/*
 * Converts RGB bytes to hue, saturation and lightness once, in the constructor, and computes the
 * sort key that operator< compares.
 */
#include "HSLColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Bit k of red to bit 3k, of green to 3k + 1, of blue to 3k + 2.
uint32_t mortonOf(uint8_t red, uint8_t green, uint8_t blue) {
    uint32_t code = 0;
    for (unsigned k = 0; k < 8; ++k) {
        // For example red 3, green 1, blue 0 sets bits 0 and 3 for red and bit 1 for green, giving
        // 11.
        code |= ((red >> k) & 1u) << (3 * k);
        code |= ((green >> k) & 1u) << (3 * k + 1);
        code |= ((blue >> k) & 1u) << (3 * k + 2);
    }
    return code;
}

}  // namespace

// The code has 24 bits, at most 16777215, so a float holds it exactly and distinct colours keep
// distinct keys.
HSLColor::HSLColor(uint8_t red, uint8_t green, uint8_t blue)
    : sortKey(static_cast<float>(mortonOf(red, green, blue))) {
    const float r = red / 255.0f;
    const float g = green / 255.0f;
    const float b = blue / 255.0f;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    lightness = (max + min) / 2;
    // Greys stop here, as delta would be 0 and is divided by below.
    if (max == min) return;
    const float delta = max - min;
    saturation = lightness < 0.5f ? delta / (max + min) : delta / (2 - max - min);
    float h = 0;
    if (max == r) {
        h = (g - b) / delta;
    } else if (max == g) {
        h = (b - r) / delta + 2;
    } else {
        h = (r - g) / delta + 4;
    }
    h /= 6;
    // Magenta (255, 0, 255) gives h = -1, then -1/6, wrapped to 5/6: hue 300.
    if (h < 0) h += 1;
    hue = h * 360;
    angle = static_cast<float>(M_PI - static_cast<double>(hue) * M_PI / 180.0);
}
