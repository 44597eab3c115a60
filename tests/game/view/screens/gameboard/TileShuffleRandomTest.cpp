/*
 * Checks a seeded 32-bit generator against known values for the seeds 0, 1 and 0xFFFFFFFF. Each
 * case draws its values twice from one generator object, so state left over from the first round
 * would show up as a mismatch in the second.
 */
#include "game/view/screens/gameboard/TileShuffleRandom.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct SequenceCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and a plain
    // identifier part without spaces.
    const char* name;
    uint32_t seed;
    std::vector<uint32_t> values;  // the first values after seeding, from an independent implementation
};

class TileShuffleRandomTest : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TileShuffleRandomTest, EverySeedRunsTheWarmUpAndGivesTheSameSequence) {
    const SequenceCase& c = GetParam();
    TileShuffleRandom random;
    for (int round = 0; round < 2; ++round) {
        random.seed(c.seed);  // seeding again starts the sequence over
        std::vector<uint32_t> values;
        for (size_t i = 0; i < c.values.size(); ++i) values.push_back(random.next());
        EXPECT_EQ(values, c.values);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Seeds, TileShuffleRandomTest,
    ::testing::Values(SequenceCase{"Zero", 0, {0x1a9b6c07u, 0x9a550895u, 0xf12be876u}},
                      SequenceCase{"One", 1, {0xa25132f4u, 0x1efa0761u, 0x332b56b3u}},
                      SequenceCase{"AllOnes", 0xFFFFFFFFu, {0xbea8325du, 0xb428f0f3u, 0x61294fa5u}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

}  // namespace
