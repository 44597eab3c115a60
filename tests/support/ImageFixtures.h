#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small encoded images and compressed buffers made with the installed libraries, for tests that
// decode them.
namespace cctest {

using Bytes = std::vector<uint8_t>;

struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    Bytes rows;                         // packed rows in the PNG's own layout (big-endian for 16 bits)
    std::vector<uint8_t> paletteRgb;    // 3 bytes per entry, palette images only
    std::vector<uint8_t> transparency;  // tRNS alphas, palette images only
};

Bytes encodePng(const PngSpec& spec);
// components 1 (grey) or 3 (RGB), quality 0..100.
Bytes encodeJpeg(int width, int height, int components, const Bytes& pixels, int quality = 100);
// 8-bit RGBA, uncompressed strips.
Bytes encodeTiffRgba(int width, int height, const Bytes& rgba);
// Lossless; alpha selects RGBA input (4 bytes per pixel) or RGB (3).
Bytes encodeWebpLossless(int width, int height, const Bytes& pixels, bool alpha);

Bytes zlibCompress(const Bytes& data);
Bytes gzipCompress(const Bytes& data, int level = 9);
// A plain CCZ container around data; version and declared length can be forged.
Bytes makeCCZ(const Bytes& data, uint16_t version = 2, int64_t declaredLength = -1);

std::string toString(const Bytes& bytes);

}  // namespace cctest
