/*
 * Turns PVRTC blocks into RGBA pixels on the CPU. PVRTDecompressPVRTC works out a block grid,
 * slides a window of 2 x 2 blocks over it and lets each window fill a block-sized area round its
 * centre in a full-grid buffer, from which the requested rows are copied. Within a window the two
 * colours of the four blocks are interpolated into two smooth images, and a per-pixel modulation
 * in eighths blends one into the other. Colours are shared between neighbouring blocks, so a block
 * cannot be decoded alone, and the grid wraps round at its edges.
 */
#include "base/pvr.h"

#include <algorithm>
#include <cstring>
#include <vector>

NS_CC_BEGIN

namespace {

struct Pixel {
    int r, g, b, a;
};

struct Word {
    uint32_t modulation;
    uint32_t colour;
};

// Colour A sits in bits 1..15 of the colour word, colour B in bits 16..31. Each is opaque 5-5-5
// (A: 5-5-4) when its top bit is set, else 3-bit alpha and 4-4-4 (A: 4-4-3). Channels come out as
// 5 bits, alpha as 4.
Pixel colourA(uint32_t c) {
    // Narrow channels are widened by copying their top bits into the empty low ones, so the
    // largest input reaches 31: blue 0x1e becomes 0x1e | 1.
    if (c & 0x8000) {
        return Pixel{static_cast<int>((c & 0x7c00) >> 10), static_cast<int>((c & 0x3e0) >> 5),
                     static_cast<int>((c & 0x1e) | ((c & 0x1e) >> 4)), 0xf};
    }
    // Three-bit alpha lands in the upper three of four bits, so it is even and at most 14; 15
    // comes from the opaque form.
    return Pixel{static_cast<int>(((c & 0xf00) >> 7) | ((c & 0xf00) >> 11)),
                 static_cast<int>(((c & 0xf0) >> 3) | ((c & 0xf0) >> 7)),
                 static_cast<int>(((c & 0xe) << 1) | ((c & 0xe) >> 2)), static_cast<int>((c & 0x7000) >> 11)};
}

Pixel colourB(uint32_t c) {
    if (c & 0x80000000u) {
        return Pixel{static_cast<int>((c & 0x7c000000) >> 26), static_cast<int>((c & 0x3e00000) >> 21),
                     static_cast<int>((c & 0x1f0000) >> 16), 0xf};
    }
    return Pixel{static_cast<int>(((c & 0xf000000) >> 23) | ((c & 0xf000000) >> 27)),
                 static_cast<int>(((c & 0xf00000) >> 19) | ((c & 0xf00000) >> 23)),
                 static_cast<int>(((c & 0xf0000) >> 15) | ((c & 0xf0000) >> 19)),
                 static_cast<int>((c & 0x70000000) >> 27)};
}

struct Geometry {
    int wordWidth;   // pixels across one block
    int wordHeight;  // pixels down one block
    int wordsX;
    int wordsY;
    bool twoBit;
};

// Morton order over the block grid; for a non-square grid the larger dimension's extra bits go on top.
uint32_t twiddle(uint32_t sizeX, uint32_t sizeY, uint32_t x, uint32_t y) {
    // Interleaves y into the even bits and x into the odd ones. In a grid 8 wide and 4 high, x = 5
    // and y = 2 interleave to 6, and the remaining x bit, 5 >> 2 = 1, goes on top as 1 << 4,
    // giving 22.
    const uint32_t minDimension = std::min(sizeX, sizeY);
    uint32_t rest = sizeY < sizeX ? x : y;
    uint32_t result = 0;
    uint32_t srcBit = 1;
    uint32_t dstBit = 1;
    int shift = 0;
    while (srcBit < minDimension) {
        if (y & srcBit) result |= dstBit;
        if (x & srcBit) result |= dstBit << 1;
        srcBit <<= 1;
        dstBit <<= 2;
        ++shift;
    }
    rest >>= shift;
    return result | (rest << (2 * shift));
}

uint32_t readLE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The remainder of a negative int is negative or zero in C++, hence the second step: -1 with n = 4
// gives 3.
int wrap(int v, int n) {
    return ((v % n) + n) % n;
}

// Coordinates may lie outside the grid: windows start at -1, which wraps to the last column or
// row.
Word loadWord(const uint8_t* data, const Geometry& g, int x, int y) {
    x = wrap(x, g.wordsX);
    y = wrap(y, g.wordsY);
    const uint32_t index = twiddle(static_cast<uint32_t>(g.wordsX), static_cast<uint32_t>(g.wordsY),
                                   static_cast<uint32_t>(x), static_cast<uint32_t>(y));
    // A grid that is not a power of two in both directions can map past the end; such words are blank.
    if (index >= static_cast<uint32_t>(g.wordsX * g.wordsY)) return Word{0, 0};
    // In a 3 x 3 grid, x = 2 and y = 2 map to 12, which the check above turns away, so reads stay
    // within the grid's 72 bytes.
    return Word{readLE32(data + index * 8), readLE32(data + index * 8 + 4)};
}

// Modulation of a 2 x 2 window of blocks: values[y][x], modes[y][x] over 8 rows and 16 columns.
struct Modulation {
    int values[8][16];
    int modes[8][16];
};

void unpackModulation4(const Word& w, int offX, int offY, Modulation& m) {
    const int mode = static_cast<int>(w.colour & 1);
    uint32_t bits = w.modulation;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x, bits >>= 2) {
            int value = static_cast<int>(bits & 3);
            if (mode == 0) {
                const int standard[4] = {0, 3, 5, 8};
                value = standard[value];
            } else {
                // Index 2 is half-way and punches alpha through: marked by adding 10.
                const int punchThrough[4] = {0, 4, 14, 8};
                // Weights are eighths of colour B and otherwise at most 8, so 14 stands out;
                // decodeWindow takes the 10 off and blends at 4.
                value = punchThrough[value];
            }
            m.modes[offY + y][offX + x] = mode;
            m.values[offY + y][offX + x] = value;
        }
    }
}

