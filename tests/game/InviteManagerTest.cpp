/*
 * Checks the limits InviteManager puts on configured milestone sizes and rewards. The tests share
 * its single instance, so each resets it before setting anything and again at the end to keep
 * values from leaking into other tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "InviteManager.h"

namespace {

struct MilestoneSizeCase {
    const char* name;
    int configured;
    int size;
};

class InviteMilestoneSizeTest : public ::testing::TestWithParam<MilestoneSizeCase> {
protected:
    void TearDown() override { InviteManager::GetInstance()->Reset(); }
};

// A bar holds one fragment per friend of the milestone: sizes beyond a hundred are refused.
TEST_P(InviteMilestoneSizeTest, TheConfiguredMilestoneSizeIsKeptWithinOneToAHundred) {
    InviteManager* invites = InviteManager::GetInstance();
    invites->Reset();
    // A valid 3 goes in first to tell the two outcomes apart: a size that is too small is raised
    // to 1, so -3 gives 1, while one that is too large is dropped, so 101 leaves the 3.
    invites->SetTurnOffAdsNumMilestones(3);
    invites->SetTurnOffAdsNumMilestones(GetParam().configured);
    EXPECT_EQ(invites->GetTurnOffAdsNumMilestones(), GetParam().size);
}

INSTANTIATE_TEST_SUITE_P(Sizes, InviteMilestoneSizeTest,
                         ::testing::Values(MilestoneSizeCase{"Negative", -3, 1},
                                           MilestoneSizeCase{"One", 1, 1}, MilestoneSizeCase{"Five", 5, 5},
                                           MilestoneSizeCase{"Hundred", 100, 100},
                                           MilestoneSizeCase{"AboveAHundred", 101, 3},
                                           MilestoneSizeCase{"Largest", 2147483647, 3}),
                         [](const ::testing::TestParamInfo<MilestoneSizeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(InviteRewardConfigTest, NegativeRewardsCountAsZero) {
    InviteManager* invites = InviteManager::GetInstance();
    invites->Reset();
    invites->SetTurnOffAdsMilestoneFixedReward(-5);
    invites->SetTurnOffAdsMilestoneVaryingReward(1, -7);
    EXPECT_EQ(invites->GetTurnOffAdsMilestoneFixedReward(), 0);
    EXPECT_EQ(invites->GetTurnOffAdsMilestoneVaryingReward(1), 0);
    // Nothing was set for 2: an absent reward also reads as 0.
    EXPECT_EQ(invites->GetTurnOffAdsMilestoneVaryingReward(2), 0);
    invites->Reset();
}

}  // namespace
