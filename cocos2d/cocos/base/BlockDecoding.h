#pragma once

#include <cstdint>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// Pieces shared by the 4x4-block decoders (S3TC and ATC).

inline uint16_t readLE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Bytes of a whole image of 4x4 blocks; a side shorter than one block holds none.
inline int64_t blockEncodedSize(int pixelsWidth, int pixelsHeight, int blockBytes) {
    if (pixelsWidth < 4 || pixelsHeight < 4) return 0;
    return static_cast<int64_t>(pixelsWidth / 4) * (pixelsHeight / 4) * blockBytes;
}

// Walks the blocks row by row, handing each its encoded bytes and the top-left RGBA pixel it fills
// in an image of pixelsWidth * 4 bytes per row.
template <typename DecodeBlock>
void decodeBlocks(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  int blockBytes, DecodeBlock decodeBlock) {
    const int stride = pixelsWidth * 4;
    for (int by = 0; by < pixelsHeight / 4; ++by) {
        for (int bx = 0; bx < pixelsWidth / 4; ++bx) {
            uint8_t* out = decodeData + static_cast<int64_t>(by) * 4 * stride + bx * 16;
            decodeBlock(encodeData, out, stride);
            encodeData += blockBytes;
        }
    }
}

// The 8-byte alpha halves shared by the DXT3/DXT5 and the two alpha forms of ATC blocks; both
// write 16 alpha values for the block's pixels in row-major order.

// Sixteen 4-bit values, low nibble first, each widened to 8 bits by repeating it (value * 17).
void decodeExplicitAlphaBlock(const uint8_t* block, uint8_t alpha[16]);

// Two end points and sixteen 3-bit indices (low bits first) into the palette they span.
void decodeInterpolatedAlphaBlock(const uint8_t* block, uint8_t alpha[16]);

NS_CC_END
