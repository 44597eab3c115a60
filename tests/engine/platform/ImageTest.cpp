/*
 * Tests the image loader and writer on files built in memory, on stored corpus files and on
 * pictures saved to a writable folder. Small builders assemble each container byte by byte, and a
 * table pairs them with the format, size and pixels they must decode to. The same table then feeds
 * cut and altered copies, where a failed load must leave the image empty. Further tests check
 * files that claim more than they hold, by result, by heap growth, or in a child process with
 * limited address space. The last ones cover mipmap chains, raw data and saving.
 */
#include "platform/Image.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FileUtilsTestSupport.h"
#include "base/Configuration.h"
#include "support/ImageFixtures.h"
#include "support/PeakHeap.h"

using namespace cocos2d;
using cctest::Bytes;
using PF = Texture2D::PixelFormat;

namespace {

// Images are reference counted: a new one starts with one reference, and release gives that one
// up. A plain delete would bypass the count.
struct ImageDeleter {
    void operator()(Image* image) const { image->release(); }
};
using ImagePtr = std::unique_ptr<Image, ImageDeleter>;

// Gives null when loading fails, so a test can check the pointer alone. The failed image is
// released here, which is why tests that inspect one after a failure create it themselves.
ImagePtr decode(const Bytes& bytes) {
    ImagePtr image(new Image());
    if (!image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()))) return nullptr;
    return image;
}

// The result of the load is ignored on purpose: the detected type stays readable even when the
// decode behind it fails, as with a JPEG marker followed by zeros.
Image::Format detectedFormat(const Bytes& bytes) {
    ImagePtr image(new Image());
    image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
    return image->getFileType();
}

// Reads one pixel as ints from tightly packed, uncompressed rows. A negative level means the main
// data; otherwise the row width is halved per level and never falls below 1, so level 2 of an
// image 8 wide has rows of 2 pixels. Coordinates are not checked against the size.
std::vector<int> pixel(const Image& image, int x, int y, int bytesPerPixel, int level = -1) {
    const unsigned char* base =
        level < 0 ? image.getData() : const_cast<Image&>(image).getMipmaps()[level].address;
    const int width = level < 0 ? image.getWidth() : std::max(image.getWidth() >> level, 1);
    const unsigned char* p = base + (y * width + x) * bytesPerPixel;
    return std::vector<int>(p, p + bytesPerPixel);
}

// Shifting writes the low byte first whatever the byte order of the machine running the test.
void putLE32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
}

// --- containers built by hand ---------------------------------------------------------------

Bytes pvr2(uint32_t width, uint32_t height, uint32_t formatByte, const Bytes& data, uint32_t mipmaps = 0,
           int64_t declaredLength = -1) {
    Bytes out;
    // Eleven words, the four-letter tag and one more word make 44 + 4 + 4 = 52 bytes, the size the
    // first word states. Height comes before width. A declaredLength of zero or more replaces the
    // true data size, which lets a test state a length the file does not have.
    for (uint32_t word :
         {52u, height, width, mipmaps, formatByte,
          static_cast<uint32_t>(declaredLength < 0 ? data.size() : declaredLength), 32u, 0u, 0u, 0u, 0u}) {
        putLE32(out, word);
    }
    append(out, {'P', 'V', 'R', '!'});
    putLE32(out, 1);
    append(out, data);
    return out;
}

// Builds a header of 4 + 4 + 8 + 9 * 4 = 52 bytes, then the metadata, then the pixels. The mipmap
// count includes the base level, so a picture with one level passes 1, where pvr2 passes 0.
Bytes pvr3(uint32_t width, uint32_t height, uint64_t format, const Bytes& data, uint32_t mipmaps = 1,
           uint32_t flags = 0, const Bytes& metadata = {}) {
    Bytes out = {'P', 'V', 'R', 3};
    putLE32(out, flags);
    // The 64-bit format is written as two words, low half first.
    putLE32(out, static_cast<uint32_t>(format));
    putLE32(out, static_cast<uint32_t>(format >> 32));
    for (uint32_t word :
         {0u, 0u, height, width, 1u, 1u, 1u, mipmaps, static_cast<uint32_t>(metadata.size())}) {
        putLE32(out, word);
    }
    append(out, metadata);
    append(out, data);
    return out;
}

Bytes pkm(int width, int height, const Bytes& data) {
    // Rounds up to whole 4 x 4 blocks: 6 becomes (6 + 3) & ~3 = 8, so a 6 x 6 picture needs four
    // blocks. The header carries both the padded and the real size, each as 16 bits with the high
    // byte first.
    const int ew = (width + 3) & ~3, eh = (height + 3) & ~3;
    Bytes out = {'P', 'K', 'M', ' ', '1', '0', 0, 0};
    for (int v : {ew, eh, width, height}) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v));
    }
    append(out, data);
    return out;
}

Bytes dds(uint32_t width, uint32_t height, const char* fourCC, uint32_t mipmaps, const Bytes& data) {
    // The magic and header take 128 bytes. Only height, width, mipmap count and the four-letter
    // code are filled in and the rest stays zero, so these tests rely on the loader needing no
    // other field.
    Bytes out(128, 0);
    memcpy(out.data(), "DDS ", 4);
    for (auto [at, v] : {std::pair{12, height}, {16, width}, {28, mipmaps}}) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    memcpy(out.data() + 84, fourCC, 4);
    append(out, data);
    return out;
}

Bytes ktx(uint32_t width, uint32_t height, uint32_t internalFormat, const std::vector<Bytes>& levels,
          const Bytes& keyValues = {}) {
    Bytes out = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
    for (uint32_t word : {0x04030201u, 0u, 1u, 0u, internalFormat, 0u, width, height, 0u, 0u, 1u,
                          static_cast<uint32_t>(levels.size()), static_cast<uint32_t>(keyValues.size())}) {
        putLE32(out, word);
    }
    // The key values sit between the header and the first level, and the loader has to step over
    // them by the size stated in the last header word.
    append(out, keyValues);
    for (const auto& level : levels) {
        // Each level is preceded by its own byte count. No padding is added, so a level's size
        // should be a multiple of four, as the 8 and 16 byte blocks used here are.
        putLE32(out, static_cast<uint32_t>(level.size()));
        append(out, level);
    }
    return out;
}

