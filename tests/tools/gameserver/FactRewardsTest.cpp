// Fixed-amount rewards pay only for what the server holds, once: a guess once per turn of a game that
// names the player and his opponent, at the word value the opponent's drawing carries, and never more
// often than the opponent stored drawings; a badge once per catalogue badge the player's stored record
// holds as complete, at its catalogue reward. A rewarded video pays once, whether or not the client
// grants it too.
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
    // A drawing track as the game records it: the version block, then the word block with no category,
    // the difficulty class and the word's coin value.
    static std::string Track(int value) {
        std::string track = {'\xB3', '\x02', '\x03', '\x01', '\xFF'};
        track += static_cast<char>(~1);
        track += static_cast<char>(~value);
        return track + std::string("cow") + '\0';
    }
    // The record of game g1 (the opponent's), after the turns, naming the two players' tracks.
    static std::string Record(const Login& first, const Login& second, int turns) {
        const auto slot = [](const Login& who) {
            const std::string id = std::to_string(who.userId);
            return R"({"UserID":)" + id + R"(,"DrawingKey":")" + id + R"(:drawing_g1","GuessTrackKey":")" + id +
                   R"(:guess_g1"})";
        };
        return R"({"TotalTurns":)" + std::to_string(turns) + R"(,"CurrentPlayer":2,"Players":[)" + slot(first) +
               "," + slot(second) + "]}";
    }
    // The opponent's turn: his drawing of the word value and the game record after the turns (revision:
    // what both were stored at before).
    void OpponentDraws(int value, int turns, int revision = 0) {
        OpponentStores("drawing_g1", Track(value), revision);
        OpponentStores("game_g1", Record(opponent, player, turns), revision);
    }
    void OpponentDrawsWithoutARecord(int value) { OpponentStores("drawing_g1", Track(value)); }
    // A track of the first format, whose word block carries no value.
    void OpponentDrawsAnOldTrack() {
        OpponentStores("drawing_g1", "track");
        OpponentStores("game_g1", Record(opponent, player, 1));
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
                 false, 160},
        FactCase{"MadeUpBadgeIdsComplete",
                 [](FactRewardsTest& t) {
                     std::string badges;
                     for (int id = 100; id < 120; ++id)
                         badges += (badges.empty() ? "\"" : ",\"") + std::to_string(id) + "\":255";
                     t.PlayerStores("user", "{\"Badges\":{" + badges + ",\"-3\":255,\"x\":255}}");
                 },
                 false, 0},
        FactCase{"TheOpponentsDrawingNotGuessed", [](FactRewardsTest& t) { t.OpponentDraws(3, 1); }, true, 0},
        FactCase{"AGuessWithoutAGameRecord",
                 [](FactRewardsTest& t) {
                     t.OpponentDrawsWithoutARecord(3);
                     t.PlayerStores("guess_g1", "guess");
                 },
                 true, 0},
        FactCase{"OneTurnGuessedPaysTheWordValue",
                 [](FactRewardsTest& t) {
                     t.OpponentDraws(3, 1);
                     t.PlayerStores("guess_g1", "guess");
                 },
                 true, 3},
        FactCase{"AnOldTrackWithoutAWordValuePaysOne",
                 [](FactRewardsTest& t) {
                     t.OpponentDrawsAnOldTrack();
                     t.PlayerStores("guess_g1", "guess");
                 },
                 true, 1}),
    [](const ::testing::TestParamInfo<FactCase>& info) { return info.param.name; });

// A stranger's game (of the opponent with a third player) pays the player nothing, however he asks;
// his own game with the opponent pays once for the turn, at the game's word value.
TEST_F(FactRewardsTest, AGameThePlayerIsNotInPaysNothingAndHisOwnTurnPaysOnceAtItsValue) {
    const Login third = CreateAccount("t%40x.test");
    OpponentStores("drawing_g1", Track(7));
    OpponentStores("game_g1", Record(opponent, third, 1));
    PlayerStores("guess_g1", "guess");
    EXPECT_EQ(Ask(GuessQuery(), 5), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 0);
    OpponentStores("game_g1", Record(opponent, player, 1), 1);
    Ask(GuessQuery(), 5);
    EXPECT_EQ(CoinsOf(player), 7) << "once, at the drawing's value, not the 9 asked";
}