// Leaves table indices 0 to 3 in values, not weights as the 4-bit version does; modulationValue
// converts them, so blocks of different modes can be averaged together.
void unpackModulation2(const Word& w, int offX, int offY, Modulation& m) {
    int mode = static_cast<int>(w.colour & 1);
    uint32_t bits = w.modulation;
    if (mode == 0) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 8; ++x, bits >>= 1) {
                m.modes[offY + y][offX + x] = 0;
                // One bit per pixel picks an end of the table: weight 0, all colour A, or weight
                // 8, all colour B.
                m.values[offY + y][offX + x] = (bits & 1) ? 3 : 0;
            }
        }
        return;
    }
    // Interpolated modes: the first stored bit and the centre pixel's bit choose how the pixels
    // that are not stored are rebuilt from their neighbours.
    if (bits & 1) {
        // Bit 20 is the low bit of the stored pixel at x = 4, y = 2. Once it has chosen between
        // vertical (3) and horizontal (2) averaging, the pixel's high bit is copied over it,
        // leaving index 0 or 3.
        mode = (bits & (1u << 20)) ? 3 : 2;
        if (bits & (1u << 21)) {
            bits |= 1u << 20;
        } else {
            bits &= ~(1u << 20);
        }
    }
    // Bit 0 served as a flag too, so the first pixel also repeats its high bit, in mode 1 as well.
    if (bits & 2) {
        bits |= 1;
    } else {
        bits &= ~1u;
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            m.modes[offY + y][offX + x] = mode;
            // Half of the 32 pixels are stored, in a chequerboard. The others keep the caller's
            // zero until modulationValue rebuilds them, so bits advance for stored pixels alone.
            if (((x ^ y) & 1) == 0) {
                m.values[offY + y][offX + x] = static_cast<int>(bits & 3);
                bits >>= 2;
            }
        }
    }
}

