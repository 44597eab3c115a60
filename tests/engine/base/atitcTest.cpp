/*
 * Decodes single 4 x 4 ATITC blocks built by hand and compares chosen pixels with worked values.
 * colourBlock packs the two colours and the pixel indices, decode runs the decoder into a 64-byte
 * RGBA buffer, and pixelAt reads one pixel back. The alpha formats put 8 bytes of alpha in front
 * of the same colour block.
 */
#include "base/atitc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace cocos2d;

namespace {

using Pixel = std::array<int, 4>;

Pixel pixelAt(const std::vector<uint8_t>& out, int x, int y) {
    const uint8_t* p = out.data() + (y * 4 + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

std::vector<uint8_t> colourBlock(uint16_t c0, uint16_t c1, const std::array<int, 16>& indices) {
    uint32_t bits = 0;
    // Pixel i takes bits 2i and 2i + 1, so the row 0, 1, 2, 3 packs into the byte 0xE4.
    for (int i = 0; i < 16; ++i) bits |= static_cast<uint32_t>(indices[i]) << (2 * i);
    return {static_cast<uint8_t>(c0),         static_cast<uint8_t>(c0 >> 8),
            static_cast<uint8_t>(c1),         static_cast<uint8_t>(c1 >> 8),
            static_cast<uint8_t>(bits),       static_cast<uint8_t>(bits >> 8),
            static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)};
}

std::vector<uint8_t> decode(const std::vector<uint8_t>& encoded, ATITCDecodeFlag flag) {
    std::vector<uint8_t> out(64, 0);
    atitc_decode(encoded.data(), out.data(), 4, 4, flag);
    return out;
}

// The first colour has 5 bits per channel and leaves the top bit for the mode; the second has 6
// bits of green.
constexpr uint16_t kRed555 = 0x7C00;
constexpr uint16_t kBlue565 = 0x001F;
constexpr uint16_t kRed565 = 0xF800;
constexpr uint16_t kModeBit = 0x8000;

}  // namespace

TEST(ATITCDecode, ModeZeroInterpolatesBetweenTheColoursRedFirst) {
    const auto out = decode(colourBlock(kRed555, kBlue565, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixelAt(out, 0, 0), (Pixel{248, 0, 0, 255}));
    // Two thirds of red are 2 * 248 * 21 / 64 = 162, one third of blue 248 * 21 / 64 = 81, both
    // truncated.
    EXPECT_EQ(pixelAt(out, 1, 0), (Pixel{162, 0, 81, 255}));
    EXPECT_EQ(pixelAt(out, 2, 0), (Pixel{81, 0, 162, 255}));
    EXPECT_EQ(pixelAt(out, 3, 0), (Pixel{0, 0, 248, 255}));
}

TEST(ATITCDecode, ModeOneStartsWithTransparentBlackAndSubtractsAQuarter) {
    const auto out = decode(colourBlock(kModeBit | kRed555, kRed565, {0, 1, 2, 3}), ATITCDecodeFlag::ATC_RGB);
    EXPECT_EQ(pixelAt(out, 0, 0), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(out, 1, 0), (Pixel{248 - 248 / 4, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 2, 0), (Pixel{248, 0, 0, 255}));
    EXPECT_EQ(pixelAt(out, 3, 0), (Pixel{248, 0, 0, 255}));
}

TEST(ATITCDecode, AlphaFormsReadTheirAlphaHalfFirst) {
    const auto colour = colourBlock(kRed555, kBlue565, {});
    // The low nibble belongs to the first pixel: 1 widens to 1 * 17 = 17, and 2 to 34 for the
    // second.
    std::vector<uint8_t> explicitAlpha = {0x21, 0, 0, 0, 0, 0, 0, 0};
    explicitAlpha.insert(explicitAlpha.end(), colour.begin(), colour.end());
    const auto a = decode(explicitAlpha, ATITCDecodeFlag::ATC_EXPLICIT_ALPHA);
    EXPECT_EQ(pixelAt(a, 0, 0), (Pixel{248, 0, 0, 17}));
    EXPECT_EQ(pixelAt(a, 1, 0)[3], 34);

    // With all index bits set each pixel uses entry 7, which is (255 + 6 * 0) / 7 = 36.
    std::vector<uint8_t> interpolated = {255, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    interpolated.insert(interpolated.end(), colour.begin(), colour.end());
    EXPECT_EQ(pixelAt(decode(interpolated, ATITCDecodeFlag::ATC_INTERPOLATED_ALPHA), 3, 3)[3], 36);
}
