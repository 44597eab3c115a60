#include "Packer.h"

#include <algorithm>
#include <stdexcept>

namespace assetgen {

namespace {

constexpr int kExtrude = 1;
constexpr int kGap = 1;  // transparent pixels between two extruded regions
constexpr int kMaxTexture = 8192;

struct Item {
    const PackInput* input;
    PixelRect trim;
    bool rotated;
    int regionW, regionH;  // in the texture, with rotation
    int x = 0, y = 0;
};

// GL ES 2.0 takes textures of any size when they are not mipmapped or repeated, which sheets never
// are; a multiple of four keeps rows aligned for the upload.
int roundUpToFour(int v) { return (v + 3) / 4 * 4; }

// Shelf packing in the given width; returns the height used, or -1 when a region is wider.
int shelfPack(std::vector<Item>& items, int width) {
    const int border = kExtrude + kGap;
    int x = border, y = border, shelf = 0;
    for (Item& item : items) {
        const int w = item.regionW + 2 * border - kGap;
        if (item.regionW + 2 * border > width) return -1;
        if (x + w + kGap > width) {
            x = border;
            y += shelf;
            shelf = 0;
        }
        item.x = x;
        item.y = y;
        x += item.regionW + 2 * kExtrude + kGap;
        shelf = std::max(shelf, item.regionH + 2 * kExtrude + kGap);
    }
    return y + shelf + kExtrude;
}

void copyRegion(const Item& item, Image& texture) {
    const Image& src = item.input->image;
    const PixelRect& t = item.trim;
    for (int v = 0; v < t.height; ++v) {
        for (int u = 0; u < t.width; ++u) {
            // Turned clockwise: the frame's top row becomes the region's right column.
            const int px = item.rotated ? item.x + t.height - 1 - v : item.x + u;
            const int py = item.rotated ? item.y + u : item.y + v;
            std::copy_n(src.at(t.x + u, t.y + v), 4, texture.at(px, py));
        }
    }
    // Repeat the region's outer pixels one step outward, corners included.
    for (int e = 1; e <= kExtrude; ++e) {
        for (int py = item.y - e; py < item.y + item.regionH + e; ++py) {
            const int sy = std::clamp(py, item.y, item.y + item.regionH - 1);
            for (int px = item.x - e; px < item.x + item.regionW + e; ++px) {
                const bool inside = py >= item.y && py < item.y + item.regionH && px >= item.x &&
                                    px < item.x + item.regionW;
                if (inside) continue;
                const int sx = std::clamp(px, item.x, item.x + item.regionW - 1);
                std::copy_n(texture.at(sx, sy), 4, texture.at(px, py));
            }
        }
    }
}

}  // namespace

PackedSheet pack(std::vector<PackInput> inputs) {
    std::sort(inputs.begin(), inputs.end(), [](const PackInput& a, const PackInput& b) { return a.name < b.name; });
    std::vector<Item> items;
    for (const PackInput& in : inputs) {
        PixelRect trim = in.trim ? opaqueBounds(in.image) : PixelRect{0, 0, in.image.width, in.image.height};
        // A picture that is transparent throughout keeps one pixel, so that its frame still exists.
        if (trim.width == 0) trim = {0, 0, 1, 1};
        const bool rotated = in.rotate && trim.height > trim.width;
        items.push_back({&in, trim, rotated, rotated ? trim.height : trim.width, rotated ? trim.width : trim.height});
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.regionH != b.regionH) return a.regionH > b.regionH;
        return a.regionW > b.regionW;
    });

    int bestWidth = 0, bestHeight = 0;
    long long bestArea = -1;
    for (int width = 64; width <= kMaxTexture; width += width / 4) {
        const int used = shelfPack(items, roundUpToFour(width));
        if (used < 0) continue;
        const int height = roundUpToFour(used);
        if (height > kMaxTexture) continue;
        const long long area = static_cast<long long>(roundUpToFour(width)) * height;
        if (bestArea < 0 || area < bestArea || (area == bestArea && std::abs(roundUpToFour(width) - height) < std::abs(bestWidth - bestHeight))) {
            bestArea = area;
            bestWidth = roundUpToFour(width);
            bestHeight = height;
        }
    }
    if (bestArea < 0) throw std::runtime_error("the frames do not fit one texture");
    shelfPack(items, bestWidth);

    PackedSheet sheet;
    sheet.texture = Image(bestWidth, bestHeight);
    for (const Item& item : items) {
        copyRegion(item, sheet.texture);
        const Image& src = item.input->image;
        PackedFrame f;
        f.name = item.input->name;
        f.x = item.x;
        f.y = item.y;
        f.width = item.trim.width;
        f.height = item.trim.height;
        f.rotated = item.rotated;
        f.offsetX = (item.trim.x + item.trim.width / 2.0) - src.width / 2.0;
        f.offsetY = src.height / 2.0 - (item.trim.y + item.trim.height / 2.0);
        f.sourceRect = item.trim;
        f.sourceWidth = src.width;
        f.sourceHeight = src.height;
        sheet.frames.push_back(f);
    }
    std::sort(sheet.frames.begin(), sheet.frames.end(),
              [](const PackedFrame& a, const PackedFrame& b) { return a.name < b.name; });
    return sheet;
}

}  // namespace assetgen