// Sizes are stored as 16 bits, low byte first, and the pixel bytes go in exactly as given: colour
// pixels must be passed as blue, green, red and then alpha.
Bytes tga(uint8_t type, int width, int height, int depth, bool flipped, const Bytes& data) {
    Bytes out(18, 0);
    out[2] = type;
    out[12] = static_cast<uint8_t>(width);
    out[13] = static_cast<uint8_t>(width >> 8);
    out[14] = static_cast<uint8_t>(height);
    out[15] = static_cast<uint8_t>(height >> 8);
    out[16] = static_cast<uint8_t>(depth);
    out[17] = flipped ? 0x20 : 0;
    append(out, data);
    return out;
}

// One DXT1 block of a single 5-6-5 colour (colour 0 > colour 1, all indices 0).
Bytes dxt1Solid(uint16_t colour) {
    // Full five-bit red or blue is expected back as 31 << 3 = 248 and not 255, so 0xF800 decodes
    // to 248, 0, 0; the expectations for full green are 255.
    return {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8), 0, 0, 0, 0, 0, 0};
}

Bytes repeat(const Bytes& block, int times) {
    Bytes out;
    for (int i = 0; i < times; ++i) append(out, block);
    return out;
}

// ETC1 block of one flat colour (individual mode, 4-bit channels, every pixel +2).
Bytes etc1Flat(int r, int g, int b) {
    const uint32_t high = static_cast<uint32_t>(r << 28 | r << 24 | g << 20 | g << 16 | b << 12 | b << 8);
    // The four zero bytes give every pixel index 0, and the zero low byte of the first word
    // selects the first modifier table. With channels 15, 0, 15 the base colour is 255, 0, 255;
    // adding 2 and clamping gives 255, 2, 255.
    return {static_cast<uint8_t>(high >> 24),
            static_cast<uint8_t>(high >> 16),
            static_cast<uint8_t>(high >> 8),
            static_cast<uint8_t>(high),
            0,
            0,
            0,
            0};
}

// The rows are passed already packed as PNG stores them, so two pixels of four bits take one byte.
cctest::PngSpec pngSpec(int w, int h, int colorType, int depth, Bytes rows) {
    cctest::PngSpec spec;
    spec.width = w;
    spec.height = h;
    spec.colorType = colorType;
    spec.bitDepth = depth;
    spec.rows = std::move(rows);
    return spec;
}

// The loader multiplies colour by alpha: 200, 100, 50 at alpha 128 becomes 100, 50, 25. The second
// pixel is opaque and must come through unchanged.
Bytes rgbaPng() {
    return cctest::encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_RGBA, 8, {200, 100, 50, 128, 1, 2, 3, 255}));
}

// --- the decode table -------------------------------------------------------------------------

struct DecodeCase {
    std::string name;
    // A function instead of ready bytes, so the file is encoded when a test runs and not while the
    // cases are being registered.
    std::function<Bytes()> make;
    Image::Format format;
    PF renderFormat;
    int width, height;
    // May list fewer pixels than the image has; only the listed ones are compared.
    std::vector<std::vector<int>> firstPixels;  // row-major from (0, 0)
    // The largest difference allowed per channel, above zero where lossy coding or rounding can
    // move a value.
    int tolerance = 0;
    // The expected flag, which can be true even for a result without an alpha channel, as in the
    // PKM case.
    bool premultiplied = false;
};

