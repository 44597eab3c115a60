/*
 * Feeds the engine's millisecond clock from a lambda, then hands it back to the system clock.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/Utils.h"

using namespace cocos2d;

TEST(TimeSourceTest, AScriptedClockReplacesTheWallClockUntilCleared) {
    int64_t now = 1000;
    // Captured by reference, so later changes to now show through; clear the source before now
    // leaves scope.
    utils::setTimeSourceForTesting([&now] { return now; });
    EXPECT_EQ(utils::getTimeInMilliseconds(), 1000);
    now += 16;
    EXPECT_EQ(utils::getTimeInMilliseconds(), 1016);
    utils::setTimeSourceForTesting(nullptr);
    EXPECT_GT(utils::getTimeInMilliseconds(), int64_t{1500000000000});  // back on the wall clock (after 2017)
}
