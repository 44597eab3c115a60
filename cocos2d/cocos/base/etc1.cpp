/*
 * Decodes ETC1 blocks into RGB888 or RGB565 pixels and reads the 16-byte PKM header.
 * etc1_decode_image walks the blocks left to right and top to bottom, expands each into a 48-byte
 * RGB scratch block and copies out the part inside the image. Each 8-byte block is read as two
 * big-endian words: the high one holds base colours, table choices and mode bits, the low one a
 * 2-bit selector per pixel.
 */
#include "base/etc1.h"

#include <cstring>

NS_CC_BEGIN

namespace {

// The modifier table of the format: each row holds the small and the large step.
const int kModifierTable[8][2] = {{2, 8},   {5, 17},  {9, 29},   {13, 42},
                                  {18, 60}, {24, 80}, {33, 106}, {47, 183}};

const etc1_byte kPkmMagic[] = {'P', 'K', 'M', ' ', '1', '0'};
constexpr etc1_uint32 kEtc1RgbNoMipmaps = 0;

etc1_uint32 readBE32(const etc1_byte* p) {
    return (static_cast<etc1_uint32>(p[0]) << 24) | (static_cast<etc1_uint32>(p[1]) << 16) |
           (static_cast<etc1_uint32>(p[2]) << 8) | p[3];
}

etc1_uint32 readBE16(const etc1_byte* p) {
    return (static_cast<etc1_uint32>(p[0]) << 8) | p[1];
}

// Multiplying by 17 repeats the four bits, so 15 becomes 255. The mask lets callers pass a shifted
// word with higher bits still set.
int expand4(etc1_uint32 v) {
    return static_cast<int>((v & 0xf) * 17);
}

int expand5(etc1_uint32 v) {
    v &= 0x1f;
    // Copies the top bits into the low ones so the full range is reached: 16 becomes 132 and 31
    // becomes 255.
    return static_cast<int>((v << 3) | (v >> 2));
}

// The 3-bit difference is a two's-complement number from -4 to 3.
int signed3(etc1_uint32 v) {
    v &= 7;
    return v >= 4 ? static_cast<int>(v) - 8 : static_cast<int>(v);
}

int clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// One half of a block: its base colour and a pointer to its row of kModifierTable.
struct SubBlock {
    int base[3];
    const int* modifiers;
};

void baseColours(etc1_uint32 high, SubBlock sub[2]) {
    // Bit 1 selects differential mode, where the second half is stored as a 5-bit base plus a
    // 3-bit difference. Otherwise each half has its own 4-bit colour.
    if (high & 2) {
        const int shifts[3] = {27, 19, 11};
        for (int c = 0; c < 3; ++c) {
            const etc1_uint32 base = (high >> shifts[c]) & 0x1f;
            sub[0].base[c] = expand5(base);
            // The difference sits in the three bits just below the base. A negative one wraps as
            // unsigned, and the mask in expand5 brings the sum back to five bits: 10 with -3 gives
            // 7, which expands to 57.
            sub[1].base[c] = expand5(base + static_cast<etc1_uint32>(signed3(high >> (shifts[c] - 3))));
        }
    } else {
        const int shifts[3] = {28, 20, 12};
        for (int c = 0; c < 3; ++c) {
            sub[0].base[c] = expand4(high >> shifts[c]);
            sub[1].base[c] = expand4(high >> (shifts[c] - 4));
        }
    }
    sub[0].modifiers = kModifierTable[(high >> 5) & 7];
    sub[1].modifiers = kModifierTable[(high >> 2) & 7];
}

}  // namespace

void etc1_decode_block(const etc1_byte* pIn, etc1_byte* pOut) {
    const etc1_uint32 high = readBE32(pIn);
    const etc1_uint32 low = readBE32(pIn + 4);
    SubBlock sub[2];
    baseColours(high, sub);
    const bool flipped = (high & 1) != 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Without the flip bit the halves are two columns wide and side by side; with it they
            // are two rows high and stacked.
            const SubBlock& s = sub[flipped ? (y >= 2) : (x >= 2)];
            // Pixel indices run down the columns; the low half holds the low selector bits.
            const int bit = x * 4 + y;
            // The upper selector bit is 16 places above the lower one; shifting by 15 leaves it in
            // position 1. For x = 1, y = 2 the bits are 6 and 22.
            const int selector = static_cast<int>(((low >> (bit + 15)) & 2) | ((low >> bit) & 1));
            const int step = s.modifiers[selector & 1];
            // With the row {2, 8}, selectors 0 to 3 give +2, +8, -2 and -8.
            const int delta = (selector & 2) ? -step : step;
            etc1_byte* px = pOut + (y * 4 + x) * 3;
            // Base plus step can leave the byte range, for example 250 + 183, so it is clamped
            // before the cast.
            for (int c = 0; c < 3; ++c) px[c] = static_cast<etc1_byte>(clamp255(s.base[c] + delta));
        }
    }
}

