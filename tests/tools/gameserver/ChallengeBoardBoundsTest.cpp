// Score reports and milestone claims against the weekly challenge: the client names the boards and
// numbers, so the server takes only the week's ids, a weekly score that is one of its drawings, increments
// of 0 or 1 and a timer within a day; a weekly score and a milestone count once per player.
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr long long kBoardsNow = 1234567890;

gameserver::Challenge::Week BoundsWeek() {
    return gameserver::Challenge::WeekAt(kBoardsNow);
}
std::string BoundsWeeklyId() {
    return "wc_" + std::to_string(BoundsWeek().cid);
}
// A report of weekly score wcs with the week's ids.
std::string BoundsReport(int wcs) {
    return "wc_id=" + BoundsWeeklyId() + "&mc_id=mc_" + std::to_string(BoundsWeek().monthCid) +
           "&alltime_id=at_1&gc_id=" + BoundsWeeklyId() + "_gc_" + std::to_string(wcs) +
           "&wcs=" + std::to_string(wcs) + "&mcd=1&ad=1&gcs=30&timer_enabled=1&version=2";
}

class ChallengeBoardBoundsTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        gameserver::Challenge challenge;
        for (int n = 1; n <= 3; ++n)
            challenge.drawings.push_back({"1:wc" + std::to_string(n), "artist", 1, n, "t"});
        challenge.milestones.push_back({2, 1, 2});
        options.challenge = challenge;
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        session = CreateAccount("b%40x.test").session;
    }

    rapidjson::Document Update(const std::string& query) {
        return GetJson("/mobile_controller/update_leader_board" + Signed() + "session_id=" + session + "&" +
                       query);
    }
    rapidjson::Document Claim(const std::string& milestone) {
        return PostJson("/mobile_controller/grant_challenge_reward" + Signed() + "session_id=" + session +
                            "&ms_id=" + milestone,
                        "{\"reward_id\":1,\"quantity\":2}");
    }
    // The caller's score on a board, without its fraction; "none" without a score (the caller's row then
    // says 0).
    std::string Score(const std::string& board) {
        const auto reply = PostJson(
            "/mobile_controller/get_leader_board" + Signed() + "session_id=" + session + "&lb_id=" + board,
            "");
        if (!reply.IsObject() || !reply.HasMember("leaderBoardData")) return "no reply";
        const auto& rows = reply["leaderBoardData"];
        if (rows.Empty()) return "none";
        const auto& score = rows[0]["score"];
        if (score.IsNumber() && score.GetDouble() == 0) return "none";
        return std::to_string(score.IsNumber() ? static_cast<long long>(score.GetDouble()) : -1);
    }

    std::string session;
};

// The boards live in the server's file: a restart keeps the weekly, monthly and all-time scores.
TEST_F(ChallengeBoardBoundsTest, ThreeDrawingsReportedOutliveARestart) {
    for (int wcs = 1; wcs <= 3; ++wcs) ASSERT_EQ(ErrorOf(Update(BoundsReport(wcs))), "") << wcs;
    Restart();
    EXPECT_EQ(Score(BoundsWeeklyId()), "3");
    EXPECT_EQ(Score("mc_" + std::to_string(BoundsWeek().monthCid)), "3");
    EXPECT_EQ(Score("at_1"), "3");
}

struct BoundsCase {
    const char* name;
    std::string query;
};

class ChallengeReportBoundsTest : public ChallengeBoardBoundsTest,
                                  public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ChallengeReportBoundsTest, AReportOutsideTheChallengeIsRefusedAndChangesNoBoard) {
    EXPECT_EQ(ErrorOf(Update(GetParam().query)), "invalid_params");
    for (const std::string& board :
         {BoundsWeeklyId(), "mc_" + std::to_string(BoundsWeek().monthCid), std::string("at_1")})
        EXPECT_EQ(Score(board), "none") << board;
}

std::string Replaced(std::string query, const std::string& from, const std::string& to) {
    return query.replace(query.find(from), from.size(), to);
}