// Built on the first call, so registration during static initialisation finds the table complete.
// Samples narrower than a byte are stretched to the full range: the two-bit grey byte 0x1B holds
// 0, 1, 2, 3 and decodes to 0, 85, 170, 255.
const std::vector<DecodeCase>& decodeCases() {
    static const std::vector<DecodeCase> cases = {
        {"PngRgbaPremultiplied",
         rgbaPng,
         Image::Format::PNG,
         PF::RGBA8888,
         2,
         1,
         {{100, 50, 25, 128}, {1, 2, 3, 255}},
         0,
         true},
        {"PngPaletteWithTransparency",
         [] {
             // The transparency list covers only the first palette entry; the second has none and
             // stays opaque. Red at alpha 128 is then multiplied down to 128, 0, 0.
             auto spec = pngSpec(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1});
             spec.paletteRgb = {255, 0, 0, 0, 0, 255};
             spec.transparency = {128};
             return cctest::encodePng(spec);
         },
         Image::Format::PNG,
         PF::RGBA8888,
         2,
         1,
         {{128, 0, 0, 128}, {0, 0, 255, 255}},
         0,
         true},
        {"PngPaletteOpaque",
         [] {
             // Two four-bit indices share one byte, the left pixel in the high half: 0x01 is entry
             // 0, then entry 1. Without transparency the result has no alpha channel.
             auto spec = pngSpec(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01});
             spec.paletteRgb = {255, 0, 0, 0, 0, 255};
             return cctest::encodePng(spec);
         },
         Image::Format::PNG,
         PF::RGB888,
         2,
         1,
         {{255, 0, 0}, {0, 0, 255}}},
        {"PngGrey",
         [] {
             return cctest::encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 250}));
         },
         Image::Format::PNG,
         PF::I8,
         2,
         1,
         {{7}, {250}}},
        {"PngGreyTwoBit",
         [] { return cctest::encodePng(pngSpec(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B})); },
         Image::Format::PNG,
         PF::I8,
         4,
         1,
         {{0}, {85}, {170}, {255}}},
        {"PngGreyAlpha",
         [] {
             // Grey with alpha is expected back untouched. Multiplying 9 by 99/255 would have
             // given about 3, and the premultiplied flag stays false.
             return cctest::encodePng(pngSpec(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {9, 99}));
         },
         Image::Format::PNG,
         PF::AI88,
         1,
         1,
         {{9, 99}}},
        {"PngSixteenBit",
         [] {
             // PNG stores 16-bit samples high byte first, and the high byte is what remains:
             // 0x1234 becomes 0x12.
             return cctest::encodePng(
                 pngSpec(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x12, 0x34, 0xAB, 0xCD, 0xFF, 0x00}));
         },
         Image::Format::PNG,
         PF::RGB888,
         1,
         1,
         {{0x12, 0xAB, 0xFF}}},
        {"JpegGrey",
         [] { return cctest::encodeJpeg(8, 8, 1, Bytes(64, 90)); },
         Image::Format::JPG,
         PF::I8,
         8,
         8,
         {{90}},
         2},
        {"JpegRgb",
         [] {
             // One flat colour leaves no edges for the compression to blur, so a tolerance of 4 is
             // enough.
             Bytes px;
             for (int i = 0; i < 64; ++i) append(px, {200, 40, 90});
             return cctest::encodeJpeg(8, 8, 3, px);
         },
         Image::Format::JPG,
         PF::RGB888,
         8,
         8,
         {{200, 40, 90}},
         4},
        {"Tiff",
         [] {
             // The colours must come back as they were given, not scaled by the alpha of 40, while
             // the image still reports premultiplied alpha.
             return cctest::encodeTiffRgba(2, 1, {10, 20, 30, 40, 255, 0, 0, 255});
         },
         Image::Format::TIFF,
         PF::RGBA8888,
         2,
         1,
         {{10, 20, 30, 40}, {255, 0, 0, 255}},
         0,
         true},
        {"WebpWithAlpha",
         [] {
             return cctest::encodeWebpLossless(2, 1, {200, 100, 50, 128, 1, 2, 3, 255}, true);
         },
         Image::Format::WEBP,
         PF::RGBA8888,
         2,
         1,
         {{100, 50, 25, 128}, {1, 2, 3, 255}},
         1,
         true},
        {"WebpWithoutAlpha",
         [] {
             return cctest::encodeWebpLossless(2, 1, {200, 100, 50, 1, 2, 3}, false);
         },
         Image::Format::WEBP,
         PF::RGB888,
         2,
         1,
         {{200, 100, 50}, {1, 2, 3}}},
        {"PvrV2Rgba8888",
         [] {
             return pvr2(2, 2, 0x12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
         },
         Image::Format::PVR,
         PF::RGBA8888,
         2,
         2,
         {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}},
        {"PvrV2Pvrtc4Decoded",
         [] {
             // An 8 x 8 picture at four bits per pixel takes 32 bytes, which is four blocks of two
             // words. The zero modulation word picks the first colour, 0xFC00 (opaque red), over
             // 0x801F (opaque blue). All blocks are alike, so blending between neighbours changes
             // nothing.
             Bytes words;
             for (int i = 0; i < 4; ++i) {
                 putLE32(words, 0);
                 putLE32(words, (0x801Fu << 16) | 0xFC00u);
             }
             return pvr2(8, 8, 0x19, words);
         },
         Image::Format::PVR,
         PF::RGBA8888,
         8,
         8,
         {{255, 0, 0, 255}, {255, 0, 0, 255}}},
        {"PvrV3Rgb888WithMetadata",
         [] {
             // The twelve 0xEE bytes are metadata. If they were not skipped, the first pixel would
             // read 238 instead of 1. The flag word 2 is what makes the image report premultiplied
             // alpha.
             return pvr3(2, 1, 0x0008080800626772ULL, {1, 2, 3, 4, 5, 6}, 1, 0x02, Bytes(12, 0xEE));
         },
         Image::Format::PVR,
         PF::RGB888,
         2,
         1,
         {{1, 2, 3}, {4, 5, 6}},
         0,
         true},
        {"PvrV3Etc1Decoded",
         [] { return pvr3(4, 4, 6, etc1Flat(15, 0, 15)); },
         Image::Format::PVR,
         PF::RGB888,
         4,
         4,
         {{255, 2, 255}}},
        {"PkmEtc1SixBySix",
         [] { return pkm(6, 6, repeat(etc1Flat(0, 15, 0), 4)); },
         Image::Format::ETC,
         PF::RGB888,
         6,
         6,
         {{2, 255, 2}},
         0,
         true},
        {"DdsDxt1",
         [] { return dds(4, 4, "DXT1", 0, dxt1Solid(0xF800)); },
         Image::Format::S3TC,
         PF::RGBA8888,
         4,
         4,
         {{248, 0, 0, 255}}},
        {"DdsDxt3",
         [] {
             // The first eight bytes hold four bits of alpha per pixel, all set, which gives 255;
             // the colour block follows.
             Bytes block = Bytes(8, 0xFF);
             append(block, dxt1Solid(0x001F));
             return dds(4, 4, "DXT3", 1, block);
         },
         Image::Format::S3TC,
         PF::RGBA8888,
         4,
         4,
         {{0, 0, 248, 255}}},
        {"DdsDxt5",
         [] {
             // The alpha end points are 255 and 0, and the six 0xFF bytes give every pixel index
             // 7. That is the step nearest the second end point, 255 / 7, or 36 as an integer.
             Bytes block = {255, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
             append(block, dxt1Solid(0x07E0));
             return dds(4, 4, "DXT5", 1, block);
         },
         Image::Format::S3TC,
         PF::RGBA8888,
         4,
         4,
         {{0, 255, 0, 36}}},
        {"KtxAtcDecoded",
         [] { return ktx(4, 4, 0x8C92, {dxt1Solid(0x7C00)}, Bytes(8, 0)); },
         Image::Format::ATITC,
         PF::RGBA8888,
         4,
         4,
         {{248, 0, 0, 255}},
         0,
         true},
        {"TgaType2Flipped24",
         [] {
             // Pixels are stored blue first, so 4, 5, 6 reads as 6, 5, 4. With the flag set, the
             // row stored last is expected at the top.
             return tga(2, 1, 2, 24, true, {1, 2, 3, 4, 5, 6});
         },
         Image::Format::TGA,
         PF::RGB888,
         1,
         2,
         {{6, 5, 4}, {3, 2, 1}}},
        {"TgaType3Grey",
         [] {
             return tga(3, 2, 1, 8, false, {17, 34});
         },
         Image::Format::TGA,
         PF::I8,
         2,
         1,
         {{17}, {34}}},
        {"TgaType10RunLength32",
         [] {
             // A set high bit in the packet byte marks a run, and the low seven bits hold the
             // count less one: 0x81 repeats one pixel twice, 0x00 is followed by one literal
             // pixel. Together they fill the width of 3.
             return tga(10, 3, 1, 32, false, {0x81, 1, 2, 3, 4, 0x00, 5, 6, 7, 8});
         },
         Image::Format::TGA,
         PF::RGBA8888,
         3,
         1,
         {{3, 2, 1, 4}, {3, 2, 1, 4}, {7, 6, 5, 8}}},
        {"CczWrappedPng",
         [] { return cctest::makeCCZ(rgbaPng()); },
         Image::Format::PNG,
         PF::RGBA8888,
         2,
         1,
         {{100, 50, 25, 128}},
         0,
         true},
        {"GzipWrappedPng",
         [] { return cctest::gzipCompress(rgbaPng()); },
         Image::Format::PNG,
         PF::RGBA8888,
         2,
         1,
         {{100, 50, 25, 128}},
         0,
         true},
    };
    return cases;
}

