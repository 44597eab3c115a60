/*
 * Checks the random generator's exact sequence, its agreement with plain modular arithmetic, and
 * its integer ranges. The generator's state is shared and not held in an object, so each test
 * seeds it first.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/model/PM_PRNG.h"

TEST(PM_PRNGTest, SeedOneGivesTheMinimalStandardSequenceAndZeroActsAsOne) {
    for (uint64_t seed : {1u, 0u}) {
        PM_PRNG::rand31pmc_seedi(seed);
        EXPECT_EQ(PM_PRNG::rand31pmc_next(), 16807u) << seed;
        EXPECT_EQ(PM_PRNG::rand31pmc_next(), 282475249u) << seed;
        EXPECT_EQ(PM_PRNG::rand31pmc_next(), 1622650073u) << seed;
    }
}

TEST(PM_PRNGTest, TheDivisionFreeStepEqualsTheModularProduct) {
    for (uint64_t seed : {2ull, 12345ull, 2147483646ull, 987654321ull}) {
        PM_PRNG::rand31pmc_seedi(seed);
        uint64_t expected = seed;
        for (int i = 0; i < 1000; ++i) {
            // The value stays below 2^31, so its product with 16807 fits easily into 64 bits and
            // this reference cannot overflow.
            expected = expected * 16807 % 2147483647;
            ASSERT_EQ(PM_PRNG::rand31pmc_next(), expected) << seed << " step " << i;
        }
    }
}

TEST(PM_PRNGTest, ASeedAboveTheModulusFallsBelowItAfterOneStep) {
    PM_PRNG::rand31pmc_seedi(0xFFFFFFFFull);
    EXPECT_LT(PM_PRNG::rand31pmc_next(), 2147483648ull);
}

TEST(PM_PRNGTest, IntRangesCoverTheirBoundsOnly) {
    PM_PRNG::rand31pmc_seedi(7);
    std::set<unsigned int> seen;
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(PM_PRNG::rand31pmc_nextIntRange(0, 0), 0u);
        // Both bounds are inclusive: 0 to 9 must yield ten different values, and 2000 draws make a
        // missing one practically impossible.
        seen.insert(PM_PRNG::rand31pmc_nextIntRange(0, 9));
    }
    EXPECT_EQ(seen, (std::set<unsigned int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(PM_PRNGTest, ANegativeRangeGivesZero) {
    PM_PRNG::rand31pmc_seedi(3);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(PM_PRNG::rand31pmc_nextIntRange(-9, -5), 0u);
}
