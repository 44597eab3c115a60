/*
 * Checks that glyph bitmaps from FreeType reach the screen and the atlas pages intact in two
 * awkward cases. A font of 1-bit bitmaps is drawn through three label paths and compared pixel by
 * pixel with its known shape, or by size alone for distance fields. Distance field glyphs of an
 * outline font are then prepared in bulk, and a FontAtlas subclass exposes the page being filled
 * so that stray pixels outside the cells can be counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "DrawingFixture.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

// A 1-bit bitmap strike at 16 pixels: "A" is a 12 x 12 square with a 4 x 4 hole in its middle and
// advances 14 pixels. FreeType hands its glyphs over as rows of bits, two bytes a row.
const std::string kStrikeFont = CC_TEST_DATA_DIR "/fonts/strike16.bdf";
constexpr int kGlyphSide = 12;
constexpr int kAdvance = 14;

struct Ink {
    // The bounds start inverted so that the first inked pixel sets all four; right stays at -1
    // while there is none. Width and height count both ends and mean nothing when empty() is true.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Ink inkOf(const cctest::RgbaImage& frame) {
    Ink ink;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            // Alpha alone decides what is ink, which relies on the background being fully
            // transparent.
            if (frame.at(x, y)[3] == 0) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    return ink;
}

// The hole covers columns and rows 4 to 7 of the 12 x 12 glyph, leaving a frame 4 pixels thick.
bool inHole(int x, int y) {
    return x >= 4 && x < 8 && y >= 4 && y < 8;
}

enum class Path { Atlas, DistanceField, SystemFont };

struct StrikeCase {
    const char* name;
    Path path;
};

class StrikeFontTest : public DrawingFixture, public ::testing::WithParamInterface<StrikeCase> {
protected:
    static Label* labelFor(Path path, const std::string& text) {
        switch (path) {
            case Path::Atlas:
                return Label::createWithTTF(text, kStrikeFont, 16);
            case Path::DistanceField: {
                TTFConfig config(kStrikeFont, 16, GlyphCollection::DYNAMIC, nullptr, true);
                return Label::createWithTTF(config, text);
            }
            case Path::SystemFont:
                // The path of the font file stands where a system font's name would go.
                return Label::createWithSystemFont(text, kStrikeFont, 16);
        }
        return nullptr;
    }
};

// Under the address sanitizer a reader that takes the bit rows for bytes reads past the glyph.
TEST_P(StrikeFontTest, LabelShowsTheGlyphsOfAOneBitStrike) {
    // Two letters, so that the advance is tested as well as the shape: the ink spans 14 + 12 = 26
    // pixels.
    Label* label = labelFor(GetParam().path, "AA");
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(100, 100);
    Node* root = Node::create();
    root->addChild(label);
    drawFrame(root);

    const cctest::RgbaImage frame = readFrame();
    const Ink ink = inkOf(frame);
    ASSERT_FALSE(ink.empty());
    if (GetParam().path == Path::DistanceField) {
        // The field's edge blurs by a pixel or so; the two squares are still there.
        EXPECT_NEAR(ink.width(), kAdvance + kGlyphSide, 2);
        EXPECT_NEAR(ink.height(), kGlyphSide, 2);
        return;
    }
    ASSERT_EQ(ink.width(), kAdvance + kGlyphSide);
    ASSERT_EQ(ink.height(), kGlyphSide);
    for (int letter = 0; letter < 2; ++letter) {
        for (int y = 0; y < kGlyphSide; ++y) {
            for (int x = 0; x < kGlyphSide; ++x) {
                // Positions are relative to the ink's top left corner, so the check does not
                // depend on where the baseline puts the label. The second letter starts kAdvance
                // pixels to the right; the 2 pixels between the letters are not looked at here.
                const uint8_t* pixel = frame.at(ink.left + letter * kAdvance + x, ink.top + y);
                EXPECT_EQ(pixel[3], inHole(x, y) ? 0 : 255)
                    << "letter " << letter << " at " << x << ", " << y;
            }
        }
    }
}

// The last argument names each case by its label instead of an index. GoogleTest accepts only
// letters, digits and underscores in such names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Paths, StrikeFontTest,
                         ::testing::Values(StrikeCase{"Atlas", Path::Atlas},
                                           StrikeCase{"DistanceField", Path::DistanceField},
                                           StrikeCase{"SystemFont", Path::SystemFont}),
                         [](const ::testing::TestParamInfo<StrikeCase>& info) { return info.param.name; });

class DistanceFieldTest : public DrawingFixture {};

// Both ends are included. last must stay below 0xFFFF, or the 16-bit counter would wrap around and
// the loop would not end.
std::u16string latinRange(char16_t first, char16_t last) {
    std::u16string text;
    for (char16_t c = first; c <= last; ++c) text.push_back(c);
    return text;
}

// Covers code points below 0x800, which take at most two bytes. U+00E9 gives 0xC0 | 3 = 0xC3 and
// 0x80 | 0x29 = 0xA9.
std::string utf8Of(char16_t c) {
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    return {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
}

// Reads the pixels of the page being filled.
class PageProbe : public FontAtlas {
public:
    using FontAtlas::FontAtlas;
    int currentPage() const { return _currentPage; }
    // Row by row, one byte a pixel, with no bounds check. The buffer belongs to the current page,
    // so coordinates from definitions of another page would read unrelated pixels.
    unsigned char pixel(int x, int y) const { return _currentPageData[y * CacheTextureWidth + x]; }
};

// Unhinted glyphs come out of FreeType up to 2 pixels larger than their metrics; each cell must hold
// the whole distance map written for it (written past the cell, the last row of a page lands past the
// page's buffer).
TEST_F(DistanceFieldTest, EveryWrittenPixelLiesInsideItsGlyphsCell) {
    const std::u16string text = latinRange(u'!', u'~') + latinRange(u'\u00a1', u'\u017f');
    for (float size : {37.0f, 53.0f}) {
        FontFreeType* font =
            FontFreeType::create(cctest::kDejaVuSans, size, GlyphCollection::DYNAMIC, nullptr, true);
        ASSERT_NE(font, nullptr);
        auto* atlas = new PageProbe(*font);
        // The atlas goes on using the font after this release, so it must hold a reference of its
        // own.
        font->release();
        atlas->prepareLetterDefinitions(text);
        EXPECT_GE(atlas->getTextures().size(), 2u);

        std::vector<unsigned char> inCell(512 * 512, 0);
        for (const auto& entry : atlas->getLetterDefinitions()) {
            const FontLetterDefinition& def = entry.second;
            if (def.width <= 0) continue;
            EXPECT_LE(def.U + def.width, 512.0f);
            EXPECT_LE(def.V + def.height, 512.0f);
            // The page limits above are checked for every drawn letter, but pixels can be compared
            // only for the page whose buffer is at hand.
            if (def.textureID != atlas->currentPage()) continue;
            // EXPECT_LE does not stop the test, so the limit of 512 keeps an oversized cell from
            // writing past the mask.
            for (int y = static_cast<int>(def.V); y < static_cast<int>(def.V + def.height) && y < 512; ++y) {
                for (int x = static_cast<int>(def.U); x < static_cast<int>(def.U + def.width) && x < 512;
                     ++x) {
                    inCell[y * 512 + x] = 1;
                }
            }
        }
        int strays = 0;
        for (int y = 0; y < 512; ++y) {
            // A stray is a pixel that was written but that no cell of this page claims.
            for (int x = 0; x < 512; ++x) strays += atlas->pixel(x, y) != 0 && !inCell[y * 512 + x] ? 1 : 0;
        }
        EXPECT_EQ(strays, 0) << "size " << size;
        // Created with new and unknown to the cache, so it is released directly.
        atlas->release();
    }
}

TEST_F(DistanceFieldTest, ALabelOfManyDistanceFieldGlyphsDraws) {
    std::string text;
    // Labels take UTF-8, hence the conversion of each character.
    for (char16_t c : latinRange(u'!', u'~') + latinRange(u'\u00a1', u'\u017f')) text += utf8Of(c);
    TTFConfig config(cctest::kDejaVuSans, 45, GlyphCollection::DYNAMIC, nullptr, true);
    // Wraps at 470, which with the 5 pixels of offset stays within the frame's 480. The anchor at
    // the top left starts the text 5 pixels below the upper edge.
    Label* label = Label::createWithTTF(config, text, TextHAlignment::LEFT, 470);
    ASSERT_NE(label, nullptr);
    label->setAnchorPoint(Vec2(0, 1));
    label->setPosition(5, 315);
    Node* root = Node::create();
    root->addChild(label);
    drawFrame(root);
    // The letters must spread over two pages or more, so that the label has to draw from several
    // textures.
    EXPECT_GE(label->getFontAtlas()->getTextures().size(), 2u);
    EXPECT_FALSE(inkOf(readFrame()).empty());
}

}  // namespace