// GoogleTest finds this by the argument's type and prints the case name; without it a failure
// would show the struct as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) {
    *os << c.name;
}

// Only for formats of whole bytes per pixel, since the division drops a remainder. A format that
// is not in the map throws.
int bytesPerPixel(PF format) {
    return Texture2D::getPixelFormatInfoMap().at(format).bpp / 8;
}

class ImageDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

}  // namespace

TEST_P(ImageDecodeTest, DecodesToTheExpectedPixels) {
    const DecodeCase& c = GetParam();
    const ImagePtr image = decode(c.make());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getFileType(), c.format);
    EXPECT_EQ(image->getRenderFormat(), c.renderFormat);
    EXPECT_EQ(image->getWidth(), c.width);
    EXPECT_EQ(image->getHeight(), c.height);
    EXPECT_EQ(image->hasPremultipliedAlpha(), c.premultiplied);
    const int bpp = bytesPerPixel(c.renderFormat);
    // The exact length also shows that rows carry no padding, which pixel() depends on.
    EXPECT_EQ(image->getDataLen(), static_cast<ssize_t>(c.width) * c.height * bpp);
    for (size_t i = 0; i < c.firstPixels.size(); ++i) {
        // Turns the list index into a position row by row: in the picture 1 wide and 2 high, index
        // 1 is x = 0, y = 1.
        const auto actual = pixel(*image, static_cast<int>(i) % c.width, static_cast<int>(i) / c.width, bpp);
        for (size_t ch = 0; ch < actual.size(); ++ch) {
            EXPECT_NEAR(actual[ch], c.firstPixels[i][ch], c.tolerance) << "pixel " << i << " channel " << ch;
        }
    }
}

// A copy that does not decode reports false and leaves the image empty; one that still decodes
// (flipped bytes inside pixel data) holds a whole image of the size it reports.
::testing::AssertionResult decodesWholeOrNothing(const Bytes& bytes, bool mustFail) {
    // Created here and not through decode(), which would release a failed image before it could be
    // examined.
    ImagePtr image(new Image());
    const bool decoded = image->initWithImageData(bytes.data(), static_cast<ssize_t>(bytes.size()));
    if (!decoded) {
        if (image->getData() || image->getDataLen() != 0 || image->getWidth() != 0 || image->getHeight() != 0)
            return ::testing::AssertionFailure() << "failed but kept " << image->getWidth() << "x"
                                                 << image->getHeight() << ", " << image->getDataLen() << " bytes";
        return ::testing::AssertionSuccess();
    }
    // With mustFail false both outcomes are accepted, and only a half-finished result counts as an
    // error.
    if (mustFail) return ::testing::AssertionFailure() << "decoded";
    if (!image->getData() || image->getWidth() <= 0 || image->getHeight() <= 0 || image->getDataLen() <= 0)
        return ::testing::AssertionFailure() << "decoded to an empty image";
    return ::testing::AssertionSuccess();
}

TEST_P(ImageDecodeTest, TruncatedAndCorruptCopiesFailCleanly) {
    const DecodeCase& c = GetParam();
    const Bytes good = c.make();
    // A JPEG without its end marker still holds every pixel.
    const bool lastByteOptional = c.format == Image::Format::JPG;
    // Seven bytes are one short of the PNG signature and 17 one short of a TGA header; the others
    // cut inside the data or remove just the last byte.
    for (size_t keep : {size_t{0}, size_t{1}, size_t{7}, size_t{17}, good.size() / 2, good.size() - 1}) {
        if (keep >= good.size()) continue;
        const Bytes cut(good.begin(), good.begin() + static_cast<long>(keep));
        // The exception covers one cut only: a JPEG missing its very last byte. Shorter JPEG
        // copies must still fail.
        const bool mustFail = !(lastByteOptional && keep == good.size() - 1);
        EXPECT_TRUE(decodesWholeOrNothing(cut, mustFail)) << "first " << keep << " of " << good.size() << " bytes";
    }
    // Alters one byte per copy, every third position, each time starting from the good file. The
    // change may land in pixel data and still decode, so failure is not demanded.
    for (size_t at = 0; at < good.size(); at += 3) {
        Bytes bad = good;
        bad[at] ^= 0xA5;
        EXPECT_TRUE(decodesWholeOrNothing(bad, false)) << "byte " << at << " flipped";
    }
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, ImageDecodeTest, ::testing::ValuesIn(decodeCases()),
                         [](const auto& info) { return info.param.name; });