// The opponent storing his drawing again within a turn pays nothing more; his next turn pays again.
TEST_F(FactRewardsTest, EachTurnOfAGamePaysOnceWhateverTheDrawingsRevisions) {
    OpponentDraws(2, 1);
    PlayerStores("guess_g1", "guess");
    EXPECT_EQ(Ask(GuessQuery(), 2), "invalid_params");
    OpponentStores("drawing_g1", Track(2), 1);
    OpponentStores("drawing_g1", Track(2), 2);
    EXPECT_EQ(Ask(GuessQuery(), 3), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 2);
    OpponentStores("drawing_g1", Track(4), 3);
    OpponentStores("game_g1", Record(opponent, player, 3), 1);
    EXPECT_EQ(Ask(GuessQuery(), 3), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 6);
}

// A claim held back (an outage, a kill) until after the opponent drew again still pays for its
// turn: the late claim and the next turn's claim pay once each.
TEST_F(FactRewardsTest, AClaimHeldBackPastTheNextDrawingStillPaysOnce) {
    OpponentDraws(9, 1);
    PlayerStores("guess_g1", "first guess");
    OpponentDraws(9, 3, 1);
    PlayerStores("guess_g1", "second guess", 1);
    EXPECT_EQ(Ask(GuessQuery(), 2), "");
    EXPECT_EQ(Ask(GuessQuery(), 1), "invalid_params");
    EXPECT_EQ(CoinsOf(player), 18);
}

// A record the player rewrites to any turn count pays no more than the opponent's drawings.
TEST_F(FactRewardsTest, TurnCountsThePlayerWritesPayNoMoreThanTheOpponentDrew) {
    PlayerStores("game_g1", Record(player, opponent, 1));
    OpponentStores("drawing_g1", Track(5));
    PlayerStores("guess_g1", "guess");
    for (int turns = 2; turns < 12; ++turns) {
        PlayerStores("game_g1", Record(player, opponent, turns), turns - 1);
        Ask(GuessQuery(), 1);
    }
    EXPECT_EQ(CoinsOf(player), 5);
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
    PlayerStores("incfeature", R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":5,\"ExperimentVariant\":2}"}])");
    const rapidjson::Document streak = grant("streak-1");
    ASSERT_TRUE(streak.IsObject() && streak.HasMember("inventory_item"));
    EXPECT_EQ(streak["inventory_item"]["quantity"].GetInt64(), 2);
}

// Bomb asks with no fact behind them: a streak's or a video's reason with no started challenge and no
// confirmed video, an event part the player's records do not hold as completed, a reason of no grant.
class BombAskTest : public FactRewardsTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BombAskTest, ThirtyAsksWithoutAFactGrantNoBomb) {
    for (int ask = 0; ask < 30; ++ask) {
        PostJson("/mobile_controller/incBombs" + Signed() + "session_id=" + player.session + "&reason=" +
                     GetParam() + "&request_id=ask-" + std::to_string(ask),
                 "{\"reward_amount\":10}");
    }
    const rapidjson::Document inventory =
        GetJson("/mobile_controller/inventory" + Signed() + "session_id=" + player.session);
    long long bombs = 0;
    for (const auto& item : inventory["inventory_items"].GetArray()) bombs += item["quantity"].GetInt64();
    EXPECT_EQ(bombs, 0);
}

INSTANTIATE_TEST_SUITE_P(Reasons, BombAskTest,
                         ::testing::Values("reward", "event-challenge-complete", "streak", "purchase"));

INSTANTIATE_TEST_SUITE_P(Videos, VideoRewardTest,
                         ::testing::Values(VideoCase{"RewardLocallyGrantAfter", false, true},
                                           VideoCase{"RewardLocallyGrantFirst", true, true},
                                           VideoCase{"ServerRewardOnly", false, false}),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return info.param.name; });

}  // namespace
