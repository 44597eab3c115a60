/*
 * Checks number parsing, power-of-two rounding, the wall clock and the shared random engine in the
 * base helpers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "base/RandomHelper.h"
#include "base/Utils.h"

namespace utils = cocos2d::utils;

namespace {

TEST(UtilsTest, AtofKeepsSevenDecimals) {
    // Digits after the seventh decimal are cut, not rounded: rounding would give 3.1415927.
    EXPECT_DOUBLE_EQ(utils::atof("3.14159265358"), 3.1415926);
    EXPECT_DOUBLE_EQ(utils::atof(nullptr), 0.0);
    EXPECT_DOUBLE_EQ(utils::atof("-12"), -12.0);
    EXPECT_DOUBLE_EQ(utils::atof("abc"), 0.0);
    // The cut also takes an exponent that starts more than seven places after the point.
    EXPECT_DOUBLE_EQ(utils::atof("1.2345678e3"), 1.2345678);
    EXPECT_DOUBLE_EQ(utils::atof("1.5e3"), 1500.0);
}

TEST(UtilsTest, AtofReadsAtMost255Characters) {
    std::string digits(300, '1');
    // Both 255 and 300 ones fit a double, so reading all 300 would give a result about 10^45 times
    // larger, not infinity.
    EXPECT_DOUBLE_EQ(utils::atof(digits.c_str()), ::atof(digits.substr(0, 255).c_str()));
}

TEST(UtilsTest, NextPowerOfTwo) {
    // Zero stays zero, exact powers return themselves, and 1 << 30 is the largest power of two a
    // 32-bit int holds.
    const std::pair<int, int> cases[] = {{0, 0},   {1, 1},    {2, 2},       {3, 4},
                                         {64, 64}, {65, 128}, {1000, 1024}, {1 << 30, 1 << 30}};
    for (auto [x, expected] : cases) EXPECT_EQ(cocos2d::ccNextPOT(x), expected) << x;
}

TEST(UtilsTest, TimeIsMillisecondsSince1970) {
    auto reference = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    // The two clock reads happen at different moments, hence the five-second margin.
    EXPECT_NEAR(static_cast<double>(utils::getTimeInMilliseconds()), static_cast<double>(reference), 5000.0);
}

TEST(UtilsTest, OneSharedRandomEngine) {
    EXPECT_EQ(&cocos2d::RandomHelper::getEngine(), &cocos2d::RandomHelper::getEngine());
    EXPECT_STRNE(cocos2d::cocos2dVersion(), "");
}

}  // namespace