int modulationValue(const Modulation& m, int x, int y, bool twoBit) {
    if (!twoBit) return m.values[y][x];
    static const int rep[4] = {0, 3, 5, 8};
    const int mode = m.modes[y][x];
    // Block offsets are even, so parity in the window equals parity in the block, and a pixel that
    // is not stored has four neighbours that are. decodeWindow asks for x 4 to 11 and y 2 to 5
    // here, so those neighbours stay inside the arrays.
    if (mode == 0 || ((x ^ y) & 1) == 0) return rep[m.values[y][x]];
    if (mode == 1) {
        return (rep[m.values[y - 1][x]] + rep[m.values[y + 1][x]] + rep[m.values[y][x - 1]] +
                rep[m.values[y][x + 1]] + 2) /
               4;
    }
    if (mode == 2) return (rep[m.values[y][x - 1]] + rep[m.values[y][x + 1]] + 1) / 2;
    return (rep[m.values[y - 1][x]] + rep[m.values[y + 1][x]] + 1) / 2;
}

// Bilinear interpolation of a colour across the four blocks around the window's centre, widened
// to 8 bits per channel.
void interpolate(const Pixel corners[4], const Geometry& g, Pixel* out) {
    const Pixel& p = corners[0];
    const Pixel& q = corners[1];
    const Pixel& r = corners[2];
    const Pixel& s = corners[3];
    const int w = g.wordWidth;
    const int h = g.wordHeight;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The weights add up to w * h, 16 or 32. At x = 0, y = 0 the result is p alone; the
            // far corners are not reached, as the next window starts there.
            auto mix = [&](int cp, int cq, int cr, int cs) {
                return (cp * (w - x) + cq * x) * (h - y) + (cr * (w - x) + cs * x) * y;
            };
            const int red = mix(p.r, q.r, r.r, s.r);
            const int green = mix(p.g, q.g, r.g, s.g);
            const int blue = mix(p.b, q.b, r.b, s.b);
            const int alpha = mix(p.a, q.a, r.a, s.a);
            Pixel& o = out[y * w + x];
            if (g.twoBit) {
                // Full red, 31 * 32 = 992, gives 7 + 248 = 255, and full alpha, 15 * 32 = 480,
                // gives 15 + 240 = 255. The other branch does the same for a factor of 16.
                o = Pixel{(red >> 7) + (red >> 2), (green >> 7) + (green >> 2), (blue >> 7) + (blue >> 2),
                          (alpha >> 5) + (alpha >> 1)};
            } else {
                o = Pixel{(red >> 6) + (red >> 1), (green >> 6) + (green >> 1), (blue >> 6) + (blue >> 1),
                          (alpha >> 4) + alpha};
            }
        }
    }
}

