/*
 * Pins down how HttpHeaderUtil finds a name in raw header text and turns what follows it into a
 * string, an int or a long long. The string cases run as one parameterized test over a table,
 * while each number test asks one object for several names. A look-up that fails returns false and
 * leaves the caller's variable as it was.
 */
#include "Helpers/util/HttpHeaderUtil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase {
    const char* label;
    std::string headers;
    const char* name;
    bool found;
    // What the caller's string holds afterwards. Where found is false this is still "untouched",
    // which shows that a failed look-up writes nothing.
    const char* value;
};

class HttpHeaderUtilTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(HttpHeaderUtilTextTest, ReadsTheValueAsTheServerWroteIt) {
    const TextCase& c = GetParam();
    std::string value = "untouched";
    EXPECT_EQ(HttpHeaderUtil(c.headers).GetValue(c.name, value), c.found);
    EXPECT_EQ(value, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HttpHeaderUtilTextTest,
    ::testing::Values(
        TextCase{"LastLineWithoutLineFeed", "HTTP/1.1 200 OK\nblob-revision: 17", "blob-revision", true,
                 "17"},
        TextCase{"LineEndedByLineFeed", "HTTP/1.1 200 OK\nblob-revision: 17\n", "blob-revision", true, "17"},
        TextCase{"SpacesAndTabsTrimmed", "HTTP/1.1 200 OK\nerror_code:  lock \nx: y", "error_code", true,
                 "lock"},
        TextCase{"CarriageReturnStays", "HTTP/1.1 200 OK\r\nerror_code: lock\r\nx: y", "error_code", true,
                 "lock\r"},
        TextCase{"BellEndsAValue", "HTTP/1.1 200 OK\nerror_code: login\a: more", "error_code", true, "login"},
        TextCase{"FirstOccurrenceInsideALongerName",
                 "HTTP/1.1 200 OK\nx-blob-revision-old: 3\nblob-revision: 9", "blob-revision", true, "3"},
        TextCase{"NamesAreCaseSensitive", "HTTP/1.1 200 OK\nBlob-Revision: 4", "blob-revision", false,
                 "untouched"},
        TextCase{"MissingName", "HTTP/1.1 200 OK\nother: 1", "blob-revision", false, "untouched"},
        TextCase{"NoColonAfterTheName", "HTTP/1.1 200 OK\nblob-revision", "blob-revision", false,
                 "untouched"},
        TextCase{"AnotherColonOnTheLastLine", "HTTP/1.1 200 OK\nerror_code: a:b", "error_code", false,
                 "untouched"},
        TextCase{"EmptyName", "HTTP/1.1 200 OK\nx: 1", "", false, "untouched"},
        TextCase{"EmptyText", "", "x", false, "untouched"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

TEST(HttpHeaderUtilTest, IntegersTakeASignAndTheLeadingDigits) {
    // The first match in the text counts, so a one-letter name must not occur before its own line;
    // the a and b in "abc" come after theirs.
    const HttpHeaderUtil headers("HTTP/1.1 200 OK\na: 17\nb: -4x\nc: abc\nd: 99999999999\ne: +5");
    int value = 0;
    ASSERT_TRUE(headers.GetValue("a", value));
    EXPECT_EQ(value, 17);
    ASSERT_TRUE(headers.GetValue("b", value));
    EXPECT_EQ(value, -4);
    // A value without digits still returns true and overwrites the earlier -4 with 0, so the
    // result says that the header is there, not that it holds a number.
    ASSERT_TRUE(headers.GetValue("c", value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(headers.GetValue("d", value));
    EXPECT_EQ(value, 2147483647);
    ASSERT_TRUE(headers.GetValue("e", value));
    EXPECT_EQ(value, 5);
    value = 8;
    EXPECT_FALSE(headers.GetValue("missing", value));
    EXPECT_EQ(value, 8);
}

// A blob's revision grows past 32 bits on a long-lived server; read as an int it was held at the
// 32-bit end, and every store after it was sent against a revision the server never had.
TEST(HttpHeaderUtilTest, RevisionsReadWhole) {
    const HttpHeaderUtil headers(
        "HTTP/1.1 200 OK\nblob-revision: 6442450945\nbig: 99999999999999999999\nlow: -99999999999999999999");
    long long value = 0;
    ASSERT_TRUE(headers.GetValue("blob-revision", value));
    // 6442450945 is 2^32 + 2^31 + 1, so neither a clamp to 2147483647 nor a cut to the low 32 bits
    // could pass.
    EXPECT_EQ(value, 6442450945LL);
    ASSERT_TRUE(headers.GetValue("big", value));
    EXPECT_EQ(value, 9223372036854775807LL);
    ASSERT_TRUE(headers.GetValue("low", value));
    // Written as a subtraction because 9223372036854775808, before its sign is applied, does not
    // fit a long long.
    EXPECT_EQ(value, -9223372036854775807LL - 1);
}

}  // namespace
