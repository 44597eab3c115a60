// Rewards whose amounts the client names: a special event's drawings and parts, bounded by the served
// event, and the streak challenge's any-amount coins, bounded per payment and per player.
#include <string>
#include <vector>

#include "ConfigDocuments.h"
#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

// A claim: a coin reward's query, or bombs (reward_amount) when bombs is not 0.
struct NamedClaim {
    // Goes into the request right after the session id and an "&", so it starts with a parameter
    // name and carries no "&" of its own in front.
    std::string query;
    // Anything but 0 turns the claim into a POST to incBombs with this number in its body; the
    // query is still sent along.
    long long bombs = 0;
};

struct NamedRewardCase {
    // Becomes the test's name through the generator at the end, so it has to be unique and made of
    // letters and digits.
    const char* name;
    bool eventOff;
    // Made in this order by one player. Only the last one's error is compared, so an earlier claim
    // that went wrong shows only in the totals.
    std::vector<NamedClaim> claims;
    // The last claim's error ("" when paid), then the balance and bombs after every claim.
    const char* lastError;
    long long coins;
    long long bombs;
    // The player's stored feature records hold a started streak challenge of variant 2 (150 coins).
    bool streakStarted = false;
};

// Worth 1 coin: ten of these claims leave a balance of 9, the tenth being refused.
const NamedClaim kGuessOne{"reward_id=724&reason=event-challenge-guess"};
// Worth 3 coins: nine of these claims leave a balance of 27.
const NamedClaim kGuessThree{"reward_id=777&reason=event-challenge-guess"};
// Refused even as a player's first claim, so it is the reward itself that is turned down and not
// the number of claims.
const NamedClaim kGuessFour{"reward_id=1119&reason=event-challenge-guess"};
const NamedClaim kPartTwo{"reason=event-challenge-complete", 2};
const NamedClaim kPartThree{"reason=event-challenge-complete", 3};
const NamedClaim kPartFour{"reason=event-challenge-complete", 4};
// The reward id and reason stay the same for each amount, so the server can tell these claims
// apart only by coin_amount.
NamedClaim kStreak(long long coins) {
    return {"reward_id=9876&reason=reward&coin_amount=" + std::to_string(coins)};
}

class NamedAmountRewardTest : public GameServerFixture,
                              public ::testing::WithParamInterface<NamedRewardCase> {
protected:
    void Configure(gameserver::Options& options) override {
        // The other cases keep the options as the fixture set them, and so the events they serve.
        if (GetParam().eventOff) options.eventsJson = gameserver::kNoEventsDocument;
    }
};

TEST_P(NamedAmountRewardTest, PaysOnlyWhatTheGameCanBring) {
    const Login player = CreateAccount("n%40x.test");
    if (GetParam().streakStarted) {
        // Data is a string that itself holds JSON, so its inner quotes keep their backslashes; the
        // raw literal passes them on unchanged.
        const std::string features =
            R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":1234500000,\"ExperimentVariant\":2}"}])";
        // An assertion, because a record that was not stored would make the streak claims fail
        // later with an error that looks like a real refusal.
        ASSERT_EQ(ErrorOf(PostJson("/mobile_controller/blob/create" + Plain() +
                                       "key=" + std::to_string(player.userId) +
                                       "%3Aincfeature&bucket=&session_id=" + player.session,
                                   features)),
                  "");
    }
    // Neither "" nor an error the cases expect, so a case with an empty claim list fails instead
    // of passing as paid.
    std::string error = "none";
    for (const NamedClaim& claim : GetParam().claims) {
        const std::string target =
            claim.bombs != 0 ? "/mobile_controller/incBombs" : "/mobile_controller/reward";
        const std::string query = Signed() + "session_id=" + player.session + "&" + claim.query;
        // Bombs travel as a number in a JSON body, coins as a GET whose amount or reward id stands
        // in the query.
        error =
            claim.bombs != 0
                ? ErrorOf(PostJson(target + query, "{\"reward_amount\":" + std::to_string(claim.bombs) + "}"))
                : ErrorOf(GetJson(target + query));
    }
    EXPECT_EQ(error, GetParam().lastError);
    // Asked of the server afresh instead of added up from the replies, so a claim that was refused
    // and yet paid would show here.
    EXPECT_EQ(GetJson("/mobile_controller/currency_balance" + Signed() +
                      "session_id=" + player.session)["gc_mqhr_hard"]
                  .GetInt64(),
              GetParam().coins);
    const rapidjson::Document inventory =
        GetJson("/mobile_controller/inventory" + Signed() + "session_id=" + player.session);
    // The quantities of the whole inventory are added up, whatever the item. This equals the bombs
    // only because a new account holds nothing else.
    long long bombs = 0;
    for (const auto& item : inventory["inventory_items"].GetArray()) bombs += item["quantity"].GetInt64();
    EXPECT_EQ(bombs, GetParam().bombs);
}

std::vector<NamedClaim> Times(const NamedClaim& claim, int count) {
    return std::vector<NamedClaim>(static_cast<size_t>(count), claim);
}

// The totals follow from the claims: 9 x 3 = 27 coins, 2 + 3 = 5 bombs, 50 + 100 = 150 streak
// coins. After 100 and 50 nothing of the 150 is left, so a further 50 is refused, while a first
// claim of 400 is cut to 150 and still counts as paid. Cases that leave out the last member run
// without a stored streak record.
INSTANTIATE_TEST_SUITE_P(
    Claims, NamedAmountRewardTest,
    ::testing::Values(
        NamedRewardCase{"EachEventDrawingPaysItsCoins", false, Times(kGuessThree, 9), "", 27, 0},
        NamedRewardCase{"ATenthEventDrawingIsRefused", false, Times(kGuessOne, 10), "invalid_params", 9, 0},
        NamedRewardCase{"CoinsNoEventDrawingPaysAreRefused", false, {kGuessFour}, "invalid_params", 0, 0},
        NamedRewardCase{"WithoutAnEventNothingIsPaid", true, {kGuessOne}, "invalid_params", 0, 0},
        NamedRewardCase{"BothPartsPayTheirBombs", false, {kPartTwo, kPartThree}, "", 0, 5},
        NamedRewardCase{
            "AThirdPartIsRefused", false, {kPartTwo, kPartThree, kPartTwo}, "invalid_params", 0, 5},
        NamedRewardCase{"MoreThanTheLargerPartIsRefused", false, {kPartFour}, "invalid_params", 0, 0},
        NamedRewardCase{
            "StreakMilestonesPayUpToTheirSum", false, {kStreak(50), kStreak(100)}, "", 150, 0, true},
        NamedRewardCase{"StreakCoinsPastTheSumAreRefused",
                        false,
                        {kStreak(100), kStreak(50), kStreak(50)},
                        "invalid_params",
                        150,
                        0,
                        true},
        NamedRewardCase{
            "EveryWaitingStreakMilestoneInOneGrantIsPaid", false, {kStreak(150)}, "", 150, 0, true},
        NamedRewardCase{"AGrantAboveTheSumIsPaidWhatIsOwed", false, {kStreak(400)}, "", 150, 0, true},
        NamedRewardCase{
            "WithoutAStartedStreakChallengeNothingIsPaid", false, {kStreak(50)}, "invalid_params", 0, 0}),
    [](const ::testing::TestParamInfo<NamedRewardCase>& info) { return info.param.name; });

}  // namespace
