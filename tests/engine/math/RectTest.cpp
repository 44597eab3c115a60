/*
 * Pins the edge rules of rectangles and the arithmetic of sizes. Two tables of named rows feed
 * parameterised tests, and each row's name becomes part of its test's name, so names have to be
 * unique and alphanumeric.
 */
#include "math/Rect.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>

using cocos2d::Rect;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

struct ContainsCase {
    std::string name;
    Vec2 point;
    bool inside;
};

class RectContains : public testing::TestWithParam<ContainsCase> {};

// Points are x then y, with y growing upwards: Above has y = 11 and JustBelow a slightly negative
// y. The misses at 10.001 and -0.001 would catch too wide a tolerance.
const ContainsCase kContainsCases[] = {
    {"Centre", {5, 5}, true},     {"Origin", {0, 0}, true},           {"FarCorner", {10, 10}, true},
    {"RightEdge", {10, 3}, true}, {"JustRight", {10.001f, 3}, false}, {"JustBelow", {3, -0.001f}, false},
    {"Left", {-1, 5}, false},     {"Above", {5, 11}, false},
};

}  // namespace

TEST_P(RectContains, EdgesAreInclusive) {
    EXPECT_EQ(Rect(0, 0, 10, 10).containsPoint(GetParam().point), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectContains, testing::ValuesIn(kContainsCases),
                         [](const testing::TestParamInfo<ContainsCase>& info) { return info.param.name; });

namespace {

struct IntersectCase {
    std::string name;
    Rect other;
    bool intersects;
};

class RectIntersects : public testing::TestWithParam<IntersectCase> {};

// TouchingEdge ends exactly at x = 0, while GapLeft ends at -2 + 1.5 = -0.5.
const IntersectCase kIntersectCases[] = {
    {"Overlapping", {5, 5, 10, 10}, true}, {"TouchingCorner", {10, 10, 5, 5}, true},
    {"TouchingEdge", {-5, 2, 5, 1}, true}, {"Inside", {2, 2, 1, 1}, true},
    {"Enclosing", {-5, -5, 30, 30}, true}, {"GapRight", {10.5f, 0, 1, 1}, false},
    {"GapAbove", {0, 10.5f, 1, 1}, false}, {"GapLeft", {-2, 0, 1.5f, 1}, false},
    {"GapBelow", {0, -3, 1, 2.5f}, false},
};

}  // namespace

TEST_P(RectIntersects, TouchingCounts) {
    const Rect r(0, 0, 10, 10);
    EXPECT_EQ(r.intersectsRect(GetParam().other), GetParam().intersects);
    // The relation has to hold both ways round.
    EXPECT_EQ(GetParam().other.intersectsRect(r), GetParam().intersects);
}

INSTANTIATE_TEST_SUITE_P(Cases, RectIntersects, testing::ValuesIn(kIntersectCases),
                         [](const testing::TestParamInfo<IntersectCase>& info) { return info.param.name; });

TEST(Rect, EdgesAndMidpoints) {
    // Origin and size differ per axis so that a swapped axis shows: the midpoints are 1 + 10 / 2 =
    // 6 and 2 + 20 / 2 = 12.
    const Rect r(1, 2, 10, 20);
    EXPECT_EQ(r.getMinX(), 1);
    EXPECT_EQ(r.getMidX(), 6);
    EXPECT_EQ(r.getMaxX(), 11);
    EXPECT_EQ(r.getMinY(), 2);
    EXPECT_EQ(r.getMidY(), 12);
    EXPECT_EQ(r.getMaxY(), 22);
    EXPECT_TRUE(Rect(Vec2(1, 2), Size(10, 20)).equals(r));
    // Floats near 20 lie about 1.9e-6 apart, so this height is a distinct value.
    EXPECT_FALSE(Rect(1, 2, 10, 20 + 1e-5f).equals(r));
    EXPECT_TRUE(Rect::ZERO.equals(Rect()));
}

TEST(Size, ArithmeticAndEquals) {
    EXPECT_EQ(Size(1, 2) + Size(3, 4), Size(4, 6));
    EXPECT_EQ(Size(1, 2) - Size(3, 4), Size(-2, -2));
    EXPECT_EQ(Size(1, 2) * 2, Size(2, 4));
    EXPECT_EQ(Size(1, 2) / 2, Size(0.5f, 1));
    EXPECT_TRUE(Size(1, 1).equals(Size(1 + FLT_EPSILON / 2, 1)));
    EXPECT_FALSE(Size(1, 1).equals(Size(1, 1.001f)));
    EXPECT_EQ(Size::ZERO, Size());
}
