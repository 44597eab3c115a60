/*
 * Builds small PNG images in memory: the picture's type picks side and colour, the pixel rows are
 * compressed with zlib, and each part is framed as a PNG chunk; every call encodes afresh.
 */
#include "BadgePictures.h"

#include <zlib.h>

#include <cstdint>

namespace gameserver {

namespace {

// Most significant byte first, as PNG requires: 64 becomes 00 00 00 40.
void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xff));
}

// The length counts the data alone, but the CRC covers the type too. The type must have at least
// four characters.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

std::string FlatPng(uint32_t side, uint8_t r, uint8_t g, uint8_t b) {
    std::string rows;
    for (uint32_t y = 0; y < side; ++y) {
        // Each row opens with filter byte 0 (unfiltered), so 64 pixels take 1 + 64 * 3 = 193
        // bytes.
        rows.push_back('\0');
        for (uint32_t x = 0; x < side; ++x)
            rows += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packedSize, '\0');
    if (compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                 reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size())) != Z_OK) {
        // Callers see the same empty text as for an unknown type.
        return "";
    }
    // compress has set packedSize to the real length; the unused tail must not enter IDAT.
    packed.resize(packedSize);
    std::string header;
    PutBigEndian(header, side);
    PutBigEndian(header, side);
    // 8 bits per channel, RGB, default compression, filter and no interlace.
    header += {8, 2, 0, 0, 0};
    std::string png("\x89PNG\r\n\x1a\n", 8);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string BadgePicture(const std::string& type) {
    if (type == "se") return FlatPng(64, 0x6c, 0x8e, 0xb0);
    if (type == "sf") return FlatPng(64, 0xf2, 0xc0, 0x1e);
    if (type == "l") return FlatPng(128, 0x3d, 0xca, 0x00);
    return "";
}

}  // namespace gameserver
