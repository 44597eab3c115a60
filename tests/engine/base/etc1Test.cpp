/*
 * Tests ETC1 decoding of single blocks and whole images, and the parsing of the 16-byte PKM
 * header. The helpers build a block from two 32-bit halves: the high one carries base colours and
 * mode bits, the low one the pixel selectors. Expected values are a base colour widened to 8 bits
 * plus a step, clamped to 0..255. Blocks and header fields are big-endian, so the helpers write
 * the highest byte first.
 */
#include "base/etc1.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace cocos2d;

namespace {

using Rgb = std::array<int, 3>;

std::array<uint8_t, 8> block(uint32_t high, uint32_t low) {
    return {static_cast<uint8_t>(high >> 24), static_cast<uint8_t>(high >> 16),
            static_cast<uint8_t>(high >> 8),  static_cast<uint8_t>(high),
            static_cast<uint8_t>(low >> 24),  static_cast<uint8_t>(low >> 16),
            static_cast<uint8_t>(low >> 8),   static_cast<uint8_t>(low)};
}

// Individual mode: base colours of 4 bits per channel, no flip, table 0 (steps 2 and 8).
uint32_t individual(int r1, int g1, int b1, int r2, int g2, int b2) {
    // Each channel byte holds the first sub-block's value in its high nibble and the second's in
    // its low one: (15, 0, 0, 0, 15, 0) gives 0xF00F0000.
    return static_cast<uint32_t>(r1 << 28 | r2 << 24 | g1 << 20 | g2 << 16 | b1 << 12 | b2 << 8);
}

// A selector for pixel (x, y): 0 +small, 1 +large, 2 -small, 3 -large.
uint32_t selector(int x, int y, int value) {
    // Pixels are numbered down the columns, and the two selector bits lie 16 apart. Value 3 at (1,
    // 0) sets bits 4 and 20, value 1 at (3, 3) only bit 15.
    const int bit = x * 4 + y;
    return static_cast<uint32_t>(((value & 1) << bit) | ((value >> 1) << (bit + 16)));
}

Rgb decodedAt(const std::array<uint8_t, 48>& out, int x, int y) {
    const uint8_t* p = out.data() + (y * 4 + x) * 3;
    return {p[0], p[1], p[2]};
}

// After the six magic and version bytes come five 16-bit fields: format, encoded width and height,
// then the real width and height.
std::array<uint8_t, 16> pkmHeader(int encodedW, int encodedH, int w, int h, int format = 0) {
    return {'P',
            'K',
            'M',
            ' ',
            '1',
            '0',
            static_cast<uint8_t>(format >> 8),
            static_cast<uint8_t>(format),
            static_cast<uint8_t>(encodedW >> 8),
            static_cast<uint8_t>(encodedW),
            static_cast<uint8_t>(encodedH >> 8),
            static_cast<uint8_t>(encodedH),
            static_cast<uint8_t>(w >> 8),
            static_cast<uint8_t>(w),
            static_cast<uint8_t>(h >> 8),
            static_cast<uint8_t>(h)};
}

}  // namespace

TEST(ETC1Decode, IndividualModeSplitsColumnsAndAppliesModifiers) {
    const auto b = block(individual(15, 0, 0, 0, 15, 0), selector(1, 0, 3) | selector(3, 3, 1));
    std::array<uint8_t, 48> out{};
    etc1_decode_block(b.data(), out.data());
    EXPECT_EQ(decodedAt(out, 0, 0), (Rgb{255, 2, 2}));  // left half, +2, clamped at 255
    EXPECT_EQ(decodedAt(out, 1, 0), (Rgb{247, 0, 0}));  // -8, clamped at 0
    EXPECT_EQ(decodedAt(out, 2, 1), (Rgb{2, 255, 2}));  // right half
    EXPECT_EQ(decodedAt(out, 3, 3), (Rgb{8, 255, 8}));  // +8
}

