// Fixed-amount rewards pay only for what the server holds, once: a guess for each drawing of the
// opponent that the player guessed, a badge for each badge the player's stored record holds as complete.
// A rewarded video pays once, whether or not the client grants it too.
#include <functional>
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr char kAdNetworkKey[] = "Vd8KqT3mZr6WpL2sXn9B";

class FactRewardsTest : public GameServerFixture {
public:
    // A blob written with compare-and-store (revision 0 makes it), as the game writes its tracks and records.
    void PlayerStores(const std::string& name, const std::string& data, int revision = 0) {
        ASSERT_EQ(ErrorOf(Blob("cas", Key(player, name), player.session, data,
                               "&revision=" + std::to_string(revision))),
                  "");
    }
    void OpponentStores(const std::string& name, const std::string& data, int revision = 0) {
        ASSERT_EQ(ErrorOf(Blob("cas", Key(opponent, name), opponent.session, data,
                               "&revision=" + std::to_string(revision))),
                  "");
    }

protected:
    void Configure(gameserver::Options& options) override {
        options.notificationsJson =
            R"({"unity_ads_config": {"unity_ads_enabled": true, "unity_ads_coin_reward": 5, "unity_ads_bomb_reward": 1}})";
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        player = CreateAccount("p%40x.test");
        opponent = CreateAccount("o%40x.test");
    }
    std::string Ask(const std::string& query, int times) {
        std::string error = "none";
        for (int i = 0; i < times; ++i) {
            error = ErrorOf(GetJson("/mobile_controller/reward" + Signed() + "session_id=" + player.session +
                                    "&" + query));
        }
        return error;
    }
    std::string Key(const Login& owner, const std::string& name) const {
        return std::to_string(owner.userId) + "%3A" + name;
    }
    std::string GuessQuery() const {
        return "reward_id=1125&reason=guess&other_user_id=" + std::to_string(opponent.userId);
    }

    Login player;
    Login opponent;
};

struct FactCase {
    const char* name;
    // What the players stored before the player asks 40 times.
    std::function<void(FactRewardsTest&)> facts;
    bool guess;
    long long coins;
};

class FactRewardsCaseTest : public FactRewardsTest, public ::testing::WithParamInterface<FactCase> {};

TEST_P(FactRewardsCaseTest, AskedFortyTimesPaysOnlyTheFactsOnce) {
    GetParam().facts(*this);
    Ask(GetParam().guess ? GuessQuery() : "reward_id=1133&reason=badge-unlocked", 40);
    EXPECT_EQ(CoinsOf(player), GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(
    Facts, FactRewardsCaseTest,
    ::testing::Values(
        FactCase{"BadgesOfAFreshAccount", [](FactRewardsTest&) {}, false, 0},
        FactCase{"GuessesOfAFreshAccount", [](FactRewardsTest&) {}, true, 0},
        FactCase{"ABadgeStartedButNotComplete",
                 [](FactRewardsTest& t) { t.PlayerStores("user", R"({"Badges":{"3":7}})"); }, false, 0},
        FactCase{"TwoCompleteBadges",
                 [](FactRewardsTest& t) { t.PlayerStores("user", R"({"Badges":{"3":135,"4":128,"5":7}})"); },
                 false, 20},
        FactCase{"TheOpponentsDrawingNotGuessed",
                 [](FactRewardsTest& t) { t.OpponentStores("drawing_g1", "track"); }, true, 0},
        FactCase{"OneDrawingGuessed",
                 [](FactRewardsTest& t) {
                     t.OpponentStores("drawing_g1", "track");
                     t.PlayerStores("guess_g1", "guess");
                 },
                 true, 9}),
    [](const ::testing::TestParamInfo<FactCase>& info) { return info.param.name; });

// The opponent's next drawing of the same game is another drawing, paid once too.
TEST_F(FactRewardsTest, EachNewDrawingOfAGamePaysOnce) {
    OpponentStores("drawing_g1", "first");
    PlayerStores("guess_g1", "guess");
    EXPECT_EQ(Ask(GuessQuery(), 2), "invalid_params");
    OpponentStores("drawing_g1", "second", 1);
    EXPECT_EQ(Ask(GuessQuery(), 3), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 18);
}

// A claim held back (an outage, a kill) until after the opponent drew again still pays for its
// drawing: the late claim and the next drawing's claim pay once each.
TEST_F(FactRewardsTest, AClaimHeldBackPastTheNextDrawingStillPaysOnce) {
    OpponentStores("drawing_g1", "first");
    PlayerStores("guess_g1", "first guess");
    OpponentStores("drawing_g1", "second", 1);
    PlayerStores("guess_g1", "second guess", 1);
    EXPECT_EQ(Ask(GuessQuery(), 2), "");
    EXPECT_EQ(Ask(GuessQuery(), 1), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 18);
}

struct VideoCase {
    const char* name;
    // The client's own grant ("unity_ads_reward_locally") before or after the network's confirmation.
    bool clientGrantsFirst;
    bool clientGrants;
};

class VideoRewardTest : public FactRewardsTest, public ::testing::WithParamInterface<VideoCase> {
protected:
    rapidjson::Document Confirm(const std::string& completionId) {
        const std::string body = R"({"network":"unity","placement":"coin","server_id":")" +
                                 std::to_string(player.userId) + R"(","completion_id":")" + completionId +
                                 R"("})";
        return Parse(client->Post(("/adnetwork/reward?request_id=" + completionId).c_str(),
                                  httplib::Headers{{"Authorization", std::string("Bearer ") + kAdNetworkKey}},
                                  body, "application/json"));
    }
    rapidjson::Document ClientGrant() {
        return GetJson("/mobile_controller/reward" + Signed() + "session_id=" + player.session +
                       "&reward_id=1120&reason=reward");
    }
};

