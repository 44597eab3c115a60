/*
 * Expands S3TC blocks to RGBA on the CPU. s3tc_decode passes decodeBlocks a callback that runs
 * decodeBlock: alpha, where the format stores it apart, is unpacked first, then a palette of four
 * colours is built and each pixel picks from it with a 2-bit index. Size and decoding share
 * blockBytes, so they agree on the block length.
 */
#include "base/s3tc.h"

#include <cstring>

#include "base/BlockDecoding.h"

NS_CC_BEGIN

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// 5-6-5, red on top; red and blue keep zero low bits, green repeats its top bits.
Rgba expand565(uint16_t c) {
    const int r = (c >> 11) & 0x1f;
    const int g = (c >> 5) & 0x3f;
    const int b = c & 0x1f;
    return Rgba{static_cast<uint8_t>(r << 3), static_cast<uint8_t>((g << 2) | (g >> 4)),
                static_cast<uint8_t>(b << 3), 255};
}

// Multiplies by 21/64 in place of dividing by 3, which lands slightly low: two equal inputs of 248
// give 744 * 21 / 64 = 244.
uint8_t mix21(int twice, int once) {
    return static_cast<uint8_t>((2 * twice + once) * 21 / 64);
}

Rgba twoThirds(const Rgba& near, const Rgba& far) {
    return Rgba{mix21(near.r, far.r), mix21(near.g, far.g), mix21(near.b, far.b), 255};
}

void colourPalette(const uint8_t* block, bool allowThreeColour, Rgba palette[4]) {
    const uint16_t c0 = readLE16(block);
    const uint16_t c1 = readLE16(block + 2);
    palette[0] = expand565(c0);
    palette[1] = expand565(c1);
    // For DXT1 the order of the raw 16-bit values picks the palette: c0 <= c1, equality included,
    // gives a midpoint and a transparent black entry.
    if (!allowThreeColour || c0 > c1) {
        palette[2] = twoThirds(palette[0], palette[1]);
        palette[3] = twoThirds(palette[1], palette[0]);
        return;
    }
    palette[2] = Rgba{static_cast<uint8_t>((palette[0].r + palette[1].r) / 2),
                      static_cast<uint8_t>((palette[0].g + palette[1].g) / 2),
                      static_cast<uint8_t>((palette[0].b + palette[1].b) / 2), 255};
    palette[3] = Rgba{0, 0, 0, 0};
}

void decodeBlock(const uint8_t* block, uint8_t* out, int stride, S3TCDecodeFlag flag) {
    uint8_t alpha[16];
    const uint8_t* colour = block;
    if (flag == S3TCDecodeFlag::DXT3) {
        decodeExplicitAlphaBlock(block, alpha);
        colour += 8;
    } else if (flag == S3TCDecodeFlag::DXT5) {
        decodeInterpolatedAlphaBlock(block, alpha);
        colour += 8;
    }
    Rgba palette[4];
    colourPalette(colour, flag == S3TCDecodeFlag::DXT1, palette);
    uint32_t indices = readLE32(colour + 4);
    for (int i = 0; i < 16; ++i, indices >>= 2) {
        Rgba px = palette[indices & 3];
        // The alpha array is filled for DXT3 and DXT5 alone, so DXT1 keeps the palette's alpha and
        // leaves the array unread.
        if (flag != S3TCDecodeFlag::DXT1) px.a = alpha[i];
        // stride counts bytes: pixel 6 goes to row 1, column 2, at stride + 8.
        uint8_t* dst = out + (i / 4) * stride + (i % 4) * 4;
        dst[0] = px.r;
        dst[1] = px.g;
        dst[2] = px.b;
        dst[3] = px.a;
    }
}

int blockBytes(S3TCDecodeFlag flag) {
    return flag == S3TCDecodeFlag::DXT1 ? 8 : 16;
}

}  // namespace

int64_t s3tc_encoded_size(int pixelsWidth, int pixelsHeight, S3TCDecodeFlag decodeFlag) {
    return blockEncodedSize(pixelsWidth, pixelsHeight, blockBytes(decodeFlag));
}

void s3tc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                 S3TCDecodeFlag decodeFlag) {
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, blockBytes(decodeFlag),
                 [decodeFlag](const uint8_t* block, uint8_t* out, int stride) {
                     decodeBlock(block, out, stride, decodeFlag);
                 });
}

NS_CC_END
