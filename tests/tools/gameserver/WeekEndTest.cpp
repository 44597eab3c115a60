// A client plays the challenge it was shown until it reloads: a drawing solved as the week ends is
// claimed and reported in the next week. The server honours the challenge just ended through the
// following week (its milestones, boards and coin allowance, once each) and refuses it afterwards.
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr long long kWeek = 7 * 86400;
// In the week of 16 February 2009.
constexpr long long kOldWeekTime = 1234742400 + 3 * 86400;

class WeekEndTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        options.clock = [this] { return now; };
        gameserver::Challenge challenge;
        for (int n = 1; n <= 5; ++n)
            challenge.drawings.push_back({"1:wc" + std::to_string(n), "artist", 1, 5, "t"});
        challenge.milestones.push_back({5, 1, 2});
        options.challenge = challenge;
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        player = CreateAccount("w%40x.test");
    }
    std::string Path(const std::string& path, const std::string& query) const {
        return "/mobile_controller/" + path + Signed() + "session_id=" + player.session + "&" + query;
    }
    // The calls of one solved drawing of the challenge cid, in the game's order; the first error.
    std::string Solve(long long cid, int drawing) {
        const gameserver::Challenge::Week week = gameserver::Challenge::WeekOf(cid);
        const std::string weekly = "wc_" + std::to_string(cid);
        std::string error = ErrorOf(GetJson(Path("reward", "reward_id=1120&reason=challenge-guess")));
        const rapidjson::Document claim =
            PostJson(Path("grant_challenge_reward",
                          "ms_id=ms_" + std::to_string(drawing) + "_wc_" + std::to_string(cid)),
                     R"({"reward_id":1,"quantity":2})");
        bombsAwarded +=
            claim.IsObject() && claim.HasMember("reward_quantity") ? claim["reward_quantity"].GetInt() : 0;
        const std::string report = ErrorOf(GetJson(
            Path("update_leader_board", "wc_id=" + weekly + "&mc_id=mc_" + std::to_string(week.monthCid) +
                                            "&alltime_id=at_1&gc_id=" + weekly + "_gc_" +
                                            std::to_string(drawing) + "&wcs=" + std::to_string(drawing) +
                                            "&mcd=1&ad=1&gcs=3&timer_enabled=0&version=2")));
        return !error.empty() ? error : report;
    }
    std::string Score(const std::string& board) {
        const rapidjson::Document reply = PostJson(Path("get_leader_board", "lb_id=" + board), "");
        if (!reply.IsObject() || !reply.HasMember("leaderBoardData") || reply["leaderBoardData"].Empty())
            return "none";
        const auto& score = reply["leaderBoardData"][0]["score"];
        // Without the fraction that the summed seconds add.
        return std::to_string(static_cast<long long>(score.GetDouble()));
    }

    long long now = kOldWeekTime;
    int bombsAwarded = 0;
    Login player;
};

TEST_F(WeekEndTest, AMilestoneDrawingSolvedAsTheWeekEndsCountsForItsWeekOnce) {
    const gameserver::Challenge::Week old = gameserver::Challenge::WeekAt(now);
    for (int drawing = 1; drawing <= 4; ++drawing) ASSERT_EQ(Solve(old.cid, drawing), "");
    // Drawing 5 was solved just before the week's end; its calls arrive a second after it.
    now = old.end + 1;
    ASSERT_EQ(Solve(old.cid, 5), "");
    EXPECT_EQ(bombsAwarded, 2);
    EXPECT_EQ(Score("wc_" + std::to_string(old.cid)), "5");
    EXPECT_EQ(Score("mc_" + std::to_string(old.monthCid)), "5");
    EXPECT_EQ(CoinsOf(player), 25);
    // Its milestone and its score count once.
    const rapidjson::Document again =
        PostJson(Path("grant_challenge_reward", "ms_id=ms_5_wc_" + std::to_string(old.cid)),
                 R"({"reward_id":1,"quantity":2})");
    EXPECT_EQ(again["awarded"].GetInt(), 0);
    const std::string weekly = "wc_" + std::to_string(old.cid);
    ASSERT_EQ(ErrorOf(GetJson(Path("update_leader_board", "wc_id=" + weekly + "&mc_id=mc_" +
                                                              std::to_string(old.monthCid) +
                                                              "&alltime_id=at_1&gc_id=" + weekly +
                                                              "_gc_5&wcs=5&mcd=1&ad=1&gcs=3&version=2"))),
              "");
    EXPECT_EQ(Score("mc_" + std::to_string(old.monthCid)), "5");
    // The new week's allowance is whole.
    const long long current = old.cid + 1;
    for (int drawing = 1; drawing <= 5; ++drawing) EXPECT_EQ(Solve(current, drawing), "") << drawing;
    EXPECT_EQ(CoinsOf(player), 50);
    EXPECT_EQ(bombsAwarded, 4);
    // A week later the old challenge is refused.
    now = old.end + kWeek + 1;
    EXPECT_EQ(Solve(old.cid, 5), "invalid_params");
    EXPECT_EQ(ErrorOf(PostJson(Path("grant_challenge_reward", "ms_id=ms_5_wc_" + std::to_string(current - 1)),
                               R"({"reward_id":1,"quantity":2})")),
              "invalid_params");
}

}  // namespace
