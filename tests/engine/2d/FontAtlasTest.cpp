/*
 * Checks how glyphs are rasterised into 512 x 512 atlas pages and how atlases are shared. Tests
 * ask FontAtlasCache for an atlas, let prepareLetterDefinitions place the letters of a text, then
 * compare the resulting letter definitions with the packing rules or with the texture uploads
 * recorded meanwhile. Others follow reference counts through the cache, the font data behind it,
 * and labels built on top. The cache outlives a single test, so references taken through the
 * fixture are given back in TearDown, and tests that call the cache directly must balance their
 * own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFreeType.h"
#include "2d/Label.h"
#include "DrawingFixture.h"
#include "base/Director.h"
#include "TexSubImageRecorder.h"
#include "renderer/Texture2D.h"
#include "support/TempFolder.h"
#include "support/TestFonts.h"

USING_NS_CC;

namespace {

// The 94 characters from '!' to '~'. The space is left out, since it gets no cell.
std::u16string printableAscii() {
    std::u16string text;
    for (char16_t c = u'!'; c <= u'~'; ++c) text.push_back(c);
    return text;
}

// Binary mode keeps the font's bytes unaltered, so that a copy written elsewhere is still a valid
// font.
std::string fileBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct Cell {
    char16_t ch;
    FontLetterDefinition def;
};

// Every drawn cell of one page, sorted by row and then by position in the row.
std::vector<Cell> cellsOfPage(FontAtlas* atlas, int page) {
    std::vector<Cell> cells;
    for (const auto& entry : atlas->getLetterDefinitions()) {
        // Definitions of zero width, such as the space's, occupy no place on the page and would
        // upset the neighbour checks.
        if (entry.second.width > 0 && entry.second.textureID == page) cells.push_back({entry.first, entry.second});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        // V is compared exactly: cells of one row share the same V, so equal values mean the same
        // row.
        return a.def.V != b.def.V ? a.def.V < b.def.V : a.def.U < b.def.U;
    });
    return cells;
}

class FontAtlasTest : public DrawingFixture {
protected:
    // Each successful request takes one reference from the cache and notes it for TearDown. Asking
    // twice for the same font notes the atlas twice, which matches the two releases it then needs.
    // A null result is returned but not noted.
    FontAtlas* atlasFor(const char* path, float size, bool distanceField = false, int outline = 0) {
        TTFConfig config(path, size, GlyphCollection::DYNAMIC, nullptr, distanceField, outline);
        FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(&config);
        if (atlas) _held.push_back(atlas);
        return atlas;
    }

    void TearDown() override {
        // Atlases go back before the base TearDown, while the environment their textures were made
        // in still stands.
        for (FontAtlas* atlas : _held) FontAtlasCache::releaseFontAtlas(atlas);
        DrawingFixture::TearDown();
    }

    // One entry for each reference held, so the same pointer may appear more than once.
    std::vector<FontAtlas*> _held;
};

TEST_F(FontAtlasTest, PreparingKnownTextAddsAndUploadsNothing) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 20);
    ASSERT_NE(atlas, nullptr);
    // The result tells whether new letters were added: true here, and false below for the same
    // three letters in another order.
    EXPECT_TRUE(atlas->prepareLetterDefinitions(u"abc"));
    // Created after the first preparation, so that its uploads are not counted.
    TexSubImageRecorder uploads;
    EXPECT_FALSE(atlas->prepareLetterDefinitions(u"cab"));
    EXPECT_TRUE(uploads.calls().empty());
}

TEST_F(FontAtlasTest, CellsFillRowsLeftToRightOnePixelApart) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 40);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(printableAscii());
    const std::vector<Cell> cells = cellsOfPage(atlas, 0);
    ASSERT_GT(cells.size(), 80u);
    int rows = 1;
    float rowTallest = cells[0].def.height;
    // The sort makes prev either the left neighbour of cur or the last cell of the row before it.
    for (size_t i = 1; i < cells.size(); ++i) {
        const FontLetterDefinition& prev = cells[i - 1].def;
        const FontLetterDefinition& cur = cells[i].def;
        if (cur.V == prev.V) {
            EXPECT_EQ(cur.U, prev.U + prev.width + 1) << "cell " << i;
            rowTallest = std::max(rowTallest, cur.height);
            continue;
        }
        // A new row starts only when the cell would not fit the row, at the row's tallest cell.
        ++rows;
        EXPECT_EQ(cur.U, 0);
        // The width the row would have needed, with the one-pixel gap. A row filled up to 490
        // cannot take a cell 30 wide, since 490 + 1 + 30 = 521 exceeds 512.
        EXPECT_GT(prev.U + prev.width + 1 + cur.width, 512.0f);
        EXPECT_NEAR(cur.V, prev.V + rowTallest, 1.0f);
        rowTallest = cur.height;
    }
    EXPECT_GE(rows, 3);
}

TEST_F(FontAtlasTest, FullPagesOpenNewPagesAndCellsStayInside) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 100);
    ASSERT_NE(atlas, nullptr);
    // At size 100 the 94 letters do not fit one page, which forces the atlas to open another.
    atlas->prepareLetterDefinitions(printableAscii());
    ASSERT_GE(atlas->getTextures().size(), 2u);
    for (size_t page = 0; page < atlas->getTextures().size(); ++page) {
        const std::vector<Cell> cells = cellsOfPage(atlas, static_cast<int>(page));
        EXPECT_FALSE(cells.empty());
        for (size_t i = 0; i < cells.size(); ++i) {
            const FontLetterDefinition& a = cells[i].def;
            EXPECT_LE(a.U + a.width, 512.0f);
            EXPECT_LE(a.V + a.height, 512.0f);
            // Starting at i + 1 compares each pair once and keeps a cell from being compared with
            // itself.
            for (size_t j = i + 1; j < cells.size(); ++j) {
                const FontLetterDefinition& b = cells[j].def;
                // Two rectangles are apart when one ends at or before the start of the other on
                // either axis. Cells that merely touch therefore pass.
                const bool apart = a.U + a.width <= b.U || b.U + b.width <= a.U || a.V + a.height <= b.V ||
                                   b.V + b.height <= a.V;
                EXPECT_TRUE(apart) << "cells " << i << " and " << j << " of page " << page << " overlap";
            }
        }
    }
}

TEST_F(FontAtlasTest, OnlyTheTouchedRowsAreUploaded) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 40);
    ASSERT_NE(atlas, nullptr);
    atlas->prepareLetterDefinitions(printableAscii());
    // Recording starts after the ASCII letters are placed, so the one call expected below belongs
    // to the accented letter alone.
    TexSubImageRecorder uploads;
    atlas->prepareLetterDefinitions(u"\u00e9");
    FontLetterDefinition def;
    ASSERT_TRUE(atlas->getLetterDefinitionForChar(u'\u00e9', def));
    ASSERT_EQ(uploads.calls().size(), 1u);
    const TexSubImageCall& call = uploads.calls()[0];
    // An upload spans the full page width and is limited by rows: it starts at the new cell's V
    // and covers about its height. The bound of 80 is far below the 512 rows of a whole page.
    EXPECT_EQ(call.x, 0);
    EXPECT_EQ(call.width, 512);
    EXPECT_EQ(call.y, static_cast<int>(def.V));
    EXPECT_GE(call.height, static_cast<int>(def.height) - 1);
    EXPECT_LT(call.height, 80);
}

TEST_F(FontAtlasTest, DistanceFieldCellsGrowBySixAndOutlinesAddToTheLineHeight) {
    FontAtlas* plain = atlasFor(cctest::kDejaVuSans, 40);
    FontAtlas* field = atlasFor(cctest::kDejaVuSans, 40, true);
    FontAtlas* outlined = atlasFor(cctest::kDejaVuSans, 40, false, 3);
    ASSERT_TRUE(plain && field && outlined);
    // The distance field setting is part of what tells atlases apart, so the same font and size
    // give two of them.
    ASSERT_NE(plain, field);
    plain->prepareLetterDefinitions(u"H");
    field->prepareLetterDefinitions(u"H");
    FontLetterDefinition a, b;
    ASSERT_TRUE(plain->getLetterDefinitionForChar(u'H', a));
    ASSERT_TRUE(field->getLetterDefinitionForChar(u'H', b));
    // Cells are the rendered bitmap plus 2 of edge, and 6 of field for a distance field (glyphs of a
    // distance-field font are not hinted, so their bitmaps are taken from such a font).
    FontFreeType* unhinted = FontFreeType::create(cctest::kDejaVuSans, 40, GlyphCollection::DYNAMIC, nullptr, true);
    long w = 0, h = 0;
    Rect box;
    int advance = 0;
    ASSERT_NE(unhinted->getGlyphBitmap(u'H', w, h, box, advance), nullptr);
    // The 8 is 2 of edge plus 6 of field: a bitmap 30 wide would get a cell 38 wide.
    EXPECT_EQ(b.width, static_cast<float>(w + 8));
    EXPECT_EQ(b.height, static_cast<float>(h + 8));
    EXPECT_GE(a.width, 2.0f);
    unhinted->release();
    // The outline of 3 counts once above and once below the line, which adds 6.
    EXPECT_EQ(outlined->getLineHeight(), plain->getLineHeight() + 6.0f);
    // An outlined atlas has two channels to a pixel, a plain one a single alpha channel.
    EXPECT_EQ(outlined->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::AI88);
    EXPECT_EQ(plain->getTexture(0)->getPixelFormat(), Texture2D::PixelFormat::A8);
}

TEST(DistanceMapTest, EdgeIs128InsideRisesOutsideFalls) {
    // Sixteen columns: eight covered, one half covered, seven empty.
    const int w = 16, h = 8;
    std::vector<unsigned char> image(w * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < 8; ++x) image[y * w + x] = 255;
        // Coverage of about one half puts the glyph's edge inside this column, which is where the
        // map must read 128.
        image[y * w + 8] = 128;
    }
    unsigned char* map = makeDistanceMap(image.data(), w, h);
    ASSERT_NE(map, nullptr);
    // The map adds a margin of 3 on each side, so it is 22 wide and 14 high. Image pixel (x, y)
    // sits at (x + 3, y + 3), and the row used here is image row 4.
    const int mw = w + 6;
    const int row = (4 + 3) * mw;
    EXPECT_NEAR(map[row + 3 + 8], 128, 2);
    // Runs over image columns 5 to 13, each compared with the column to its right, so values must
    // fall strictly from well inside to well outside the edge.
    for (int x = 3 + 5; x < 3 + 14; ++x) EXPECT_GT(map[row + x], map[row + x + 1]) << "column " << x;
    EXPECT_GT(map[row + 3 + 6], 150);
    EXPECT_LT(map[row + 3 + 10], 110);
    // The last byte of the (w + 6) x (h + 6) map lies in the empty margin.
    EXPECT_LT(map[(h + 6) * mw - 1], 100);
    // The map comes from malloc and belongs to the caller.
    free(map);
}

TEST_F(FontAtlasTest, LabelsShareAtlasesAndTheLastReleaseDeletesIt) {
    // Sizes are compared with this starting value, since the cache is shared and may already hold
    // entries.
    const size_t before = FontAtlasCache::size();
    TTFConfig config(cctest::kDejaVuSans, 31);
    FontAtlas* first = FontAtlasCache::getFontAtlasTTF(&config);
    FontAtlas* second = FontAtlasCache::getFontAtlasTTF(&config);
    ASSERT_EQ(first, second);
    EXPECT_EQ(FontAtlasCache::size(), before + 1);
    // A distance field is not made for an outlined font: the request gets the outlined atlas.
    TTFConfig outlinedField(cctest::kDejaVuSans, 31, GlyphCollection::DYNAMIC, nullptr, false, 2);
    outlinedField.distanceFieldEnabled = true;
    TTFConfig outlined(cctest::kDejaVuSans, 31, GlyphCollection::DYNAMIC, nullptr, false, 2);
    FontAtlas* a = FontAtlasCache::getFontAtlasTTF(&outlinedField);
    FontAtlas* b = FontAtlasCache::getFontAtlasTTF(&outlined);
    EXPECT_EQ(a, b);
    // Both requests gave the same atlas but took a reference each, so two releases are due.
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(a));
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(b));

    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(first));
    // The first release gives back one of two references and the entry stays. The second one
    // removes it, and the font's file data goes with it.
    EXPECT_EQ(FontAtlasCache::size(), before + 1);
    EXPECT_TRUE(FontAtlasCache::releaseFontAtlas(second));
    EXPECT_EQ(FontAtlasCache::size(), before);
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 0u);

    FontFreeType* stranger = FontFreeType::create(cctest::kDejaVuSans, 10, GlyphCollection::DYNAMIC, nullptr);
    FontAtlas* foreign = stranger->createFontAtlas();
    // This atlas was made straight from a font and is unknown to the cache. The cache refuses it
    // and leaves it alone, so the test still has to release it.
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(foreign));
    EXPECT_FALSE(FontAtlasCache::releaseFontAtlas(nullptr));
    foreign->release();
}

// A label still alive when the director ends (held by a reply not yet handed over, say) keeps its atlas,
// whose font loses its FreeType face with the shutdown. A label of the same font and size made under the
// next director gets an atlas that can still draw new letters.
TEST_F(FontAtlasTest, ALabelMadeAfterAFreeTypeShutdownMeasuresItsLetters) {
    TTFConfig config(cctest::kDejaVuSans, 23);
    Label* survivor = Label::createWithTTF(config, "a");
    ASSERT_NE(survivor, nullptr);
    // The extra reference keeps the label, and through it the atlas, alive across the shutdown.
    survivor->retain();
    // What the director's purge does.
    FontFreeType::shutdownFreeType();
    Label* later = Label::createWithTTF(config, "WWW");
    ASSERT_NE(later, nullptr);
    // The survivor's atlas was prepared for "a", not for "W", so these letters have to be
    // rasterised after the shutdown. A width of zero would mean that this failed.
    EXPECT_GT(later->getContentSize().width, 0);
    survivor->release();
}

TEST_F(FontAtlasTest, FontFileIsReadOnceForEverySize) {
    FontAtlas* small = atlasFor(cctest::kLiberationSans, 10);
    FontAtlas* large = atlasFor(cctest::kLiberationSans, 30);
    ASSERT_TRUE(small && large);
    EXPECT_NE(small, large);
    // Size is part of the atlas key but not of the file data's: two atlases, one copy of the file.
    EXPECT_EQ(FontFreeType::cachedFontDataCount(), 1u);
}

// Keys hold the whole path: two fonts whose paths share their first 300 bytes stay apart.
TEST_F(FontAtlasTest, LongPathsThatShareABeginningGetTheirOwnAtlases) {
    cctest::TempFolder folder;
    // Two folder names of 150 characters, because a single one of 300 would exceed the 255 bytes
    // that common file systems allow for a name. With the separators they add 302 characters
    // before the file names differ.
    const std::string deep = std::string(150, 'd') + "/" + std::string(150, 'e') + "/";
    const std::string sans = folder.write(deep + "font-one.ttf", fileBytes(cctest::kDejaVuSans));
    const std::string bold = folder.write(deep + "font-two.ttf", fileBytes(cctest::kDejaVuSansBold));
    FontAtlas* one = atlasFor(sans.c_str(), 20);
    FontAtlas* two = atlasFor(bold.c_str(), 20);
    ASSERT_TRUE(one && two);
    EXPECT_NE(one, two);
}

TEST_F(FontAtlasTest, ReplacingAPageGivesTheOldOneBack) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 12);
    ASSERT_NE(atlas, nullptr);
    auto* first = new Texture2D();
    auto* second = new Texture2D();
    atlas->addTexture(first, 5);
    // One reference from new and one taken by the atlas. Replacing the page drops the atlas's
    // share, which leaves the creator's.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    atlas->addTexture(second, 5);
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(atlas->getTexture(5), second);
    // Gives up the creator's references: the first texture dies here, the second lives on in the
    // atlas.
    first->release();
    second->release();
}

TEST_F(FontAtlasTest, AFileThatIsNotAFontGivesNoLabel) {
    cctest::TempFolder folder;
    const std::string fake = folder.write("fake.ttf", "this is not a font");
    EXPECT_EQ(Label::createWithTTF("text", fake, 20), nullptr);
    EXPECT_EQ(Label::createWithTTF("text", folder.path() + "missing.ttf", 20), nullptr);
    // The control case: the same text and size with a real font, so the nulls above are due to the
    // files.
    EXPECT_NE(Label::createWithTTF("text", cctest::kDejaVuSans, 20), nullptr);
}

TEST_F(FontAtlasTest, SpacesAdvanceWithoutACell) {
    FontAtlas* atlas = atlasFor(cctest::kDejaVuSans, 20);
    atlas->prepareLetterDefinitions(u" ");
    FontLetterDefinition def;
    EXPECT_TRUE(atlas->getLetterDefinitionForChar(u' ', def));
    // The width of zero marks a letter with nothing to draw; the advance still moves the next
    // letter along.
    EXPECT_EQ(def.width, 0.0f);
    EXPECT_GT(def.xAdvance, 0);
}

// Rows of the frame that hold ink (any channel above the clear colour) between two columns.
int inkRows(const cctest::RgbaImage& frame, int left, int right) {
    // The bounds start crossed, so a frame without ink leaves bottom below top and gives 0. Ink
    // from row 200 to row 218 gives 19, both ends counted.
    int top = frame.height, bottom = -1;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = left; x < right; ++x) {
            const uint8_t* px = frame.at(x, y);
            if (px[0] > 64 || px[1] > 64 || px[2] > 64) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom >= top ? bottom - top + 1 : 0;
}

// A font first used at one content scale and then at another (a label made before the window picks its
// scale) is drawn at its size both times: each scale rasterises its own atlas.
TEST_F(FontAtlasTest, EachContentScaleGetsItsOwnAtlas) {
    const auto inkOfLabel = [this] {
        Label* label = Label::createWithTTF("Hg", cctest::kDejaVuSans, 20);
        label->setAnchorPoint(Vec2::ZERO);
        label->setPosition(10, 100);
        glClearColor(0, 0, 0, 1);
        // The frame is cleared for each measurement; otherwise ink of the earlier label would be
        // counted again.
        glClear(GL_COLOR_BUFFER_BIT);
        drawFrame(label);
        return inkRows(readFrame(), 0, 480);
    };
    const int atScaleOne = inkOfLabel();
    _director->setContentScaleFactor(2.13f);
    const int atLargerScale = inkOfLabel();
    // The scale goes back to 1 before the assertions, because a failing ASSERT leaves the test at
    // once.
    _director->setContentScaleFactor(1.0f);
    ASSERT_GT(atScaleOne, 14);
    // Allows 15 percent for rounding and smoothing: with 20 rows at scale 1, the other may differ
    // by 3.
    EXPECT_NEAR(atLargerScale, atScaleOne, atScaleOne * 0.15) << "ink rows at scale 2.13 against scale 1";
}

}  // namespace
