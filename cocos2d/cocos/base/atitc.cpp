/*
 * Turns ATC blocks into RGBA pixels on the CPU. atitc_decode hands decodeBlock to the shared block
 * walker, which calls it with a block, its output position and the row stride. Each block yields a
 * four-colour palette, a 2-bit index per pixel and, in the two alpha forms, 16 separate alpha
 * values. blockBytes gives the block size to both the decoder and the size calculation, so the two
 * agree.
 */
#include "base/atitc.h"

#include "base/BlockDecoding.h"

NS_CC_BEGIN

namespace {

struct Rgba {
    int r, g, b, a;
};

// Colour 0 is 5-5-5 below its mode bit, colour 1 is 5-6-5; the top field is red, the low one blue,
// as for every other RGBA8888 decoder here.
Rgba expandColour0(uint16_t c) {
    const int r = (c >> 10) & 0x1f;
    const int g = (c >> 5) & 0x1f;
    const int b = c & 0x1f;
    // Green repeats its top bits in the low ones while red and blue are only shifted: a full field
    // of 31 gives 255 in green and 248 in red or blue.
    return Rgba{r << 3, (g << 3) | (g >> 2), b << 3, 255};
}

Rgba expandColour1(uint16_t c) {
    const int r = (c >> 11) & 0x1f;
    const int g = (c >> 5) & 0x3f;
    const int b = c & 0x1f;
    return Rgba{r << 3, (g << 2) | (g >> 4), b << 3, 255};
}

Rgba twoThirds(const Rgba& near, const Rgba& far) {
    return Rgba{(2 * near.r + far.r) * 21 / 64, (2 * near.g + far.g) * 21 / 64,
                (2 * near.b + far.b) * 21 / 64, 255};
}

// Floors at 0, since the result is later cast to a byte: 10 and 100 give 10 - 25 = -15, hence 0.
int minusQuarter(int a, int b) {
    const int v = a - b / 4;
    return v < 0 ? 0 : v;
}

void colourPalette(const uint8_t* block, Rgba palette[4]) {
    const uint16_t raw0 = readLE16(block);
    const Rgba c0 = expandColour0(raw0);
    const Rgba c1 = expandColour1(readLE16(block + 2));
    // The top bit of colour 0 is not part of the colour; it selects between an evenly blended
    // palette and one with black and a darkened colour.
    if ((raw0 & 0x8000) == 0) {
        palette[0] = c0;
        palette[1] = twoThirds(c0, c1);
        palette[2] = twoThirds(c1, c0);
        palette[3] = c1;
        return;
    }
    // The zero alpha shows only for ATC_RGB; the other forms take alpha from their own block.
    palette[0] = Rgba{0, 0, 0, 0};
    palette[1] = Rgba{minusQuarter(c0.r, c1.r), minusQuarter(c0.g, c1.g), minusQuarter(c0.b, c1.b), 255};
    palette[2] = c0;
    palette[3] = c1;
}

void decodeBlock(const uint8_t* block, uint8_t* out, int stride, ATITCDecodeFlag flag) {
    uint8_t alpha[16];
    const uint8_t* colour = block;
    if (flag == ATITCDecodeFlag::ATC_EXPLICIT_ALPHA) {
        decodeExplicitAlphaBlock(block, alpha);
        // The alpha data fills the first 8 bytes, so the colour data starts after it.
        colour += 8;
    } else if (flag == ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA) {
        decodeInterpolatedAlphaBlock(block, alpha);
        colour += 8;
    }
    Rgba palette[4];
    colourPalette(colour, palette);
    uint32_t indices = readLE32(colour + 4);
    // Indices are read from the lowest bits up, row by row: pixel 5 uses bits 10 and 11 and lands
    // at row 1, column 1, which is out + stride + 4.
    for (int i = 0; i < 16; ++i, indices >>= 2) {
        const Rgba& px = palette[indices & 3];
        uint8_t* dst = out + (i / 4) * stride + (i % 4) * 4;
        dst[0] = static_cast<uint8_t>(px.r);
        dst[1] = static_cast<uint8_t>(px.g);
        dst[2] = static_cast<uint8_t>(px.b);
        dst[3] = flag == ATITCDecodeFlag::ATC_RGB ? static_cast<uint8_t>(px.a) : alpha[i];
    }
}

int blockBytes(ATITCDecodeFlag flag) {
    return flag == ATITCDecodeFlag::ATC_RGB ? 8 : 16;
}

}  // namespace

int64_t atitc_encoded_size(int pixelsWidth, int pixelsHeight, ATITCDecodeFlag decodeFlag) {
    return blockEncodedSize(pixelsWidth, pixelsHeight, blockBytes(decodeFlag));
}

void atitc_decode(const uint8_t* encodeData, uint8_t* decodeData, int pixelsWidth, int pixelsHeight,
                  ATITCDecodeFlag decodeFlag) {
    decodeBlocks(encodeData, decodeData, pixelsWidth, pixelsHeight, blockBytes(decodeFlag),
                 [decodeFlag](const uint8_t* block, uint8_t* out, int stride) {
                     decodeBlock(block, out, stride, decodeFlag);
                 });
}

NS_CC_END