void decodeWindow(const uint8_t* data, const Geometry& g, int wordX, int wordY, uint8_t* out, int outWidth,
                  int outHeight) {
    const Word words[4] = {loadWord(data, g, wordX, wordY), loadWord(data, g, wordX + 1, wordY),
                           loadWord(data, g, wordX, wordY + 1), loadWord(data, g, wordX + 1, wordY + 1)};
    Modulation m{};
    for (int i = 0; i < 4; ++i) {
        const int offX = (i % 2) * g.wordWidth;
        const int offY = (i / 2) * g.wordHeight;
        if (g.twoBit) {
            unpackModulation2(words[i], offX, offY, m);
        } else {
            unpackModulation4(words[i], offX, offY, m);
        }
    }
    Pixel a[4], b[4];
    for (int i = 0; i < 4; ++i) {
        a[i] = colourA(words[i].colour);
        b[i] = colourB(words[i].colour);
    }
    Pixel colA[32], colB[32];
    interpolate(a, g, colA);
    interpolate(b, g, colB);
    for (int y = 0; y < g.wordHeight; ++y) {
        for (int x = 0; x < g.wordWidth; ++x) {
            int mod = modulationValue(m, x + g.wordWidth / 2, y + g.wordHeight / 2, g.twoBit);
            const bool punchThrough = mod > 10;
            if (punchThrough) mod -= 10;
            const Pixel& ca = colA[y * g.wordWidth + x];
            const Pixel& cb = colB[y * g.wordWidth + x];
            // Output is shifted by half a block because windows run between block centres. With
            // 4-pixel blocks, wordX = -1 covers columns -2 to 1, and wrapping sends the first two
            // to the right edge.
            const int px = wrap(wordX * g.wordWidth + x + g.wordWidth / 2, outWidth);
            const int py = wrap(wordY * g.wordHeight + y + g.wordHeight / 2, outHeight);
            uint8_t* dst = out + (static_cast<size_t>(py) * outWidth + px) * 4;
            dst[0] = static_cast<uint8_t>((ca.r * (8 - mod) + cb.r * mod) / 8);
            dst[1] = static_cast<uint8_t>((ca.g * (8 - mod) + cb.g * mod) / 8);
            dst[2] = static_cast<uint8_t>((ca.b * (8 - mod) + cb.b * mod) / 8);
            dst[3] = punchThrough ? 0 : static_cast<uint8_t>((ca.a * (8 - mod) + cb.a * mod) / 8);
        }
    }
}

Geometry geometryFor(int width, int height, bool twoBit) {
    Geometry g{};
    g.twoBit = twoBit;
    g.wordWidth = twoBit ? 8 : 4;
    g.wordHeight = 4;
    // Rounds down, with a floor of two blocks: in 4-bit mode, widths 10 and 4 both give 2.
    g.wordsX = std::max(width, 2 * g.wordWidth) / g.wordWidth;
    g.wordsY = std::max(height, 2 * g.wordHeight) / g.wordHeight;
    return g;
}

}  // namespace

int PVRTCEncodedSize(int width, int height, bool twoBitMode) {
    const Geometry g = geometryFor(width, height, twoBitMode);
    return g.wordsX * g.wordsY * 8;
}

int PVRTDecompressPVRTC(const void* encoded, int width, int height, uint8_t* decoded, bool twoBitMode) {
    if (width <= 0 || height <= 0) return 0;
    const Geometry g = geometryFor(width, height, twoBitMode);
    const int fullWidth = g.wordsX * g.wordWidth;
    const int fullHeight = g.wordsY * g.wordHeight;
    std::vector<uint8_t> full(static_cast<size_t>(fullWidth) * fullHeight * 4);
    const auto* data = static_cast<const uint8_t*>(encoded);
    // Each window spans from the centre of one block to the centre of its diagonal neighbour.
    for (int wordY = -1; wordY < g.wordsY - 1; ++wordY) {
        // Starting at -1 and stopping one short gives one window per block, so each pixel of the
        // buffer is written once.
        for (int wordX = -1; wordX < g.wordsX - 1; ++wordX) {
            decodeWindow(data, g, wordX, wordY, full.data(), fullWidth, fullHeight);
        }
    }
    // Sizes that are not whole blocks leave their last partial row and column of blocks blank.
    std::memset(decoded, 0, static_cast<size_t>(width) * height * 4);
    // The grid can be wider than the image (small sizes) or narrower (partial blocks), so rows are
    // copied one by one up to the smaller width.
    const int copyWidth = std::min(width, fullWidth);
    for (int y = 0; y < std::min(height, fullHeight); ++y) {
        std::memcpy(decoded + static_cast<size_t>(y) * width * 4,
                    full.data() + static_cast<size_t>(y) * fullWidth * 4, static_cast<size_t>(copyWidth) * 4);
    }
    return g.wordsX * g.wordsY * 8;
}

NS_CC_END
