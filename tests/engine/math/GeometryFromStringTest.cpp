/*
 * Checks the parsing of points, sizes and rectangles from text such as {1,2} or {{0,0},{64,32}}.
 * Each table row is one test, pairing a text with the expected value. Malformed text yields zeros
 * and no error, so a caller cannot tell it from a real zero.
 */
#include "math/GeometryFromString.h"

#include <gtest/gtest.h>

#include <string>

using namespace cocos2d;

namespace {

struct PairCase {
    std::string name;
    std::string text;
    Vec2 expected;
};

class PointFromStringTable : public testing::TestWithParam<PairCase> {};

// Text around the braces is skipped, but inside them there must be exactly two numbers and no
// further opening brace. Digits are cut and not rounded: 0.12345678 gives 0.1234567.
const PairCase kPairCases[] = {
    {"Simple", "{1.5,2}", {1.5f, 2}},
    {"Blanks", "{ 3, -4.25}", {3, -4.25f}},
    {"TrailingTextIgnored", "{1,2} and more", {1, 2}},
    {"LeadingText", "size: {7,8}", {7, 8}},
    {"EightDigitsCut", "{0.12345678,1}", {0.1234567f, 1}},
    {"ThreeNumbers", "{1,2,3}", {0, 0}},
    {"EmptyFirst", "{,2}", {0, 0}},
    {"EmptySecond", "{1,}", {0, 0}},
    {"Unclosed", "{1,2", {0, 0}},
    {"NoBraces", "1,2", {0, 0}},
    {"Empty", "", {0, 0}},
    {"EmptyBraces", "{}", {0, 0}},
    {"NestedOpen", "{{1,2}", {0, 0}},
    {"CloseFirst", "}1,2{", {0, 0}},
    {"OneNumber", "{5}", {0, 0}},
};

}  // namespace

TEST_P(PointFromStringTable, ReadsPairsAndRejectsMalformedText) {
    const PairCase& c = GetParam();
    EXPECT_EQ(PointFromString(c.text), c.expected);
    // The size parser gets the same text, so both must accept and reject alike.
    EXPECT_EQ(SizeFromString(c.text), Size(c.expected.x, c.expected.y));
}

INSTANTIATE_TEST_SUITE_P(Cases, PointFromStringTable, testing::ValuesIn(kPairCases),
                         [](const testing::TestParamInfo<PairCase>& info) { return info.param.name; });

namespace {

struct RectCase {
    std::string name;
    std::string text;
    Rect expected;
};

class RectFromStringTable : public testing::TestWithParam<RectCase> {};

// A rectangle is read whole or not at all: in BadSize the point {1,2} is valid, yet the origin is
// zero too.
const RectCase kRectCases[] = {
    {"Frame", "{{0,0},{64,32}}", {0, 0, 64, 32}},
    {"Fractions", "{{1.5,-2},{3.25,4}}", {1.5f, -2, 3.25f, 4}},
    {"Blanks", "{{ 10, 20}, { 30, 40}}", {10, 20, 30, 40}},
    {"MissingHeight", "{{0,0},{64}}", {0, 0, 0, 0}},
    {"MissingSize", "{{0,0}}", {0, 0, 0, 0}},
    {"Empty", "", {0, 0, 0, 0}},
    {"NoCommaBetween", "{{1,2}{3,4}}", {0, 0, 0, 0}},
    {"BadPoint", "{{1},{3,4}}", {0, 0, 0, 0}},
    {"BadSize", "{{1,2},{3,4,5}}", {0, 0, 0, 0}},
    {"NoOpening", "1,2},{3,4}}", {0, 0, 0, 0}},
    {"ClosingBeforeOpening", "}}}{{1,2},{3,4}}", {0, 0, 0, 0}},
    {"PlainText", "rect", {0, 0, 0, 0}},
};

}  // namespace

TEST_P(RectFromStringTable, ReadsRectanglesAndRejectsMalformedText) {
    const Rect r = RectFromString(GetParam().text);
    EXPECT_EQ(r.origin, GetParam().expected.origin);
    EXPECT_EQ(r.size, GetParam().expected.size);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectFromStringTable, testing::ValuesIn(kRectCases),
                         [](const testing::TestParamInfo<RectCase>& info) { return info.param.name; });

TEST(GeometryFromString, OnlyTheFirst255CharactersOfANumberCount) {
    // The text is 300 characters long with its only nonzero digit at the end, so a cut at 255
    // leaves nothing but zeros.
    const std::string number = std::string(299, '0') + "1";
    EXPECT_EQ(PointFromString("{" + number + ",1}"), Vec2(0, 1));
    // Dropping 45 zeros leaves exactly 255 characters, so the final 1 is still read.
    EXPECT_EQ(PointFromString("{" + number.substr(45) + ",1}"), Vec2(1, 1));
}