INSTANTIATE_TEST_SUITE_P(
    Refused, ChallengeReportBoundsTest,
    ::testing::Values(BoundsCase{"ScorePastTheDrawings",
                                 Replaced(Replaced(BoundsReport(3), "wcs=3", "wcs=4"), "_gc_3", "_gc_4")},
                      BoundsCase{"ScoreZero",
                                 Replaced(Replaced(BoundsReport(1), "wcs=1", "wcs=0"), "_gc_1", "_gc_0")},
                      BoundsCase{"AnotherWeeksBoard", Replaced(BoundsReport(1), "wc_id=wc_", "wc_id=wc_1")},
                      BoundsCase{"OtherAllTimeBoard", Replaced(BoundsReport(1), "at_1", "at_2")},
                      BoundsCase{"MonthlyIncrementOfTwo", Replaced(BoundsReport(1), "mcd=1", "mcd=2")},
                      BoundsCase{"AllTimeIncrementBelowZero", Replaced(BoundsReport(1), "ad=1", "ad=-1")},
                      BoundsCase{"TimerPastADay", Replaced(BoundsReport(1), "gcs=30", "gcs=86401")},
                      BoundsCase{"TimerBoardOfAnotherDrawing", Replaced(BoundsReport(1), "_gc_1", "_gc_2")}),
    [](const ::testing::TestParamInfo<BoundsCase>& info) { return info.param.name; });

TEST_F(ChallengeBoardBoundsTest, AWeeklyScoreReportedTwiceAddsToTheMonthAndAllTimeOnce) {
    ASSERT_EQ(ErrorOf(Update(BoundsReport(1))), "");
    ASSERT_EQ(ErrorOf(Update(BoundsReport(1))), "");
    ASSERT_EQ(ErrorOf(Update(BoundsReport(2))), "");
    EXPECT_EQ(Score(BoundsWeeklyId()), "2");
    EXPECT_EQ(Score("mc_" + std::to_string(BoundsWeek().monthCid)), "2");
    EXPECT_EQ(Score("at_1"), "2");
}

// The challenge just ended is still honoured (a client plays what it was shown); older ones are not.
TEST_F(ChallengeBoardBoundsTest, OnlyTheHonouredChallengesMilestonesPayAndEachOnce) {
    const std::string milestone = "ms_2_wc_" + std::to_string(BoundsWeek().cid);
    EXPECT_EQ(ErrorOf(Claim("ms_3_wc_" + std::to_string(BoundsWeek().cid))), "invalid_params");
    EXPECT_EQ(ErrorOf(Claim("ms_2_wc_" + std::to_string(BoundsWeek().cid - 2))), "invalid_params");
    const rapidjson::Document first = Claim(milestone);
    ASSERT_EQ(ErrorOf(first), "");
    EXPECT_EQ(first["awarded"].GetInt(), 1);
    EXPECT_EQ(first["reward_quantity"].GetInt(), 2);
    const rapidjson::Document second = Claim(milestone);
    EXPECT_EQ(second["awarded"].GetInt(), 0);
    const rapidjson::Document inventory =
        GetJson("/mobile_controller/inventory" + Signed() + "session_id=" + session);
    ASSERT_EQ(inventory["inventory_items"].Size(), 1u);
    EXPECT_EQ(inventory["inventory_items"][0]["quantity"].GetInt64(), 2);
}

}  // namespace

namespace {

// A board read lists the players with a score in board order, then the caller and every opponent the
// body names with score 0, so that the client can nudge them; the count is of the players on the week's
// board.
TEST_F(ChallengeBoardBoundsTest, ABoardListsTheCallerAndTheNamedOpponentsWithoutAScore) {
    const Login scorer = CreateAccount("s%40x.test");
    const Login idle = CreateAccount("i%40x.test");
    const std::string scorerSession = session;
    session = scorer.session;
    ASSERT_EQ(ErrorOf(Update(BoundsReport(2))), "");
    session = scorerSession;
    const std::string body =
        "{\"gamelist_ids\":[" + std::to_string(idle.userId) + "," + std::to_string(scorer.userId) + "]}";
    const auto reply = PostJson("/mobile_controller/get_leader_board" + Signed() + "session_id=" + session +
                                    "&lb_id=" + BoundsWeeklyId(),
                                body);
    ASSERT_TRUE(reply.IsObject() && reply["leaderBoardData"].IsArray());
    const auto& rows = reply["leaderBoardData"];
    ASSERT_EQ(rows.Size(), 3u);
    EXPECT_EQ(rows[0]["member"].GetString(), std::to_string(scorer.userId));
    EXPECT_GT(rows[0]["score"].GetDouble(), 2.0);
    EXPECT_EQ(reply["maxFraction"].GetInt(), 100000);
    for (rapidjson::SizeType i = 1; i < rows.Size(); ++i) EXPECT_EQ(rows[i]["score"].GetDouble(), 0.0);
    const auto count = GetJson("/mobile_controller/count_players_challenge_started" + Signed() +
                               "session_id=" + session + "&lb_id=" + BoundsWeeklyId());
    EXPECT_EQ(count["count"].GetInt64(), 1);
}

}  // namespace