// Detection needs few bytes but all of its signature: the PNG one lacks its eighth byte and gives
// UNKNOWN, while three letters are enough for DDS. The type says nothing about success, as the
// same JPEG bytes are refused by decode.
TEST(ImageDetect, LeadingBytesDecideTheFormat) {
    EXPECT_EQ(detectedFormat({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A}), Image::Format::UNKNOWN);
    EXPECT_EQ(detectedFormat({0xFF, 0xD8, 0, 0, 0}), Image::Format::JPG);
    EXPECT_EQ(detectedFormat({'M', 'M', 0, 0x2A, 0}), Image::Format::TIFF);
    EXPECT_EQ(detectedFormat({'D', 'D', 'S'}), Image::Format::S3TC);
    EXPECT_EQ(detectedFormat({0xAB, 'K', 'T', 'X'}), Image::Format::ATITC);
    EXPECT_FALSE(decode({0xFF, 0xD8, 0, 0, 0}));
    EXPECT_FALSE(decode({}));
}

TEST(ImageTruncatedContainers, HeadersThatClaimMoreThanTheFileHoldsAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    };
    // Most cases come down to simple sums. An 8 x 8 DXT1 level needs four blocks of 8 bytes and
    // gets one; a 4 x 4 TGA of 32 bits needs 64 bytes and gets 10; the literal packet 0x03
    // promises four pixels, 12 bytes, and gets 6. A TGA width of 0xFFFF is -1 when read as a
    // signed 16-bit value.
    const Case cases[] = {
        {"pvr2 pvrtc level short", pvr2(8, 8, 0x19, Bytes(16, 0))},
        {"pvr2 declared length beyond the file", pvr2(2, 2, 0x12, Bytes(4, 1), 0, 1 << 20)},
        {"pvr3 metadata beyond the file", pvr3(2, 2, 0x0808080861626772ULL, {}, 1, 0, {})},
        {"pvr3 etc level short", pvr3(8, 8, 6, etc1Flat(1, 1, 1))},
        {"pvr2 npot without support", pvr2(3, 3, 0x12, Bytes(36, 0))},
        {"pvr2 bgra without support", pvr2(2, 2, 0x1A, Bytes(16, 0))},
        {"pkm data short", pkm(8, 8, etc1Flat(1, 1, 1))},
        {"dds level short", dds(8, 8, "DXT1", 1, dxt1Solid(1))},
        {"dds mipmap chain short", dds(4, 4, "DXT1", 3, dxt1Solid(1))},
        {"dds not block compressed", dds(4, 4, "RGBA", 1, Bytes(64, 0))},
        {"ktx key values beyond the file", ktx(4, 4, 0x8C92, {}, Bytes(4, 0))},
        {"ktx unknown format", ktx(4, 4, 0x1234, {dxt1Solid(1)})},
        {"tga pixels short", tga(2, 4, 4, 32, false, Bytes(10, 0))},
        {"tga indexed", tga(1, 1, 1, 8, false, {0})},
        {"tga unsupported depth", tga(2, 1, 1, 8, false, {0})},
        {"tga negative size", tga(2, 0xFFFF, 1, 32, false, Bytes(4, 0))},
        {"tga runs short", tga(10, 4, 1, 8 * 3, false, {0x80, 1, 2, 3})},
        {"tga literal run short", tga(10, 4, 1, 8 * 3, false, {0x03, 1, 2, 3, 4, 5, 6})},
        {"ccz of nothing", cctest::makeCCZ({}, 2, 0)},
    };
    for (const auto& c : cases) EXPECT_FALSE(decode(c.bytes)) << c.name;
    // The counterpart that must load: 0x83 repeats its pixel four times and fills the row, whereas
    // 0x80 in the short case gives only one. It shows that the hand-built header itself is
    // accepted.
    EXPECT_TRUE(decode(tga(10, 4, 1, 8 * 3, false, {0x83, 1, 2, 3})));
}

