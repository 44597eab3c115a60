/*
 * Expands the 8-byte alpha half of a 4x4 block into 16 alpha bytes, either directly from nibbles
 * or through an eight-entry palette.
 */
#include "base/BlockDecoding.h"

NS_CC_BEGIN

void decodeExplicitAlphaBlock(const uint8_t* block, uint8_t alpha[16]) {
    for (int i = 0; i < 16; ++i) {
        const int nibble = (block[i / 2] >> ((i % 2) * 4)) & 0x0f;
        alpha[i] = static_cast<uint8_t>(nibble * 17);
    }
}

void decodeInterpolatedAlphaBlock(const uint8_t* block, uint8_t alpha[16]) {
    const int a0 = block[0];
    const int a1 = block[1];
    int palette[8] = {a0, a1, 0, 0, 0, 0, 0, 255};
    // The order of the end points selects the palette. 70 and 0 give 70, 0, 60, 50, 40, 30, 20,
    // 10, replacing the preset 255; 0 and 50 give 0, 50, 10, 20, 30, 40, 0, 255.
    if (a0 >= a1) {
        for (int i = 1; i <= 6; ++i) palette[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (int i = 1; i <= 4; ++i) palette[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        palette[6] = 0;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i, bits >>= 3) alpha[i] = static_cast<uint8_t>(palette[bits & 7]);
}

NS_CC_END
