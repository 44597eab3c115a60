/*
 * Feeds bitmap font descriptions to BMFontConfiguration, as bytes in memory or as a file on disk,
 * and checks either the parsed metrics, glyphs and kerning or the exact error text of a refused
 * input. The text and binary forms of one font are compared field by field, so a difference
 * between the two parsers shows up. Malformed inputs form a table that drives a single
 * parameterised test. The fixture empties the configuration cache and the autorelease pool after
 * each test, so a test does not start with configurations another one loaded.
 */
#include "2d/BMFontConfiguration.h"

#include <gtest/gtest.h>

#include <string>

#include "GridFont.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "support/TempFolder.h"

USING_NS_CC;

namespace {

class BMFontConfigurationTest : public ::testing::Test {
protected:
    void TearDown() override {
        FNTConfigRemoveCache();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The bytes travel as pointer and length, so zeros inside a binary font survive. The name is
    // not opened; its folder is put before the page file name, which is how grid.png becomes
    // /fonts/grid.png.
    static BMFontConfiguration* parse(const std::string& bytes, const std::string& name = "/fonts/test.fnt") {
        return BMFontConfiguration::createWithData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                   name);
    }
};

TEST_F(BMFontConfigurationTest, TextAndBinaryFormsParseToTheSameConfiguration) {
    BMFontConfiguration* text = parse(cctest::GridFont::textDescription());
    BMFontConfiguration* binary = parse(cctest::GridFont::binaryDescription());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(text->fontSize, 20);
    EXPECT_EQ(binary->fontSize, text->fontSize);
    EXPECT_EQ(text->commonHeight, 20);
    EXPECT_EQ(binary->commonHeight, text->commonHeight);
    EXPECT_EQ(text->atlasName, "/fonts/grid.png");
    EXPECT_EQ(binary->atlasName, text->atlasName);
    // Four different values in the order top, right, bottom, left, so that two swapped sides
    // cannot go unnoticed.
    EXPECT_EQ((std::vector<int>{text->padding.top, text->padding.right, text->padding.bottom, text->padding.left}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int>{binary->padding.top, binary->padding.right, binary->padding.bottom,
                                binary->padding.left}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(*text->characterSet, *binary->characterSet);
    // Must stop the test on a mismatch, because the loop indexes both lists with the size of the
    // first.
    ASSERT_EQ(text->fontDefs.size(), binary->fontDefs.size());
    for (size_t i = 0; i < text->fontDefs.size(); ++i) {
        const BMFontDef& a = text->fontDefs[i];
        const BMFontDef& b = binary->fontDefs[i];
        EXPECT_EQ(a.charID, b.charID);
        EXPECT_TRUE(a.rect.equals(b.rect));
        EXPECT_EQ((std::vector<int>{a.xOffset, a.yOffset, a.xAdvance}), (std::vector<int>{b.xOffset, b.yOffset, b.xAdvance}));
    }
    EXPECT_EQ(text->kerningDictionary, binary->kerningDictionary);
    // The comparison above would also hold for two empty dictionaries. Here at() throws if the
    // pair is absent, so the entry has to exist with its negative amount.
    EXPECT_EQ(text->kerningDictionary.at(BMFontConfiguration::kerningKey('A', 'B')), -3);
}

TEST_F(BMFontConfigurationTest, LinesAreReadOnlyWhenEndedAndCountLinesAreNotGlyphs) {
    const std::string head = "common lineHeight=9 base=7\nchars count=2\n";
    // The glyph line for 66 has no newline at its end and is therefore skipped, while the "chars
    // count" line in the head is not mistaken for a glyph although it also begins with "char".
    BMFontConfiguration* config =
        parse(head + "char id=65 x=1 y=2 width=3 height=4 xoffset=5 yoffset=-6 xadvance=7\n"
                     "char id=70000 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n"
                     "char id=66 x=1 y=2 width=3 height=4 xoffset=5 yoffset=6 xadvance=7");
    ASSERT_NE(config, nullptr);
    // The id 70000 does not fit in 16 bits; cut to that width it would turn into 4464.
    EXPECT_EQ(*config->characterSet, (std::set<unsigned int>{65, 70000}));
    const BMFontDef* a = config->findFontDef(65);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->rect.equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(a->yOffset, -6);
    EXPECT_EQ(config->commonHeight, 9);
}

TEST_F(BMFontConfigurationTest, TwoLoadsOfOnePathShareTheParse) {
    cctest::TempFolder folder;
    cctest::GridFont font(folder);
    BMFontConfiguration* first = FNTConfigLoadFile(font.textPath);
    BMFontConfiguration* second = FNTConfigLoadFile(font.textPath);
    ASSERT_NE(first, nullptr);
    // Pointer equality, not equal content, is what proves that the second load came from the
    // cache.
    EXPECT_EQ(first, second);
    EXPECT_EQ(FNTConfigLoadFile(folder.path() + "missing.fnt"), nullptr);
}

// One row of the table. The name becomes part of the test name, so it must be unique and purely
// alphanumeric, and bytes is a std::string because some inputs contain zeros.
struct MalformedCase {
    const char* name;
    std::string bytes;
    const char* error;
};

class MalformedFontTest : public BMFontConfigurationTest, public ::testing::WithParamInterface<MalformedCase> {};

// A line that lacks a field, or holds a number where there is none, rejects the whole file with the
// line and the field named.
TEST_P(MalformedFontTest, IsRejectedWithAReason) {
    EXPECT_EQ(parse(GetParam().bytes), nullptr);
    // The reason is kept on a configuration that parses the same bytes directly.
    struct Probe : BMFontConfiguration {};
    Probe probe;
    std::set<unsigned int>* set = probe.parseConfigData(reinterpret_cast<const unsigned char*>(GetParam().bytes.data()),
                                                        GetParam().bytes.size(), "/fonts/test.fnt");
    EXPECT_EQ(set, nullptr);
    // Compares the whole message, so the line number or byte offset in it is checked along with
    // the wording.
    EXPECT_EQ(probe.getError(), GetParam().error);
}

// Builds a file with one block: signature at offsets 0 to 3, type at 4, size at 5 to 8, data from
// 9. The size is given as raw bytes, so a case can claim a length that differs from its data.
std::string binaryWithBlock(int type, const std::string& size, const std::string& data) {
    return std::string("BMF\x03", 4) + static_cast<char>(type) + size + data;
}

INSTANTIATE_TEST_SUITE_P(
    Parse, MalformedFontTest,
    ::testing::Values(
        MalformedCase{"CharWithoutX", "char id=65 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
                      "line 1: 'x=' is missing"},
        MalformedCase{"CharWithTextForNumber", "\nchar id=65 x=0 y=0 width=1 height=1 xoffset=a yoffset=0 xadvance=1\n",
                      "line 2: 'xoffset=' is not a number in range"},
        MalformedCase{"AdvanceOutOfRange", "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=99999\n",
                      "line 1: 'xadvance=' is not a number in range"},
        MalformedCase{"NegativeId", "char id=-1 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
                      "line 1: 'id=' is not a number in range"},
        MalformedCase{"ShortPadding", "info face=\"x\" size=12 padding=1,2\n", "line 1: 'padding=' lists fewer numbers than expected"},
        MalformedCase{"KerningWithoutAmount", "kerning first=1 second=2\n", "line 1: 'amount=' is missing"},
        MalformedCase{"UnquotedPage", "page id=0 file=grid.png\n", "line 1: page file name is not quoted"},
        MalformedCase{"BinaryBlockPastTheEnd", binaryWithBlock(4, std::string("\x50\x00\x00\x00", 4), "short"),
                      "offset 4: block of type 4 claims 80 bytes, 5 remain"},
        MalformedCase{"BinaryInfoTooShort", binaryWithBlock(1, std::string("\x02\x00\x00\x00", 4), "ab"),
                      "offset 9: info block of 2 bytes is too short"},
        MalformedCase{"BinaryHeaderCut", std::string("BMF\x03\x04\x01", 6), "offset 4: block header is cut short"},
        MalformedCase{"StartsWithZero", std::string("\0info", 5), "is neither a text nor a binary bitmap font"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file may end right after the signature, whereas a block header that has begun must be
// complete, as the BinaryHeaderCut case shows.
TEST_F(BMFontConfigurationTest, HeaderOnlyBinaryFileHasNoGlyphs) {
    BMFontConfiguration* config = parse(std::string("BMF\x03", 4));
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->characterSet->empty());
}

}  // namespace