Bytes corpusFile(const std::string& name) {
    std::ifstream file(CC_TEST_DATA_DIR "/../fuzz/corpus/Image/" + name, std::ios::binary);
    // A file that cannot be opened yields empty bytes, not an error, so the tests that use this
    // check the content before relying on it.
    return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// 155 bytes of run-length packets under a header of 6400 x 6400 pixels: refused, not a 163 MB image
// of mostly zeros.
TEST(ImageLimits, TruncatedRunLengthTgaIsRefused) {
    const Bytes bytes = corpusFile("regression-truncated-rle-6400x6400.tga");
    ASSERT_EQ(bytes.size(), 155u);
    EXPECT_TRUE(decodesWholeOrNothing(bytes, true));
}

// Each scan of a progressive JPEG passes over the whole image, even an empty one: a file of
// thousands of them is refused, one of a few dozen still decodes.
TEST(ImageLimits, ProgressiveJpegOfTooManyScansIsRefused) {
    const Bytes file = corpusFile("regression-progressive-2000-empty-scans.jpg");
    // A marker of two bytes and a segment of 0x000C = 12, so 14 bytes in all. It names three
    // components, and no coded data follows it.
    const Bytes emptyScan = {0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0, 2, 0, 3, 0, 0, 0, 0x10};
    // Where the file's own header and scans end: the total less the two-byte end marker and the
    // 2000 * 14 = 28000 bytes of empty scans.
    const size_t head = file.size() - 2 - 2000 * emptyScan.size();
    // Confirms that the computed offset really lands on an empty scan before files are cut there.
    ASSERT_TRUE(std::equal(emptyScan.begin(), emptyScan.end(), file.begin() + static_cast<long>(head)));
    const auto withScans = [&](int extra) {
        // Keeps the original start, adds the wanted number of empty scans and closes with a new
        // end marker, so the variants differ only in their scan count.
        Bytes bytes(file.begin(), file.begin() + static_cast<long>(head));
        for (int i = 0; i < extra; ++i) append(bytes, emptyScan);
        append(bytes, {0xFF, 0xD9});
        return bytes;
    };
    // The file's own scans number 10 before the empty ones: 100 scans decode, 101 do not.
    const ImagePtr fewScans = decode(withScans(90));
    ASSERT_TRUE(fewScans);
    EXPECT_EQ(fewScans->getWidth(), 256);
    EXPECT_EQ(fewScans->getHeight(), 256);
    EXPECT_TRUE(decodesWholeOrNothing(withScans(91), true));
    EXPECT_TRUE(decodesWholeOrNothing(file, true));
}

// A progressive JPEG keeps every coefficient of the image while it decodes, so a small file that
// claims a huge size is refused at its header, before any of that memory is taken.
TEST(ImageLimits, ProgressiveJpegClaimingAHugeSizeIsRefusedAtItsHeader) {
    std::ifstream file(CC_TEST_DATA_DIR "/../fuzz/corpus/Image/progressive-claims-60000x60000.jpg",
                       std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 528u);
    EXPECT_FALSE(decode(bytes));
}

// --- ancillary chunks -----------------------------------------------------------------------

void putBE32(Bytes& out, uint32_t v) {
    // PNG numbers have the high byte first, the reverse of putLE32.
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The small RGBA picture with one more chunk right after its header; the chunk's length field says
// `claimed` (its own size when negative), its check is right for the bytes it holds.
Bytes rgbaPngWithChunk(const char* type, const Bytes& data, int64_t claimed = -1) {
    const Bytes picture = rgbaPng();
    // The 8-byte signature, 12 bytes of length, type and check around a chunk, and the 13 bytes of
    // header data: 33, the end of the header chunk, which must stay first.
    constexpr size_t kAfterHeader = 8 + 12 + 13;
    Bytes chunk;
    // Only the length field can be false; the bytes that follow are the same either way.
    putBE32(chunk, static_cast<uint32_t>(claimed < 0 ? static_cast<int64_t>(data.size()) : claimed));
    chunk.insert(chunk.end(), type, type + 4);
    append(chunk, data);
    // The check covers the type and the data but not the length, so it starts four bytes into the
    // chunk.
    uLong crc = crc32(0, chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    putBE32(chunk, static_cast<uint32_t>(crc));
    Bytes out(picture.begin(), picture.begin() + kAfterHeader);
    append(out, chunk);
    out.insert(out.end(), picture.begin() + kAfterHeader, picture.end());
    return out;
}

// What each chunk type holds in its first bytes: a keyword and then its kind of content.
Bytes chunkBody(const std::string& type) {
    const std::string keyword = "Comment";
    Bytes body(keyword.begin(), keyword.end());
    body.push_back(0);
    if (type == "zTXt") append(body, {0});                  // compression method, then deflated text
    if (type == "iTXt") append(body, {0, 0, 'e', 'n', 0, 0});  // uncompressed, language, no translation
    if (type == "sPLT") body.push_back(8);                  // sample depth, then entries of 6 bytes
    // The same six bytes close every body. For sPLT they make up exactly one entry at sample depth
    // 8.
    append(body, {'h', 'e', 'l', 'l', 'o', '!'});
    return body;
}

// One false length for one chunk type; claimed goes straight into the chunk's length field and
// name ends the test's name.
struct ChunkClaim {
    const char* type;
    int64_t claimed;
    const char* name;
};

class ImageChunkClaimTest : public ::testing::TestWithParam<ChunkClaim> {};

// A file of a hundred bytes whose text or palette chunk claims half a gigabyte or two is refused
// without taking anything near what it claims; the same chunk told honestly leaves the picture whole.
TEST_P(ImageChunkClaimTest, AChunkClaimingMoreThanTheFileIsRefusedWithoutTakingIt) {
    const ChunkClaim& c = GetParam();
    const Bytes body = chunkBody(c.type);
    const Bytes hostile = rgbaPngWithChunk(c.type, body, c.claimed);
    // Keeps the file tiny beside its claim, so a large allocation could only come from trusting
    // the length field.
    ASSERT_LT(hostile.size(), 200u);
    {
        // Lives for the refused load only, with nothing but that load inside the measured block.
        cctest::PeakHeap heap;
        EXPECT_TRUE(decodesWholeOrNothing(hostile, true));
        // Where the heap cannot be measured, the refusal itself is still checked.
        if (cctest::PeakHeap::Available()) {
            // 64 MiB is an eighth of the smaller claim, so taking even that one in full would
            // show.
            EXPECT_LT(heap.Rise(), 64u << 20);
        }
    }
    // The same chunk with its true length must load, which rules out the chunk type as the cause
    // of the refusal.
    const ImagePtr honest = decode(rgbaPngWithChunk(c.type, body));
    ASSERT_TRUE(honest);
    EXPECT_EQ(pixel(*honest, 0, 0, 4), (std::vector<int>{100, 50, 25, 128}));
}

// The larger claim is 2^31 - 1, the greatest length PNG permits, so the number is legal in itself
// and can only be refused for being more than the file holds.
INSTANTIATE_TEST_SUITE_P(Claims, ImageChunkClaimTest,
                         ::testing::Values(ChunkClaim{"tEXt", 512ll << 20, "tEXt512MiB"},
                                           ChunkClaim{"tEXt", (2ll << 30) - 1, "tEXt2GiB"},
                                           ChunkClaim{"zTXt", 512ll << 20, "zTXt512MiB"},
                                           ChunkClaim{"zTXt", (2ll << 30) - 1, "zTXt2GiB"},
                                           ChunkClaim{"iTXt", 512ll << 20, "iTXt512MiB"},
                                           ChunkClaim{"iTXt", (2ll << 30) - 1, "iTXt2GiB"},
                                           ChunkClaim{"sPLT", 512ll << 20, "sPLT512MiB"},
                                           ChunkClaim{"sPLT", (2ll << 30) - 1, "sPLT2GiB"}),
                         [](const ::testing::TestParamInfo<ChunkClaim>& info) { return info.param.name; });

#ifdef CC_IMAGE_DECODE_PROBE
// The image loader without the sanitizers (tests/probes/ImageDecodeProbe.cpp), run on one file with its
// address space limited to 1 GB, as a phone's memory would end it.
struct ProbeRun {
    // Stays -1 when the probe could not be started or was ended by a signal, and so never looks
    // like a normal exit.
    int exitCode = -1;
    int signal = 0;
    std::string output;
    // Stays -1 when the probe printed no figure; the tests ask for a value above 0 so that this
    // cannot pass as low memory use.
    long maxRssKb = -1;
};

// Forks, lowers the limit in the child only, and replaces the child with the probe, whose printed
// output comes back through a pipe. The test process keeps its own address space limit.
ProbeRun runProbeUnderLimit(const std::string& path) {
    ProbeRun run;
    int out[2];
    if (pipe(out) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        // Sets the soft and the hard limit alike; both survive the exec that follows.
        const struct rlimit limit = {1024ul * 1024 * 1024, 1024ul * 1024 * 1024};
        setrlimit(RLIMIT_AS, &limit);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        const char* probe = CC_IMAGE_DECODE_PROBE;
        char* const args[] = {const_cast<char*>(probe), const_cast<char*>(path.c_str()), nullptr};
        execv(probe, args);
        // Reached only if execv failed. _exit leaves without running the test program's exit
        // handlers in the child, and 127 cannot be confused with the 0 and 1 the tests expect.
        _exit(127);
    }
    // The parent's copy of the write end must go, or the read loop would never see the end of the
    // output.
    close(out[1]);
    char buffer[256];
    // Drains the pipe before waiting: a child blocked on a full pipe would never exit, and waitpid
    // would not return.
    for (ssize_t n; (n = read(out[0], buffer, sizeof(buffer))) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    const size_t rss = run.output.find("max_rss_kb ");
    // Skips the 11 characters of the label, its trailing space included, to reach the number.
    if (rss != std::string::npos) run.maxRssKb = std::atol(run.output.c_str() + rss + 11);
    return run;
}

class ImageUnderMemoryLimitTest : public cctest::FileUtilsTest {};

// The picture that claims 60000 x 60000 pixels in 528 bytes is refused at its header, taking next to
// nothing, where a decoder that believed it would grow past any phone's memory; a real picture of a
// large texture's size still decodes within the same limit.
TEST_F(ImageUnderMemoryLimitTest, AHugeClaimIsRefusedAtOnceAndARealPictureDecodes) {
    const std::string huge = CC_TEST_DATA_DIR "/../fuzz/corpus/Image/progressive-claims-60000x60000.jpg";
    const ProbeRun refused = runProbeUnderLimit(huge);
    // No signal and exit code 1 together mean that the probe refused the file itself and was not
    // killed by the limit.
    EXPECT_EQ(refused.signal, 0) << refused.output;
    EXPECT_EQ(refused.exitCode, 1) << refused.output;
    EXPECT_GT(refused.maxRssKb, 0) << refused.output;
    EXPECT_LT(refused.maxRssKb, 64 * 1024) << "nothing of the claimed size is taken";

    // 2048 * 2048 * 4 is 16 MiB of pixels, filled with a changing pattern so that the saved JPEG
    // has real content to decode.
    std::vector<unsigned char> rgba(static_cast<size_t>(2048) * 2048 * 4);
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<unsigned char>((i * 7) >> 4);
    ImagePtr picture(new Image());
    ASSERT_TRUE(
        picture->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 2048, 2048, 8, false));
    const std::string path = writable.path() + "large.jpg";
    ASSERT_TRUE(picture->saveToFile(path, true));
    const ProbeRun decoded = runProbeUnderLimit(path);
    EXPECT_EQ(decoded.exitCode, 0) << decoded.output;
    // The printed size shows the picture was loaded in full, beyond the exit code alone.
    EXPECT_NE(decoded.output.find("size 2048 x 2048"), std::string::npos) << decoded.output;
}

// Small files that claim far more than they hold, decoded by the optimised loader with the allocator a
// player's build has: text and palette chunks of half a gigabyte or two, and a progressive JPEG of
// 528 bytes whose 8192 x 8192 pixels fit the pixel cap but whose coefficients (twice that) do not fit
// beside them; WebP headers of some 50 bytes over noise, a lossy 8000 x 8000 and a lossless 4000 x 4000
// that fit the cap (the decoder starts on them) and a lossless 16384 x 16384 that does not. Each is
// refused, the whole program staying under 64 MiB.
TEST_F(ImageUnderMemoryLimitTest, SmallFilesClaimingHugeAllocationsAreRefusedUnderSixtyFourMiB) {
    for (const char* name :
         {"regression-tEXt-claims-512MiB.png", "regression-tEXt-claims-2GiB.png", "regression-zTXt-claims-2GiB.png",
          "regression-iTXt-claims-2GiB.png", "regression-sPLT-claims-2GiB.png",
          "regression-progressive-claims-8192x8192.jpg", "regression-webp-lossy-claims-8000x8000.webp",
          "regression-webp-lossless-claims-4000x4000.webp", "regression-webp-lossless-claims-16384x16384.webp"}) {
        const ProbeRun run = runProbeUnderLimit(CC_TEST_DATA_DIR "/../fuzz/corpus/Image/" + std::string(name));
        EXPECT_EQ(run.signal, 0) << name << run.output;
        EXPECT_EQ(run.exitCode, 1) << name << run.output;
        EXPECT_GT(run.maxRssKb, 0) << name << run.output;
        EXPECT_LT(run.maxRssKb, 64 * 1024) << name;
    }
}
#endif

TEST(ImageMipmaps, DdsChainsDecodeEveryLevel) {
    Bytes levels = repeat(dxt1Solid(0xF800), 4);  // 8x8
    append(levels, dxt1Solid(0x07E0));            // 4x4
    append(levels, dxt1Solid(0x001F));            // 2x2: no whole block, stays zero
    append(levels, dxt1Solid(0x001F));            // 1x1
    const ImagePtr image = decode(dds(8, 8, "DXT1", 4, levels));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getNumberOfMipmaps(), 4);
    // The levels hold 64, 16, 4 and 1 pixels of four bytes each, 340 bytes in one buffer.
    EXPECT_EQ(image->getDataLen(), (64 + 16 + 4 + 1) * 4);
    // The last pixel of each level is the one that shows a wrong offset or row width, since every
    // level was given its own colour.
    EXPECT_EQ(pixel(*image, 7, 7, 4, 0), (std::vector<int>{248, 0, 0, 255}));
    EXPECT_EQ(pixel(*image, 3, 3, 4, 1), (std::vector<int>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(*image, 1, 1, 4, 2), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(image->getMipmaps()[3].len, 4);
}

TEST(ImageMipmaps, PvrLevelsPointIntoTheirData) {
    Bytes data(4 * 4 * 3 + 2 * 2 * 3);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    const ImagePtr image = decode(pvr3(4, 4, 0x0008080800626772ULL, data, 2));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->getNumberOfMipmaps(), 2);
    EXPECT_EQ(image->getMipmaps()[0].len, 48);
    // The second level starts 4 * 4 * 3 = 48 bytes after the first, so both lie in one block of
    // data.
    EXPECT_EQ(image->getMipmaps()[1].address - image->getMipmaps()[0].address, 48);
    EXPECT_EQ(image->getMipmaps()[1].len, 12);
}

TEST(ImageMipmaps, AtcStaysCompressedWhenTheGpuTakesIt) {
    Configuration::GPUInfo info;
    info.extensions = "GL_AMD_compressed_ATC_texture";
    // The extension string is shared through the singleton. With it the blocks stay as they are;
    // without it, ATC data is decoded to RGBA, as the decode table expects.
    Configuration::getInstance()->gatherGPUInfo(info);
    const ImagePtr image = decode(ktx(4, 4, 0x87EE, {Bytes(16, 7)}));
    // Comes before the first assertion: a failing ASSERT returns at once and would leave the
    // extension set for later tests, changing what they decode to.
    Configuration::destroyInstance();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getRenderFormat(), PF::ATC_INTERPOLATED_ALPHA);
    EXPECT_EQ(image->getNumberOfMipmaps(), 1);
    EXPECT_EQ(image->getMipmaps()[0].len, 16);
    EXPECT_EQ(image->getMipmaps()[0].address[0], 7);
}

TEST(ImageRawData, CopiesRgbaAndPremultiplies) {
    const unsigned char rgba[] = {200, 100, 50, 128};
    ImagePtr image(new Image());
    // A width of zero is refused, and the same object must still accept a valid size afterwards.
    EXPECT_FALSE(image->initWithRawData(rgba, 4, 0, 1, 8));
    ASSERT_TRUE(image->initWithRawData(rgba, 4, 1, 1, 8, true));
    EXPECT_EQ(image->getRenderFormat(), PF::RGBA8888);
    EXPECT_TRUE(image->hasPremultipliedAlpha());
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_FALSE(image->isCompressed());
    EXPECT_EQ(image->getBitPerPixel(), 32);
}

class ImageSaveTest : public cctest::FileUtilsTest {};

TEST_F(ImageSaveTest, PngRoundTripKeepsPremultipliedPixels) {
    const ImagePtr original = decode(rgbaPng());
    ASSERT_TRUE(original);
    // The upper-case ending checks that the file type is chosen without regard to case.
    const std::string path = writable.path() + "Drawing.PNG";
    ASSERT_TRUE(original->saveToFile(path, false));
    const Data bytes = files->getDataFromFile(path);
    ASSERT_GT(bytes.getSize(), 8);
    // Reads the signature from the file, so the format is proved by content and not by its name.
    EXPECT_EQ(memcmp(bytes.getBytes(), "\x89PNG", 4), 0);

    ImagePtr back(new Image());
    ASSERT_TRUE(back->initWithImageFile(path));
    EXPECT_EQ(back->getRenderFormat(), PF::RGBA8888);
    for (int x = 0; x < 2; ++x) {
        const auto a = pixel(*original, x, 0, 4);
        const auto b = pixel(*back, x, 0, 4);
        // One step of rounding is allowed. Multiplying by alpha a second time would stand out: 100
        // at alpha 128 would come back as about 50.
        for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(a[ch], b[ch], 1) << x << "/" << ch;
    }
}

TEST_F(ImageSaveTest, JpegRoundTripDropsAlpha) {
    Bytes rgba;
    for (int i = 0; i < 64; ++i) append(rgba, {30, 160, 220, 255});
    ImagePtr original(new Image());
    // 256 is the byte count, 8 * 8 pixels of four bytes, followed by width, height and bits per
    // channel.
    ASSERT_TRUE(original->initWithRawData(rgba.data(), 256, 8, 8, 8, true));
    const std::string path = writable.path() + "shot.jpg";
    ASSERT_TRUE(original->saveToFile(path, false));
    ImagePtr back(new Image());
    ASSERT_TRUE(back->initWithImageFile(path));
    EXPECT_EQ(back->getFileType(), Image::Format::JPG);
    // JPEG has no alpha channel, so the result is RGB even though the save was not asked to drop
    // alpha.
    EXPECT_EQ(back->getRenderFormat(), PF::RGB888);
    const auto p = pixel(*back, 4, 4, 3);
    EXPECT_NEAR(p[0], 30, 3);
    EXPECT_NEAR(p[1], 160, 3);
    EXPECT_NEAR(p[2], 220, 3);
}

TEST_F(ImageSaveTest, SaveReportsFailures) {
    const ImagePtr grey = decode(cctest::encodePng(pngSpec(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 250})));
    ASSERT_TRUE(grey);
    EXPECT_FALSE(grey->saveToFile(writable.path() + "grey.png"));  // only RGBA and RGB can be written
    const ImagePtr rgba = decode(rgbaPng());
    // Saving does not create missing folders, and the failure has to show in the result.
    EXPECT_FALSE(rgba->saveToFile(writable.path() + "missing/folder/x.png"));
    ImagePtr empty(new Image());
    // An image that was never loaded has no pixels to write.
    EXPECT_FALSE(empty->saveToFile(writable.path() + "empty.png"));
}
