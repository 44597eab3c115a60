/*
 * Runs cocos2d::base64Decode over a table of encoded and decoded pairs, then over one malformed
 * input. The parameterized test hands the decoder a null pointer, receives a buffer through it and
 * compares length and bytes with the table row. The separate error test checks the zero length,
 * the null pointer and the text printed on both output streams.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Base64.h"

namespace {

struct Base64Case {
    const char* name;
    std::string encoded;
    std::string decoded;
};

class Base64DecodeTest : public ::testing::TestWithParam<Base64Case> {};

TEST_P(Base64DecodeTest, Decodes) {
    const Base64Case& c = GetParam();
    unsigned char* out = nullptr;
    int length = cocos2d::base64Decode(reinterpret_cast<const unsigned char*>(c.encoded.data()),
                                       static_cast<unsigned int>(c.encoded.size()), &out);
    // A buffer is expected even when nothing is decoded, as in the "QUJ" row, where the length is
    // 0. The check is fatal because the next line reads through the pointer.
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), static_cast<size_t>(length)), c.decoded);
    free(out);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Base64DecodeTest,
    ::testing::Values(
        Base64Case{"FullGroup",              "QUJD",      "ABC"},
        Base64Case{"OnePad",                 "QUI=",      "AB"},
        Base64Case{"TwoPads",                "QQ==",      "A"},
        Base64Case{"TwoGroups",              "QUJDREVG",  "ABCDEF"},
        Base64Case{"UnpaddedTailDropped",    "QUJDRA",    "ABC"},
        Base64Case{"ShortGroupGivesNothing", "QUJ",       ""},
        Base64Case{"Empty",                  "",          ""},
        Base64Case{"SkipsLineBreaks",        "QU\r\nJ D", "ABC"},
        Base64Case{"StopsAtFirstPad",        "QUI=QUJD",  "AB"},
        Base64Case{"AlphabetTail",           "/+/+",      "\xFF\xEF\xFE"}),
    [](const ::testing::TestParamInfo<Base64Case>& info) { return std::string(info.param.name); });
// clang-format on

TEST(Base64Test, OneCharacterBeforePaddingIsAnError) {
    const std::string encoded = "QUJDQ===";
    // Starts as a non-null value, so a null pointer afterwards must have been written by the
    // decoder. In "QUJDQ===" the lone Q after the full group carries 6 of the 8 bits a byte needs,
    // hence "2 bits missing".
    unsigned char* out = reinterpret_cast<unsigned char*>(&out);
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int length = cocos2d::base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                       static_cast<unsigned int>(encoded.size()), &out);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string stdoutText = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(length, 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(stdoutText, "Base64Utils: error decoding\n");
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing\n");
}

}  // namespace