// Reward-locally on (both orders) or off; the confirmation sent again after its reply was lost.
TEST_P(VideoRewardTest, AFiveCoinVideoPaysFiveOnce) {
    if (GetParam().clientGrants && GetParam().clientGrantsFirst) {
        EXPECT_TRUE(Succeeded(ClientGrant()));
    }
    EXPECT_TRUE(Succeeded(Confirm("video-1")));
    EXPECT_TRUE(Succeeded(Confirm("video-1")));
    if (GetParam().clientGrants && !GetParam().clientGrantsFirst) {
        const rapidjson::Document granted = ClientGrant();
        ASSERT_TRUE(Succeeded(granted));
        EXPECT_EQ(granted["gc_mqhr_hard"].GetInt64(), 5) << "the balance the client reads back";
    }
    EXPECT_EQ(CoinsOf(player), 5);
}

// A bomb video rewarded locally: the client's grant comes with the streak bombs' reason ("reward"),
// under the completion's id. The confirmation pays the video, however often the grant is sent; a grant
// of that reason under another id (a streak milestone's bombs) still pays.
TEST_F(FactRewardsTest, ABombVideoGrantedLocallyPaysOneBombAndAStreakGrantStillPays) {
    const std::string confirmation = R"({"network":"unity","placement":"bomb","server_id":")" +
                                     std::to_string(player.userId) + R"(","completion_id":"video-b"})";
    EXPECT_TRUE(Succeeded(
        Parse(client->Post("/adnetwork/reward?request_id=video-b",
                           httplib::Headers{{"Authorization", std::string("Bearer ") + kAdNetworkKey}},
                           confirmation, "application/json"))));
    const auto grant = [this](const std::string& requestId) {
        return PostJson("/mobile_controller/incBombs" + Signed() + "session_id=" + player.session +
                            "&reason=reward&request_id=" + requestId,
                        "{\"reward_amount\":1}");
    };
    for (int sent = 0; sent < 2; ++sent) {
        const rapidjson::Document granted = grant("video-b");
        ASSERT_TRUE(granted.IsObject() && granted.HasMember("inventory_item"));
        EXPECT_EQ(granted["inventory_item"]["quantity"].GetInt64(), 1) << "the count the client takes";
    }
    const rapidjson::Document streak = grant("streak-1");
    ASSERT_TRUE(streak.IsObject() && streak.HasMember("inventory_item"));
    EXPECT_EQ(streak["inventory_item"]["quantity"].GetInt64(), 2);
}

INSTANTIATE_TEST_SUITE_P(Videos, VideoRewardTest,
                         ::testing::Values(VideoCase{"RewardLocallyGrantAfter", false, true},
                                           VideoCase{"RewardLocallyGrantFirst", true, true},
                                           VideoCase{"ServerRewardOnly", false, false}),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

}  // namespace
