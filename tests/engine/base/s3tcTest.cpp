/*
 * Tests the DXT1, DXT3 and DXT5 decoders on blocks assembled by hand, along with block placement
 * and the encoded size. A colour block is 8 bytes; DXT3 and DXT5 put 8 bytes of alpha in front of
 * it. decode returns RGBA bytes for the whole image, and pixelAt needs the image width to find a
 * row.
 */
#include "base/s3tc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace cocos2d;

namespace {

using Pixel = std::array<int, 4>;

Pixel pixelAt(const std::vector<uint8_t>& out, int width, int x, int y) {
    const uint8_t* p = out.data() + (y * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// A colour block: two 5-6-5 colours and the 2-bit index of each of the 16 pixels.
std::vector<uint8_t> colourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices) {
    uint32_t bits = 0;
    // The first pixel sits in the lowest two bits, and pixels run along the rows.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(indices[i]) << (2 * i);
    return {static_cast<uint8_t>(c0),         static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),         static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(bits),       static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& encoded, int w, int h, S3TCDecodeFlag flag) {
    // The buffer starts at zero, so pixels the decoder leaves alone read as transparent black.
    std::vector<uint8_t> out(static_cast<size_t>(w * h * 4), 0);
    s3tc_decode(encoded.data(), out.data(), w, h, flag);
    return out;
}

constexpr uint16_t kRed = 0xF800;
constexpr uint16_t kBlue = 0x001F;
constexpr uint16_t kGreen = 0x07E0;

}  // namespace

TEST(S3TCDecode, Dxt1FourColourModeInterpolatesThirds) {
    // Red is the larger number, 0xF800 against 0x001F, and that order selects the mode with four
    // opaque colours.
    const auto out = decode(colourBlock(kRed, kBlue, {0, 1, 2, 3}), 4, 4, S3TCDecodeFlag::DXT1);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Pixel{0, 0, 248, 255}));
    // (2 * 248 + 0) * 21 / 64 and (248 + 0) * 21 / 64, truncated.
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Pixel{162, 0, 81, 255}));
    // Index 3 swaps the weights of index 2: red 248 * 21 / 64 = 81 and blue 496 * 21 / 64 = 162.
    EXPECT_EQ(pixelAt(out, 4, 3, 0), (Pixel{81, 0, 162, 255}));
}

TEST(S3TCDecode, Dxt1EqualColoursUseThreeColourModeWithTransparentIndexThree) {
    // Four colours need the first to be strictly larger, so equal ones fall into the other mode:
    // index 2 is their average and index 3 is transparent.
    const auto out = decode(colourBlock(kGreen, kGreen, {2, 3, 0, 0}), 4, 4, S3TCDecodeFlag::DXT1);
    // Green's six bits widen with their top bits repeated: 63 becomes 255.
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Pixel{0, 255, 0, 255}));
    EXPECT_EQ(pixelAt(out, 4, 1, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 4, 2, 0), (Pixel{0, 255, 0, 255}));
}

TEST(S3TCDecode, Dxt3TakesFourBitAlphaRepeatedInBothNibbles) {
    std::vector<uint8_t> block = {0x10, 0xF0, 0, 0, 0, 0, 0, 0x80};  // pixels 0..3: 0, 1, 0, 15; pixel 15: 8
    const auto colour = colourBlock(kBlue, kRed, {});  // colour 0 < colour 1 still uses four colours here
    block.insert(block.end(), colour.begin(), colour.end());
    const auto out = decode(block, 4, 4, S3TCDecodeFlag::DXT3);
    EXPECT_EQ(pixelAt(out, 4, 0, 0), (Pixel{0, 0, 248, 0}));
    // A nibble n widens to n * 17: 1 gives 17, 15 gives 255 and 8 gives 136.
    EXPECT_EQ(pixelAt(out, 4, 1, 0)[3], 17);
    EXPECT_EQ(pixelAt(out, 4, 3, 0)[3], 255);
    EXPECT_EQ(pixelAt(out, 4, 3, 3)[3], 136);
}

TEST(S3TCDecode, Dxt5AlphaPalettes) {
    // Alpha 0 = 255 >= alpha 1 = 0, every index 7: (255 + 6 * 0) / 7 = 36.
    std::vector<uint8_t> eight = {255, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto colour = colourBlock(kRed, kBlue, {});
    eight.insert(eight.end(), colour.begin(), colour.end());
    // All pixels share index 7, so the position read here is arbitrary.
    EXPECT_EQ(pixelAt(decode(eight, 4, 4, S3TCDecodeFlag::DXT5), 4, 2, 2)[3], 36);

    // Alpha 0 < alpha 1: indices 6 and 7 are 0 and 255; index 2 is (4 * 10 + 60) / 5 = 20.
    uint64_t indices = 6 | (7 << 3) | (2 << 6);
    std::vector<uint8_t> six = {10, 60};
    // The sixteen 3-bit indices fill 48 bits, written low byte first; 6, 7 and 2 make the first
    // byte 0xBE. The remaining pixels have index 0 and take alpha 10.
    for (int i = 0; i < 6; ++i) six.push_back(static_cast<uint8_t>(indices >> (8 * i)));
    six.insert(six.end(), colour.begin(), colour.end());
    const auto out = decode(six, 4, 4, S3TCDecodeFlag::DXT5);
    EXPECT_EQ(pixelAt(out, 4, 0, 0)[3], 0);
    EXPECT_EQ(pixelAt(out, 4, 1, 0)[3], 255);
    EXPECT_EQ(pixelAt(out, 4, 2, 0)[3], 20);
}

TEST(S3TCDecode, BlocksArePlacedInRowMajorOrder) {
    // The two blocks lie side by side in an 8 x 4 image, so the first covers columns 0 to 3 and
    // the second columns 4 to 7.
    auto encoded = colourBlock(kRed, kBlue, {});
    const auto second = colourBlock(kGreen, kBlue, {});
    encoded.insert(encoded.end(), second.begin(), second.end());
    const auto out = decode(encoded, 8, 4, S3TCDecodeFlag::DXT1);
    // The last pixel of the first block and the first pixel of the second, on either side of the
    // seam.
    EXPECT_EQ(pixelAt(out, 8, 3, 3), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 8, 4, 0), (Pixel{0, 255, 0, 255}));
}

TEST(S3TCDecode, LevelsSmallerThanABlockStayTransparentBlack) {
    const auto encoded = colourBlock(kRed, kBlue, {});
    for (int size : {1, 2}) {
        // A complete block is supplied, so the zero output comes from the size of the level and
        // not from a lack of data.
        const auto out = decode(encoded, size, size, S3TCDecodeFlag::DXT1);
        EXPECT_EQ(out, std::vector<uint8_t>(static_cast<size_t>(size * size * 4), 0)) << size;
    }
    EXPECT_EQ(s3tc_encoded_size(2, 2, S3TCDecodeFlag::DXT1), 0);
    // Two blocks of 16 bytes each.
    EXPECT_EQ(s3tc_encoded_size(8, 4, S3TCDecodeFlag::DXT5), 32);
}
