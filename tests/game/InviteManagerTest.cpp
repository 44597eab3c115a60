#include <gtest/gtest.h>

#include <string>

#include "InviteManager.h"

namespace {

struct InviteLinkCase {
    const char* name;
    const char* link;
    const char* inviter;
};

class InviteLinkTest : public ::testing::TestWithParam<InviteLinkCase> {};

TEST_P(InviteLinkTest, AFirstRunTakesTheInviterOnlyFromAWholeId) {
    EXPECT_EQ(InviteManager::InviterFromLink(GetParam().link), GetParam().inviter);
}

INSTANTIATE_TEST_SUITE_P(
    Links, InviteLinkTest,
    ::testing::Values(InviteLinkCase{"SharedLink", "https://go.drawguess.example/inv?label=42", "42"},
                      InviteLinkCase{"BareId", "42", "42"},
                      InviteLinkCase{"LastLabelWins", "x?label=1&label=7", "7"},
                      InviteLinkCase{"LargestId", "label=18446744073709551615", "18446744073709551615"},
                      InviteLinkCase{"Empty", "", ""},
                      InviteLinkCase{"EmptyLabel", "https://x/inv?label=", ""},
                      InviteLinkCase{"Negative", "label=-1", ""}, InviteLinkCase{"Zero", "label=0", ""},
                      InviteLinkCase{"Beyond64Bits", "label=18446744073709551616", ""},
                      InviteLinkCase{"Trailing", "label=12x", ""}, InviteLinkCase{"Fraction", "1.5", ""},
                      InviteLinkCase{"Spaces", " 42", ""}),
    [](const ::testing::TestParamInfo<InviteLinkCase>& info) { return std::string(info.param.name); });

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
    EXPECT_EQ(invites->GetTurnOffAdsMilestoneVaryingReward(2), 0);
    invites->Reset();
}

}  // namespace
