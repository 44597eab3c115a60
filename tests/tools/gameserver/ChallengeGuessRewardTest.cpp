// The coins a solved timed-mode drawing asks for: the client names the amount, so the server pays at
// most one claim per weekly and bonus drawing of the week, each at most the challenge's largest reward.
#include <string>
#include <vector>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

constexpr long long kMonday = 1234742400;  // Monday 16 February 2009, 00:00 UTC
constexpr long long kDay = 86400;

// One request of a case, sent in the order the case lists them.
struct GuessClaim {
    std::string query;
    // Days are counted from the start of the test, not from the claim before, so a case must list
    // its claims in rising order to keep the clock from running back.
    long long daysLater = 0;
};

// One scenario: a server with or without a challenge, and the claims a fresh account sends to it.
// The name becomes part of the test's name, so googletest needs it unique and made of letters,
// digits and underscores.
struct GuessRewardCase {
    const char* name;
    bool challenge;
    std::vector<GuessClaim> claims;
    // The last claim's error ("" when paid) and the balance after every claim.
    const char* lastError;
    // Shows what the earlier claims did, since their errors are overwritten: 15 after four claims
    // means that three paid 5 each and the last nothing.
    long long balance;
};

// Pays 5 coins, exactly the largest reward Configure sets up, so it sits at the upper bound of a
// valid claim.
const char kFive[] = "reward_id=1120&reason=challenge-guess";

class ChallengeGuessRewardTest : public GameServerFixture,
                                 public ::testing::WithParamInterface<GuessRewardCase> {
protected:
    void Configure(gameserver::Options& options) override {
        // The server reads the member at each call, so the test moves the server's time by
        // assigning to it.
        options.clock = [this] { return now; };
        if (!GetParam().challenge) return;
        gameserver::Challenge challenge;
        // Two weekly drawings and one bonus drawing allow three claims. Each is bound by the
        // largest reward, 5, and not by its own drawing's, so three claims of 5 bring 15 although
        // 3 + 5 + 2 is 10.
        challenge.drawings.push_back({"1:wc1", "artist", 1, 3, "track"});
        challenge.drawings.push_back({"1:wc2", "artist", 1, 5, "track"});
        challenge.bonusDrawings.push_back({"1:bonus1", "artist", 1, 2, "track"});
        options.challenge = challenge;
    }

    long long now = kMonday + kDay;
};

TEST_P(ChallengeGuessRewardTest, PaysOnlyWhatTheWeeksDrawingsCanBring) {
    const Login player = CreateAccount("g%40x.test");
    const Login other = CreateAccount("o%40x.test");
    const long long start = now;
    // A starting value no case expects, so an empty claim list cannot pass for a paid claim.
    std::string error = "none";
    for (const GuessClaim& claim : GetParam().claims) {
        now = start + claim.daysLater * kDay;
        error = ErrorOf(GetJson("/mobile_controller/reward" + Signed() + "session_id=" + player.session +
                                "&" + claim.query));
    }
    EXPECT_EQ(error, GetParam().lastError);
    const auto balance = [this](const Login& login) {
        return GetJson("/mobile_controller/currency_balance" + Signed() +
                       "session_id=" + login.session)["gc_mqhr_hard"]
            .GetInt64();
    };
    EXPECT_EQ(balance(player), GetParam().balance);
    // Another player's drawings are counted apart.
    if (!GetParam().challenge) return;
    // Runs after the first player's claims, in the same week as the last of them: the same claim
    // still pays 5 here, even where that player has used up all three.
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/reward" + Signed() + "session_id=" + other.session + "&" +
                              kFive)),
              "");
    EXPECT_EQ(balance(other), 5);
}

// The refused amounts are first claims, so the bound on the amount refuses them and not the count.
// Seven days on, the count starts again: 15 + 5 = 20.
INSTANTIATE_TEST_SUITE_P(
    Claims, ChallengeGuessRewardTest,
    ::testing::Values(GuessRewardCase{"EachDrawingPaysItsCoins", true, {{kFive}, {kFive}, {kFive}}, "", 15},
                      GuessRewardCase{"AClaimPastTheDrawingsIsRefused",
                                      true,
                                      {{kFive}, {kFive}, {kFive}, {kFive}},
                                      "invalid_params",
                                      15},
                      GuessRewardCase{"MoreThanTheLargestRewardIsRefused",
                                      true,
                                      {{"reward_id=1121&reason=challenge-guess"}},
                                      "invalid_params",
                                      0},
                      GuessRewardCase{"AnAnyAmountClaimIsBoundToo",
                                      true,
                                      {{"reward_id=9876&coin_amount=100&reason=challenge-guess"}},
                                      "invalid_params",
                                      0},
                      GuessRewardCase{
                          "ANewWeekPaysAgain", true, {{kFive}, {kFive}, {kFive}, {kFive, 7}}, "", 20},
                      GuessRewardCase{"WithoutAChallengeNothingIsPaid",
                                      false,
                                      {{"reward_id=724&reason=challenge-guess"}},
                                      "invalid_params",
                                      0},
                      GuessRewardCase{"AGuessWithoutAGamePaysNothing",
                                      true,
                                      {{"reward_id=1142&reason=guess"}, {"reward_id=1142&reason=guess"}},
                                      "invalid_params",
                                      0}),
    [](const ::testing::TestParamInfo<GuessRewardCase>& info) { return info.param.name; });

}  // namespace
