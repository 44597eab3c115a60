/*
 * Decodes PVRTC images in which every block is identical and compares all or some pixels with one
 * expected colour. PVRTC blends the colours of neighbouring blocks, so equal blocks cancel that
 * blending and leave only the modulation to test. uniformWords builds the data, and decode checks
 * the number of bytes consumed before splitting the output into pixels.
 */
#include "base/pvr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace cocos2d;

namespace {

using Pixel = std::array<int, 4>;

// Colour A opaque red (5-5-4), colour B opaque blue (5-5-5).
constexpr uint32_t kColourRedBlue = (0x801Fu << 16) | 0xFC00u;

std::vector<uint8_t> uniformWords(int count, uint32_t modulation, uint32_t colour) {
    std::vector<uint8_t> out;
    for (int i = 0; i < count; ++i) {
        // Each block stores its modulation word first and its colour word second, both with the
        // low byte first.
        for (uint32_t word : {modulation, colour}) {
            for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
        }
    }
    return out;
}

std::vector<Pixel> decode(const std::vector<uint8_t>& encoded, int w, int h, bool twoBit) {
    // The filler 0x55 occurs in none of the expected colours, so a pixel the decoder skipped is
    // noticed.
    std::vector<uint8_t> out(static_cast<size_t>(w * h * 4), 0x55);
    EXPECT_EQ(PVRTDecompressPVRTC(encoded.data(), w, h, out.data(), twoBit), PVRTCEncodedSize(w, h, twoBit));
    std::vector<Pixel> pixels;
    for (size_t i = 0; i < out.size(); i += 4) pixels.push_back({out[i], out[i + 1], out[i + 2], out[i + 3]});
    return pixels;
}

}  // namespace

TEST(PVRTCDecode, FourBitModulationPicksColourAColourBOrPunchThrough) {
    struct Case {
        const char* name;
        uint32_t modulation;
        uint32_t colour;
        Pixel expected;
    };
    const Case cases[] = {
        {"all A", 0x00000000, kColourRedBlue, {255, 0, 0, 255}},
        {"all B", 0xFFFFFFFF, kColourRedBlue, {0, 0, 255, 255}},
        // Mode bit set and index 2: half way, alpha punched through.
        {"punch-through", 0xAAAAAAAA, kColourRedBlue | 1u, {127, 0, 127, 0}},
    };
    for (const auto& c : cases) {
        // At 4 bits per pixel a block covers 4 x 4 pixels, so 8 x 8 needs four.
        const auto pixels = decode(uniformWords(4, c.modulation, c.colour), 8, 8, false);
        for (const auto& p : pixels) ASSERT_EQ(p, c.expected) << c.name;
    }
}

TEST(PVRTCDecode, TwoBitDirectModulation) {
    for (uint32_t modulation : {0x00000000u, 0xFFFFFFFFu}) {
        const Pixel expected = modulation ? Pixel{0, 0, 255, 255} : Pixel{255, 0, 0, 255};
        // At 2 bits per pixel a block covers 8 x 4 pixels, so the same four blocks fill 16 x 8.
        const auto pixels = decode(uniformWords(4, modulation, kColourRedBlue), 16, 8, true);
        for (const auto& p : pixels) ASSERT_EQ(p, expected);
    }
}

TEST(PVRTCDecode, TranslucentColoursCarryTheirAlpha) {
    // Colour A: alpha 7 of 7 in its 3 bits, 4-4-3 white; both colours the same.
    const uint32_t a = 0x7000 | 0x0F00 | 0x00F0 | 0x000E;
    const uint32_t b = 0x7000 | 0x0F00 | 0x00F0 | 0x000F;
    const auto pixels = decode(uniformWords(4, 0, (b << 16) | a), 8, 8, false);
    // The 3-bit alpha 7 gains a zero bit and becomes 14, and 14 * 17 = 238, so it does not reach
    // 255.
    EXPECT_EQ(pixels[0], (Pixel{255, 255, 255, 238}));
}

TEST(PVRTCDecode, SmallImagesUseTheMinimumGridAndCopyTheirCorner) {
    // A 4 x 4 image would fit in one block, but the grid has at least 2 x 2 blocks of 8 bytes.
    EXPECT_EQ(PVRTCEncodedSize(4, 4, false), 32);
    EXPECT_EQ(PVRTCEncodedSize(4, 4, true), 32);
    EXPECT_EQ(PVRTCEncodedSize(32, 16, false), 8 * 4 * 8);
    const auto pixels = decode(uniformWords(4, 0, kColourRedBlue), 4, 4, false);
    ASSERT_EQ(pixels.size(), 16u);
    for (const auto& p : pixels) EXPECT_EQ(p, (Pixel{255, 0, 0, 255}));
}
