/*
 * Checks UTF-8 to UTF-16 conversion, the space and CJK character classes, and printf-style
 * formatting. Conversion cases sit in a table that feeds one parameterised body, where a row
 * either converts to its expected text or is refused with the output left alone. The class tests
 * pair code points at the edges of ranges with neighbours just outside, so a bound that is off by
 * one shows up.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/StringUtils.h"

namespace StringUtils = cocos2d::StringUtils;

namespace {

struct Utf8Case {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Built from a C string literal, so a row cannot carry a zero byte: the text would end there.
    std::string utf8;
    bool ok;
    std::u16string utf16;
};

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsWellFormedTextAndRefusesTheRest) {
    const Utf8Case& c = GetParam();
    // The sentinel shows that a refusal writes nothing, even after a good prefix: the Truncated
    // row starts with a valid "ok" before its cut sequence.
    std::u16string out = u"untouched";
    EXPECT_EQ(StringUtils::UTF8ToUTF16(c.utf8, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.utf16 : u"untouched");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8ToUtf16Test,
    ::testing::Values(
        Utf8Case{"Empty",                 "",                     true,  u""},
        Utf8Case{"Ascii",                 "Az",                   true,  u"Az"},
        Utf8Case{"TwoBytes",              "\xC3\xA9",             true,  u"\u00E9"},
        Utf8Case{"ThreeBytes",            "\xE2\x82\xAC",         true,  u"\u20AC"},
        Utf8Case{"SmallestThreeByte",     "\xE0\xA0\x80",         true,  u"\u0800"},
        Utf8Case{"LastBeforeSurrogates",  "\xED\x9F\xBF",         true,  u"\uD7FF"},
        Utf8Case{"FourBytesToPair",       "\xF0\x9F\x98\x80",     true,  std::u16string{0xD83D, 0xDE00}},
        Utf8Case{"SmallestFourByte",      "\xF0\x90\x80\x80",     true,  std::u16string{0xD800, 0xDC00}},
        Utf8Case{"LargestCodePoint",      "\xF4\x8F\xBF\xBF",     true,  std::u16string{0xDBFF, 0xDFFF}},
        Utf8Case{"LoneContinuation",      "A\x80",                false, u""},
        Utf8Case{"OverlongC0",            "\xC0\x80",             false, u""},
        Utf8Case{"OverlongC1",            "\xC1\xBF",             false, u""},
        Utf8Case{"OverlongE0",            "\xE0\x9F\xBF",         false, u""},
        Utf8Case{"OverlongF0",            "\xF0\x8F\xBF\xBF",     false, u""},
        Utf8Case{"EncodedSurrogate",      "\xED\xA0\x80",         false, u""},
        Utf8Case{"AboveMaximum",          "\xF4\x90\x80\x80",     false, u""},
        Utf8Case{"LeadF5",                "\xF5\x80\x80\x80",     false, u""},
        Utf8Case{"FiveByteForm",          "\xF8\x88\x80\x80\x80", false, u""},
        Utf8Case{"SixByteForm",           "\xFC\x84\x80\x80\x80\x80", false, u""},
        Utf8Case{"ByteFF",                "\xFF",                 false, u""},
        Utf8Case{"Truncated",             "ok\xE2\x82",           false, u""},
        Utf8Case{"MissingContinuation",   "\xC3" "A",             false, u""}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(StringUtilsTest, UnicodeSpaceClass) {
    // 0x000D is accepted while 0x000E below is not; likewise 0x200A and 0x200B.
    for (char16_t ch : {0x0009, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029,
                        0x202F, 0x205F, 0x3000}) {
        EXPECT_TRUE(StringUtils::isUnicodeSpace(ch)) << std::hex << int(ch);
    }
    for (char16_t ch : {0x0008, 0x000E, 0x0041, 0x200B, 0x3001, 0xFEFF}) {
        EXPECT_FALSE(StringUtils::isUnicodeSpace(ch)) << std::hex << int(ch);
    }
}

TEST(StringUtilsTest, CjkClass) {
    // 0x2FDF counts, 0x2FE0 does not and 0x2FF0 counts again, so the class has a gap there.
    for (char16_t ch : {0x2E80, 0x2FDF, 0x2FF0, 0x30FF, 0x3100, 0x4DFF, 0x4E00, 0x9FBF, 0xAC00, 0xD7AF,
                        0xF900, 0xFAFF, 0xFE30, 0xFE4F}) {
        EXPECT_TRUE(StringUtils::isCJKUnicode(ch)) << std::hex << int(ch);
    }
    for (char16_t ch : {0x2E7F, 0x2FE0, 0x9FC0, 0xD7B0, 0xFE50, 0x0041}) {
        EXPECT_FALSE(StringUtils::isCJKUnicode(ch)) << std::hex << int(ch);
    }
}

TEST(StringUtilsTest, FormatIsPrintfStyleAndCutsAt102399Characters) {
    EXPECT_EQ(StringUtils::format("%d-%s-%.2f", 7, "x", 1.5), "7-x-1.50");
    std::string huge(200000, 'q');
    // The input is 97601 characters over the cut; the prefix comparison below shows that the tail
    // is dropped and nothing before it changes.
    std::string result = StringUtils::format("%s", huge.c_str());
    EXPECT_EQ(result.size(), 102399u);
    EXPECT_EQ(result, huge.substr(0, 102399));
}

}  // namespace
