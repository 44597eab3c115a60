/*
 * Renders text into RGBA bitmaps through Device and checks the result by its size and by where its
 * visible pixels lie. Most tests build a FontDefinition, pass it to render() and measure the
 * outcome with inkOf(). Expected positions and heights mostly come from a second, simpler
 * rendering with the same font, which keeps glyph measurements out of the tests. The remaining
 * tests cover how font names are split into family and style and resolved to font files.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "FileUtilsTestSupport.h"
#include "base/Configuration.h"
#include "platform/Device.h"
#include "platform/linux/SystemFontResolver.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

// The size starts at -1, a value no rendering gives, so a test can tell that a refused call left
// the output arguments alone.
struct Bitmap {
    int width = -1;
    int height = -1;
    bool premultiplied = false;
    Data data;

    // Rows follow each other without padding, four bytes to a pixel. In a bitmap 10 pixels wide,
    // (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Coordinates are not checked against the size.
    const unsigned char* at(int x, int y) const { return data.getBytes() + (static_cast<size_t>(y) * width + x) * 4; }
};

// The smallest rectangle holding every pixel with alpha: left, top, right, bottom (inclusive).
struct Ink {
    // The edges start inverted, so the first visible pixel sets all four. If there is none, right
    // stays -1, which is what empty() tests.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Ink inkOf(const Bitmap& bitmap) {
    Ink ink;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            // Byte 3 of a pixel is its alpha; even the faintest antialiased edge counts as ink.
            if (bitmap.at(x, y)[3] == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// A zero box leaves the text unconstrained; a box with only its height zero fixes the width and
// lets the height follow the lines.
FontDefinition definition(const std::string& font, int size, Size box = Size::ZERO) {
    FontDefinition def;
    def.fontName = font;
    def.fontSize = size;
    def.dimensions = box;
    return def;
}

// The low nibble of align places the text horizontally and the high nibble vertically: 1 is the
// start, 2 the end and 3 the centre. So 0x12 means top right.
Bitmap render(const char* text, const FontDefinition& def, int align) {
    Bitmap bitmap;
    bitmap.data = Device::getTextureDataForText(text, def, static_cast<Device::TextAlign>(align), bitmap.width,
                                                bitmap.height, bitmap.premultiplied);
    return bitmap;
}

class DeviceTextTest : public cctest::FileUtilsTest {};

TEST_F(DeviceTextTest, NullTextAndUnusableSizeGiveEmptyDataAndLeaveOutValues) {
    Bitmap nullText = render(nullptr, definition(cctest::kDejaVuSans, 20), 0x11);
    EXPECT_TRUE(nullText.data.isNull());
    EXPECT_EQ(nullText.width, -1);
    Bitmap zeroSize = render("Hi", definition(cctest::kDejaVuSans, 0), 0x11);
    EXPECT_TRUE(zeroSize.data.isNull());
    EXPECT_EQ(zeroSize.height, -1);
    Bitmap blank = render("", definition(cctest::kDejaVuSans, 20), 0x11);
    EXPECT_TRUE(blank.data.isNull());
}

TEST_F(DeviceTextTest, UnconstrainedBoxIsTheTextSizeWithPremultipliedPixels) {
    FontDefinition def = definition(cctest::kDejaVuSans, 24);
    def.fontFillColor = Color3B(255, 0, 0);
    // With a half-transparent red fill, premultiplied red can be no larger than alpha, green stays
    // 0, and the strongest pixel has alpha 128.
    def.fontAlpha = 128;
    Bitmap bitmap = render("Hi", def, 0x11);
    ASSERT_FALSE(bitmap.data.isNull());
    EXPECT_TRUE(bitmap.premultiplied);
    EXPECT_EQ(bitmap.data.getSize(), bitmap.width * bitmap.height * 4);
    // "Hi" at 24 px: the ink nearly fills the bitmap's width, and one line of DejaVu Sans is 29 px (ascender 23 + descender 6).
    Ink ink = inkOf(bitmap);
    EXPECT_LE(ink.left, 4);
    EXPECT_GE(ink.right, bitmap.width - 5);
    EXPECT_EQ(bitmap.height, 29);
    int maxAlpha = 0;
    for (int i = 0; i < bitmap.width * bitmap.height; ++i) {
        const unsigned char* p = bitmap.data.getBytes() + i * 4;
        EXPECT_LE(p[0], p[3]);
        EXPECT_EQ(p[1], 0);
        maxAlpha = std::max<int>(maxAlpha, p[3]);
    }
    EXPECT_EQ(maxAlpha, 128);
}

struct AlignCase {
    const char* name;
    int align;
    // Expected placement in a 100 x 50 box as a fraction of the free space: 0 start, 0.5 centre, 1 end.
    float x;
    float y;
};

class DeviceTextAlignTest : public DeviceTextTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(DeviceTextAlignTest, TextSitsInTheBoxByTheNibbles) {
    const AlignCase& c = GetParam();
    // The unconstrained rendering shows where the ink sits within the text's own bitmap. Placement
    // in the box should shift that ink without changing its height.
    Bitmap loose = render("Hi", definition(cctest::kDejaVuSans, 20), 0x11);
    Bitmap boxed = render("Hi", definition(cctest::kDejaVuSans, 20, Size(100, 50)), c.align);
    ASSERT_EQ(boxed.width, 100);
    ASSERT_EQ(boxed.height, 50);
    const Ink looseInk = inkOf(loose);
    const Ink boxedInk = inkOf(boxed);
    // The free space is scaled and then truncated to whole pixels. If the loose bitmap were 21
    // wide, centring would give (100 - 21) * 0.5 = 39.5, so a shift of 39.
    const int dx = static_cast<int>((100 - loose.width) * c.x);
    const int dy = static_cast<int>((50 - loose.height) * c.y);
    EXPECT_EQ(boxedInk.left, looseInk.left + dx);
    EXPECT_EQ(boxedInk.top, looseInk.top + dy);
    EXPECT_EQ(boxedInk.bottom - boxedInk.top, looseInk.bottom - looseInk.top);
}

INSTANTIATE_TEST_SUITE_P(Nibbles, DeviceTextAlignTest,
                         ::testing::Values(AlignCase{"TopLeft", 0x11, 0, 0}, AlignCase{"Centre", 0x33, 0.5f, 0.5f},
                                           AlignCase{"BottomCentre", 0x23, 0.5f, 1},
                                           AlignCase{"CentreRight", 0x32, 1, 0.5f},
                                           AlignCase{"TopRight", 0x12, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceTextTest, WordsWrapInsideTheBoxWidth) {
    Bitmap oneLine = render("wrap", definition(cctest::kDejaVuSans, 20), 0x11);
    // The 10 spare pixels leave no room for a second word, so three words take three lines. The
    // bitmap gets the width of the box, not that of the longest line.
    Bitmap wrapped = render("wrap wrap wrap", definition(cctest::kDejaVuSans, 20, Size(oneLine.width + 10, 0)), 0x11);
    EXPECT_EQ(wrapped.width, oneLine.width + 10);
    EXPECT_EQ(wrapped.height, 3 * oneLine.height);
    Bitmap twoLines = render("a\nb", definition(cctest::kDejaVuSans, 20), 0x11);
    EXPECT_EQ(twoLines.height, 2 * oneLine.height);
}

TEST_F(DeviceTextTest, ClampWithoutWrapKeepsOneLineAndCutsAtTheBox) {
    FontDefinition def = definition(cctest::kDejaVuSans, 20, Size(40, 0));
    // Overflow 1 clamps. With wrapping off, the text stays on one line and whatever passes 40
    // pixels is cut away.
    def.overflow = 1;
    def.enableWrap = false;
    Bitmap clamped = render("one two three", def, 0x11);
    Bitmap single = render("one", definition(cctest::kDejaVuSans, 20), 0x11);
    EXPECT_EQ(clamped.width, 40);
    EXPECT_EQ(clamped.height, single.height);
}

TEST_F(DeviceTextTest, ShrinkLowersTheSizeUntilTheTextFits) {
    FontDefinition roomy = definition(cctest::kDejaVuSans, 20, Size(400, 100));
    // Overflow 2 shrinks only when it has to: in a box with room to spare the ink ends on the same
    // row as without it.
    roomy.overflow = 2;
    Bitmap unchanged = render("Hi", roomy, 0x11);
    Bitmap plain = render("Hi", definition(cctest::kDejaVuSans, 20, Size(400, 100)), 0x11);
    EXPECT_EQ(inkOf(unchanged).bottom, inkOf(plain).bottom);

    FontDefinition tight = definition(cctest::kDejaVuSans, 40, Size(60, 20));
    tight.overflow = 2;
    tight.enableWrap = false;
    // The checks bound the result from both sides. The ink must fit 60 by 20, but it must also
    // span more than 40 pixels, so a size far smaller than needed fails too.
    Bitmap shrunk = render("Shrinking", tight, 0x11);
    ASSERT_EQ(shrunk.width, 60);
    const Ink ink = inkOf(shrunk);
    ASSERT_FALSE(ink.empty());
    EXPECT_LE(ink.right, 59);
    EXPECT_LT(ink.bottom - ink.top, 20);
    EXPECT_GT(ink.right - ink.left, 40);
}

TEST_F(DeviceTextTest, StrokeIsDrawnUnderTheFill) {
    FontDefinition def = definition(cctest::kDejaVuSansBold, 40);
    def.stroke.strokeEnabled = true;
    def.stroke.strokeColor = Color3B(0, 0, 255);
    def.stroke.strokeSize = 6;
    Bitmap stroked = render("I", def, 0x11);
    Bitmap filled = render("I", definition(cctest::kDejaVuSansBold, 40), 0x11);
    // Equal widths let positions measured in the unstroked bitmap be used in the stroked one.
    ASSERT_EQ(stroked.width, filled.width);
    const Ink fillInk = inkOf(filled);
    const int midY = (fillInk.top + fillInk.bottom) / 2;
    const int midX = (fillInk.left + fillInk.right) / 2;
    const unsigned char* inside = stroked.at(midX, midY);
    // The middle of the letter must be pure white; a stroke drawn over the fill would leave blue
    // here.
    EXPECT_EQ(std::vector<int>(inside, inside + 4), (std::vector<int>{255, 255, 255, 255}));
    // Two pixels left of the fill there is only stroke, so the colour is solid blue.
    const unsigned char* edge = stroked.at(fillInk.left - 2, midY);
    EXPECT_EQ(std::vector<int>(edge, edge + 4), (std::vector<int>{0, 0, 255, 255}));
}

// FreeType renders a bitmap strike as rows of bits, two bytes a row for this 12-pixel glyph: read as
// bytes they run past the glyph (the address sanitizer reports it) and draw noise.
TEST_F(DeviceTextTest, OneBitStrikeGlyphsAreDrawnPixelForPixel) {
    Bitmap bitmap = render("AA", definition(CC_TEST_DATA_DIR "/fonts/strike16.bdf", 16), 0x11);
    ASSERT_FALSE(bitmap.data.isNull());
    const Ink ink = inkOf(bitmap);
    // The letters are 12 pixels wide and start 14 apart, so two of them span 14 + 12 = 26 columns.
    ASSERT_EQ(ink.right - ink.left + 1, 14 + 12);
    ASSERT_EQ(ink.bottom - ink.top + 1, 12);
    for (int letter = 0; letter < 2; ++letter) {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                // The glyph is a solid square with a 4 by 4 hole in the middle. Alpha is exactly 0
                // or 255 because a one-bit strike has no grey edges.
                const bool hole = x >= 4 && x < 8 && y >= 4 && y < 8;
                EXPECT_EQ(bitmap.at(ink.left + letter * 14 + x, ink.top + y)[3], hole ? 0 : 255)
                    << "letter " << letter << " at " << x << ", " << y;
            }
        }
    }
}

// No texture can take a bitmap wider or taller than the device allows, so it is refused before its
// pixels are allocated (a long line would otherwise take gigabytes).
TEST_F(DeviceTextTest, BitmapsAboveTheMaximumTextureSizeAreRefused) {
    Configuration::GPUInfo info;
    info.maxTextureSize = 512;
    Configuration::getInstance()->gatherGPUInfo(info);
    const std::string wide(100, 'W');
    Bitmap refused = render(wide.c_str(), definition(cctest::kDejaVuSans, 20), 0x11);
    // Here only the height of 600 exceeds the limit, so each side has to be checked by itself.
    Bitmap tall = render("a\nb", definition(cctest::kDejaVuSans, 20, Size(100, 600)), 0x11);
    Bitmap fits = render("Hi", definition(cctest::kDejaVuSans, 20), 0x11);
    // A bitmap of exactly 512 by 512 is accepted: the limit is inclusive.
    Bitmap square = render("Hi", definition(cctest::kDejaVuSans, 20, Size(512, 512)), 0x11);
    // The configuration is shared, so the small limit is dropped as soon as the last bitmap is
    // drawn and cannot affect later tests.
    Configuration::destroyInstance();
    EXPECT_TRUE(refused.data.isNull());
    EXPECT_EQ(refused.width, -1);
    EXPECT_TRUE(tall.data.isNull());
    EXPECT_FALSE(fits.data.isNull());
    EXPECT_EQ(square.width, 512);
}

// A word longer than the box is cut between letters: every line fits the box and no letter is lost.
TEST_F(DeviceTextTest, AWordLongerThanTheBoxIsCutIntoLinesThatFit) {
    const Bitmap letter = render("m", definition(cctest::kDejaVuSans, 20), 0x11);
    const std::string word(25, 'm');
    Bitmap cut = render(("ab " + word + " cd").c_str(),
                        definition(cctest::kDejaVuSans, 20, Size(letter.width * 10, 0)), 0x11);
    ASSERT_FALSE(cut.data.isNull());
    // "ab" alone, then 10, 10 and 5 letters of the word with " cd" after the last piece.
    EXPECT_EQ(cut.height, 4 * letter.height);
    // Columns count from 0, so the last inked one must be below the box width.
    EXPECT_LT(inkOf(cut).right, letter.width * 10);
}

TEST_F(DeviceTextTest, FontUnderFontsFolderResolvesInTheBundleFirst) {
    std::ifstream in(cctest::kLiberationSans, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A real font is copied into the test's resources under a new name, so a rendering equal to
    // the original's shows that the bundled file was the one used.
    resources.write("fonts/Mine.ttf", bytes.str());
    Bitmap bundled = render("Ag", definition("fonts/Mine.ttf", 20), 0x11);
    Bitmap direct = render("Ag", definition(cctest::kLiberationSans, 20), 0x11);
    ASSERT_FALSE(bundled.data.isNull());
    ASSERT_EQ(bundled.width, direct.width);
    ASSERT_EQ(bundled.height, direct.height);
    // The sizes were asserted equal above, which keeps the comparison inside both buffers.
    EXPECT_EQ(0, memcmp(bundled.data.getBytes(), direct.data.getBytes(), bundled.data.getSize()));
}

// A weight or slant of -1 is expected where the name gives no such style.
struct NameCase {
    const char* name;
    const char* family;
    int weight;
    int slant;
};

class FontNameSplitTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FontNameSplitTest, PostScriptNamesBecomeFamilyAndStyle) {
    const SystemFontResolver::Request request = SystemFontResolver::splitName(GetParam().name);
    EXPECT_EQ(request.family, GetParam().family);
    EXPECT_EQ(request.weight, GetParam().weight);
    EXPECT_EQ(request.slant, GetParam().slant);
}

// The part after the hyphen is split off only when it names a style. "Helvetica-BoldOblique"
// yields both weight and slant, while "Some-Thing" stays whole as the family.
INSTANTIATE_TEST_SUITE_P(Names, FontNameSplitTest,
                         ::testing::Values(NameCase{"Helvetica-Bold", "Helvetica", 200, -1},
                                           NameCase{"Helvetica-BoldOblique", "Helvetica", 200, 110},
                                           NameCase{"Marker Felt", "Marker Felt", -1, -1},
                                           NameCase{"Arial", "Arial", -1, -1},
                                           NameCase{"Some-Thing", "Some-Thing", -1, -1}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "Helvetica-Bold" becomes "Helvetica_Bold".
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(DeviceTextTest, PlatformNamesFindMetricCompatibleSubstitutes) {
    EXPECT_EQ(SystemFontResolver::resolve("Helvetica-Bold"), cctest::kLiberationSansBold);
    // The folder and extension do not stop the lookup: a path with no such file in the bundle is
    // resolved by the font name inside it.
    EXPECT_EQ(SystemFontResolver::resolve("fonts/Helvetica.ttf"), cctest::kLiberationSans);
    // A family this machine lacks still draws, with the default sans-serif face.
    EXPECT_FALSE(SystemFontResolver::resolve("Marker Felt").empty());
}

}  // namespace