TEST(ETC1Decode, DifferentialModeWithFlipSplitsRows) {
    // Red base 31 with difference -1 for the second sub-block; diff bit 2, flip bit 1.
    const uint32_t high = (31u << 27) | (7u << 24) | 2u | 1u;
    // A low half of 0 gives each pixel selector 0, the small positive step.
    const auto b = block(high, 0);
    std::array<uint8_t, 48> out{};
    etc1_decode_block(b.data(), out.data());
    // Row 1 lies in the upper half, which uses the first base: 31 widens to 255 and the step of 2
    // is clamped away.
    EXPECT_EQ(decodedAt(out, 3, 1), (Rgb{255, 2, 2}));
    // 30 widened to 8 bits is 247, plus the step 2.
    EXPECT_EQ(decodedAt(out, 0, 2), (Rgb{249, 2, 2}));
}

TEST(ETC1Decode, SixBySixReadsFourBlocksAndWritesOnlyTheImage) {
    std::vector<uint8_t> encoded;
    const int greys[4] = {1, 5, 9, 13};
    for (int g : greys) {
        // Both halves of a block get the same grey, so any of its pixels identifies the block.
        const auto b = block(individual(g, g, g, g, g, g), 0);
        encoded.insert(encoded.end(), b.begin(), b.end());
    }
    // 6 x 6 rounds up to 8 x 8, which is 2 x 2 blocks of 8 bytes, 32 in all.
    ASSERT_EQ(etc1_get_encoded_data_size(6, 6), encoded.size());
    constexpr int kCanary = 0xAB;
    // The 16 extra bytes after the 108 of the image reveal writes past its end, which the padding
    // of the right and bottom blocks could cause.
    std::vector<uint8_t> out(6 * 6 * 3 + 16, kCanary);
    // The last two arguments are 3 bytes per pixel and a row stride of 6 * 3 = 18.
    ASSERT_EQ(etc1_decode_image(encoded.data(), out.data(), 6, 6, 3, 18), 0);
    // A 4-bit grey widens by 17, so the four blocks give 19, 87, 155 and 223.
    EXPECT_EQ(out[0], 1 * 17 + 2);                     // block 0
    EXPECT_EQ(out[(0 * 6 + 5) * 3], 5 * 17 + 2);       // block 1, column 5
    EXPECT_EQ(out[(5 * 6 + 0) * 3], 9 * 17 + 2);       // block 2, row 5
    EXPECT_EQ(out[(5 * 6 + 5) * 3 + 2], 13 * 17 + 2);  // block 3, last pixel
    for (size_t i = 6 * 6 * 3; i < out.size(); ++i) EXPECT_EQ(out[i], kCanary) << i;
}

TEST(ETC1Decode, PixelSizeTwoWritesRgb565AndOtherSizesFail) {
    const auto b = block(individual(15, 0, 0, 15, 0, 0), 0);
    std::vector<uint8_t> out(4 * 4 * 2);
    ASSERT_EQ(etc1_decode_image(b.data(), out.data(), 4, 4, 2, 8), 0);
    // Red is clamped to 255 and keeps 31 in five bits; the 2 in green and blue vanishes when the
    // low bits are cut. The low byte comes first.
    EXPECT_EQ(out[0] | (out[1] << 8), (31 << 11) | 0 | 0);
    EXPECT_EQ(etc1_decode_image(b.data(), out.data(), 4, 4, 4, 16), -1);
}

TEST(ETC1Pkm, HeaderValidity) {
    struct Case {
        std::array<uint8_t, 16> header;
        bool valid;
    };
    // The encoded size must be the real size rounded up to a multiple of 4, and the format must be
    // 0.
    const Case cases[] = {
        {pkmHeader(8, 8, 6, 6), true},     {pkmHeader(8, 8, 5, 5), true},
        {pkmHeader(8, 8, 4, 8), false},  // encoded width 4 above the width
        {pkmHeader(4, 4, 6, 6), false},  // encoded size below the size
        {pkmHeader(8, 8, 8, 8, 1), false},
    };
    for (const auto& c : cases) EXPECT_EQ(etc1_pkm_is_valid(c.header.data()) != 0, c.valid);
    auto wrongMagic = pkmHeader(8, 8, 8, 8);
    wrongMagic[4] = '2';
    EXPECT_FALSE(etc1_pkm_is_valid(wrongMagic.data()));
    // The real size differs from the encoded one, so the getters cannot pass by reading the wrong
    // pair.
    const auto header = pkmHeader(8, 4, 7, 3);
    EXPECT_EQ(etc1_pkm_get_width(header.data()), 7u);
    EXPECT_EQ(etc1_pkm_get_height(header.data()), 3u);
}
