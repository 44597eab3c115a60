/*
 * Checks the vector types through one shared table for normalising and through fixed examples for
 * arithmetic, comparison, anchor points and the cross product. The table's rows are 3D vectors
 * with z = 0, so the 2D type can take the same input by dropping z and must give the same result.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>

#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

using cocos2d::Vec2;
using cocos2d::Vec3;
using cocos2d::Vec4;

namespace {

struct NormalizeCase {
    std::string name;
    Vec3 in;
    Vec3 out;
};

class VecNormalize : public testing::TestWithParam<NormalizeCase> {};

// Zero has to come back unchanged rather than be divided by its length. Short has a squared length
// of 2e-20, still well within float range, so it is scaled up to 1 / sqrt(2) = 0.7071 on both
// axes.
const NormalizeCase kNormalizeCases[] = {
    {"Zero", {0, 0, 0}, {0, 0, 0}},
    {"ExactUnit", {1, 0, 0}, {1, 0, 0}},
    {"ThreeFour", {3, 4, 0}, {0.6f, 0.8f, 0}},
    {"Negative", {0, -5, 0}, {0, -1, 0}},
    // The squared length underflows to zero, so the length is below the tolerance.
    {"TooShort", {1e-30f, 0, 0}, {1e-30f, 0, 0}},
    {"Short", {1e-10f, 1e-10f, 0}, {0.70710677f, 0.70710677f, 0}},
};

}  // namespace

TEST_P(VecNormalize, Vec2AndVec3AgreeInThePlane) {
    const NormalizeCase& c = GetParam();
    Vec2 v2(c.in.x, c.in.y);
    v2.normalize();
    EXPECT_FLOAT_EQ(v2.x, c.out.x);
    EXPECT_FLOAT_EQ(v2.y, c.out.y);
    Vec3 v3(c.in);
    v3.normalize();
    EXPECT_FLOAT_EQ(v3.x, c.out.x);
    EXPECT_FLOAT_EQ(v3.y, c.out.y);
    EXPECT_FLOAT_EQ(v3.z, c.out.z);
}

INSTANTIATE_TEST_SUITE_P(Cases, VecNormalize, testing::ValuesIn(kNormalizeCases),
                         [](const testing::TestParamInfo<NormalizeCase>& info) { return info.param.name; });

TEST(Vec2, LengthAndArithmetic) {
    EXPECT_EQ(Vec2(3, 4).length(), 5);
    EXPECT_EQ(Vec2(1, 2) + Vec2(3, 5), Vec2(4, 7));
    EXPECT_EQ(Vec2(1, 2) - Vec2(3, 5), Vec2(-2, -3));
    EXPECT_EQ(-Vec2(1, -2), Vec2(-1, 2));
    EXPECT_EQ(Vec2(1, 2) * 3, Vec2(3, 6));
    // A quarter turn counterclockwise: (x, y) becomes (-y, x).
    EXPECT_EQ(Vec2(1, 2).getPerp(), Vec2(-2, 1));
    EXPECT_EQ(Vec2(1, 2).dot(Vec2(3, 4)), 11);
}

TEST(Vec2, EqualsWithinFloatEpsilon) {
    EXPECT_TRUE(Vec2(1, 1).equals(Vec2(1 + FLT_EPSILON / 2, 1)));
    // A difference of exactly FLT_EPSILON already fails, so the tolerance is a strict bound.
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(0, FLT_EPSILON)));
    EXPECT_FALSE(Vec2(0, 0).equals(Vec2(1e-6f, 0)));
}

TEST(Vec2, AnchorConstants) {
    EXPECT_EQ(Vec2::ZERO, Vec2(0, 0));
    EXPECT_EQ(Vec2::ANCHOR_BOTTOM_LEFT, Vec2(0, 0));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE, Vec2(0.5f, 0.5f));
    EXPECT_EQ(Vec2::ANCHOR_TOP_LEFT, Vec2(0, 1));
    EXPECT_EQ(Vec2::ANCHOR_BOTTOM_RIGHT, Vec2(1, 0));
    EXPECT_EQ(Vec2::ANCHOR_TOP_RIGHT, Vec2(1, 1));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE_RIGHT, Vec2(1, 0.5f));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE_LEFT, Vec2(0, 0.5f));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE_TOP, Vec2(0.5f, 1));
    EXPECT_EQ(Vec2::ANCHOR_MIDDLE_BOTTOM, Vec2(0.5f, 0));
}

TEST(Vec3, CrossIsRightHandedAndMayAlias) {
    Vec3 out;
    Vec3::cross(Vec3(1, 0, 0), Vec3(0, 1, 0), &out);
    EXPECT_EQ(out, Vec3(0, 0, 1));
    Vec3 a(2, 3, 4);
    // The result overwrites the first operand, so all components must be read before one is
    // written: storing x = -3 early would turn y from 20 - 14 = 6 into 20 + 21 = 41.
    Vec3::cross(a, Vec3(5, 6, 7), &a);
    EXPECT_EQ(a, Vec3(3 * 7 - 4 * 6, 4 * 5 - 2 * 7, 2 * 6 - 3 * 5));
    Vec3::subtract(Vec3(5, 6, 7), Vec3(1, 1, 1), &out);
    EXPECT_EQ(out, Vec3(4, 5, 6));
    EXPECT_EQ(Vec3::dot(Vec3(1, 2, 3), Vec3(4, 5, 6)), 32);
}

TEST(Vec4, ScaleMultipliesAllFour) {
    Vec4 v(1, -2, 3, 0.5f);
    v.scale(2);
    EXPECT_EQ(v, Vec4(2, -4, 6, 1));
}
