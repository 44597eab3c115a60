#pragma once

// A straight-alpha RGBA picture, top row first: what the painter draws into, the packer copies from
// and the PNG writer stores.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assetgen {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}
    uint8_t* at(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
};

// The smallest rectangle holding every pixel that is not fully transparent; empty (0 x 0 at 0, 0) for
// an image that is transparent throughout.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};
PixelRect opaqueBounds(const Image& image);

}  // namespace assetgen