etc1_uint32 etc1_get_encoded_data_size(etc1_uint32 width, etc1_uint32 height) {
    // Rounds both sides up to whole blocks, at half a byte per pixel: 5 x 5 becomes 8 x 8 and
    // takes 32 bytes, or four blocks.
    return (((width + 3) & ~3u) * ((height + 3) & ~3u)) >> 1;
}

// The input must hold etc1_get_encoded_data_size bytes. stride is the output row length in bytes;
// a pixelSize other than 2 or 3 returns -1 before anything is written.
int etc1_decode_image(const etc1_byte* pIn, etc1_byte* pOut, etc1_uint32 width, etc1_uint32 height,
                      etc1_uint32 pixelSize, etc1_uint32 stride) {
    if (pixelSize != 2 && pixelSize != 3) return -1;
    etc1_byte block[48];
    for (etc1_uint32 by = 0; by < (height + 3) / 4; ++by) {
        for (etc1_uint32 bx = 0; bx < (width + 3) / 4; ++bx) {
            etc1_decode_block(pIn, block);
            pIn += 8;
            // Edge blocks are decoded whole, but only pixels inside the image are written: with
            // height 6 the second block row supplies 2 rows.
            const etc1_uint32 rows = height - by * 4 < 4 ? height - by * 4 : 4;
            const etc1_uint32 cols = width - bx * 4 < 4 ? width - bx * 4 : 4;
            for (etc1_uint32 y = 0; y < rows; ++y) {
                etc1_byte* dst =
                    pOut + static_cast<size_t>(by * 4 + y) * stride + static_cast<size_t>(bx) * 4 * pixelSize;
                for (etc1_uint32 x = 0; x < cols; ++x, dst += pixelSize) {
                    const etc1_byte* rgb = block + (y * 4 + x) * 3;
                    if (pixelSize == 3) {
                        std::memcpy(dst, rgb, 3);
                        continue;
                    }
                    // Packs to 5-6-5 and stores the low byte first: (255, 128, 0) becomes 0xFC00,
                    // written as 00 then FC.
                    const etc1_uint32 v = ((rgb[0] >> 3) << 11) | ((rgb[1] >> 2) << 5) | (rgb[2] >> 3);
                    dst[0] = static_cast<etc1_byte>(v & 0xff);
                    dst[1] = static_cast<etc1_byte>(v >> 8);
                }
            }
        }
    }
    return 0;
}

int etc1_pkm_is_valid(const etc1_byte* pHeader) {
    if (std::memcmp(pHeader, kPkmMagic, sizeof(kPkmMagic)) != 0) return 0;
    const etc1_uint32 format = readBE16(pHeader + 6);
    const etc1_uint32 encodedWidth = readBE16(pHeader + 8);
    const etc1_uint32 encodedHeight = readBE16(pHeader + 10);
    const etc1_uint32 width = readBE16(pHeader + 12);
    const etc1_uint32 height = readBE16(pHeader + 14);
    // The encoded size may exceed the real one by at most 3, the padding to a whole block: width 5
    // accepts 8 but not 9. The >= tests come first because the unsigned subtraction would wrap.
    return format == kEtc1RgbNoMipmaps && encodedWidth >= width && encodedWidth - width < 4 &&
           encodedHeight >= height && encodedHeight - height < 4;
}

// Returns the real image width, not the padded one stored at offset 8. The header is not validated
// here, so call etc1_pkm_is_valid first.
etc1_uint32 etc1_pkm_get_width(const etc1_byte* pHeader) {
    return readBE16(pHeader + 12);
}

etc1_uint32 etc1_pkm_get_height(const etc1_byte* pHeader) {
    return readBE16(pHeader + 14);
}

NS_CC_END
