// A notification's reward is to draw a player back: a player whose stored record holds a running
// suspension is not paid it; one whose suspension is over, or who never had one, is.
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

struct SuspensionCase {
    const char* name;
    // The player's stored record.
    const char* record;
    long long coins;
};

class SuspendedRewardTest : public GameServerFixture, public ::testing::WithParamInterface<SuspensionCase> {};

TEST_P(SuspendedRewardTest, OnlyAPlayerNotSuspendedIsPaid) {
    const Login player = CreateAccount("s%40x.test");
    server->PutBlob(std::to_string(player.userId) + ":user", player.userId, GetParam().record);
    const std::string session = "session_id=" + player.session;
    GetJson("/mobile_controller/reward" + Signed() + session + "&reward_id=1137&reason=ln-reward");
    EXPECT_EQ(GetJson("/mobile_controller/currency_balance" + Signed() + session)["gc_mqhr_hard"].GetInt64(),
              GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(
    Records, SuspendedRewardTest,
    ::testing::Values(
        SuspensionCase{"NeverSuspended", R"({"UserName":"Sam"})", 50},
        SuspensionCase{"SuspendedWithoutAStart", R"({"UserBanned":{"NoOfDaysUserBanned":7}})", 0},
        SuspensionCase{"SuspendedForACentury",
                       R"({"UserBanned":{"NoOfDaysUserBanned":36500,"BannedStartTime":1000000000}})", 0},
        SuspensionCase{"SuspensionOver",
                       R"({"UserBanned":{"NoOfDaysUserBanned":1,"BannedStartTime":1000000000}})", 50}),
    [](const ::testing::TestParamInfo<SuspensionCase>& info) { return info.param.name; });

}  // namespace
