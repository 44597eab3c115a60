// Coins and items are the server's to decide: rewards pay the server's amounts, a client-named amount
// is taken only for the any-amount coin reward and the bomb reward and only within bounds, and
// purchases need the coins.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ServerOpsFixture.h"
#include "YondelServer.h"
#include "YondelServerOp.h"

namespace {

using gametest::RequestRecorder;
using Y = YondelServer;

class ServerOpsEconomyTest : public gametest::ServerOpsTest {
protected:
    // Runs one call and returns its requester's record; the reply's balance, when it has one, lands
    // in balance.
    template <class Start>
    gametest::Seen Run(Start start) {
        RequestRecorder recorder;
        recorder.onCallback = [this](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                balance = op->reply["gc_mqhr_hard"].GetInt64();
            if (op->result == 1 && op->reply.HasMember("reward_quantity"))
                rewardQuantity = op->reply["reward_quantity"].GetInt64();
        };
        start(&recorder);
        EXPECT_TRUE(Await(recorder));
        return recorder.seen;
    }

    long long Coins() {
        Run([](auto* cb) { Y::GetCurrencyBalance(cb, nullptr); });
        return balance;
    }

    // The quantity of the player's first inventory item and its id.
    std::pair<long long, long long> FirstItem() {
        RequestRecorder recorder;
        std::pair<long long, long long> item{-1, 0};
        recorder.onCallback = [&item](YondelServerOp* op) {
            const auto& items = op->reply["inventory_items"];
            if (items.Empty()) return;
            item = {items[0]["quantity"].GetInt64(), items[0]["inventory_item_id"].GetInt64()};
        };
        Y::LoadInventory(&recorder, nullptr);
        EXPECT_TRUE(Await(recorder));
        return item;
    }

    long long balance = -1;
    long long rewardQuantity = -1;
};

// The rewards pay for what the server holds (a badge complete in the stored record, a guessed drawing of
// the opponent, a started streak challenge), the server's amounts, once.
TEST_F(ServerOpsEconomyTest, RewardsPayWhatTheServerSays) {
    EXPECT_EQ(Coins(), 0);
    const long long me = static_cast<long long>(userId);
    // A catalogue badge complete (60 coins), and a game with player 555 whose drawing of a 3-coin word
    // the player guessed.
    server->PutBlob(std::to_string(me) + ":user", me, R"({"Badges":{"4":135}})");
    const std::string track = {'\xB3', '\x02', '\x03', '\x01', '\xFF', static_cast<char>(~1), static_cast<char>(~3),
                               'c', 'o', 'w', '\0'};
    server->PutBlob("555:drawing_g5", 555, track);
    const std::string mine = std::to_string(me);
    server->PutBlob("555:game_g5", 555,
                    R"({"TotalTurns":1,"CurrentPlayer":2,"Players":[{"UserID":555,"DrawingKey":"555:drawing_g5",)"
                    R"("GuessTrackKey":"555:guess_g5"},{"UserID":)" +
                        mine + R"(,"DrawingKey":")" + mine + R"(:drawing_g5","GuessTrackKey":")" + mine +
                        R"(:guess_g5"}]})");
    server->PutBlob(mine + ":guess_g5", me, "guess");
    server->PutBlob(std::to_string(me) + ":incfeature", me,
                    R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":1,\"ExperimentVariant\":2}"}])");
    EXPECT_EQ(Run([](auto* cb) {
                  Y::RequestReward(Y::Reward5Coins, 0, "badge-unlocked", "", cb, nullptr, 5000);
              }).result,
              1);
    EXPECT_EQ(balance, 60) << "the catalogue's reward";
    Run([](auto* cb) { Y::RequestReward(Y::Reward9Coins, 555, "guess", "", cb, nullptr, 0); });
    EXPECT_EQ(balance, 63) << "the drawing's word value";
    Run([](auto* cb) { Y::RequestReward(Y::RewardAnyCoinAmount, 0, "invite-reward", "", cb, nullptr, 40); });
    EXPECT_EQ(balance, 103);
    // Each fact once: the badge and the drawing were paid.
    EXPECT_EQ(Run([](auto* cb) {
                  Y::RequestReward(Y::Reward5Coins, 0, "badge-unlocked", "", cb, nullptr, 0);
              }).errorCode,
              Y::ErrorInvalidParams);
    EXPECT_EQ(Run([](auto* cb) { Y::RequestReward(Y::Reward3Coins, 555, "guess", "", cb, nullptr, 0); }).errorCode,
              Y::ErrorInvalidParams);

    // The any-amount reward is bounded, and names no other player.
    for (const int amount : {-5, 1000001}) {
        const auto refused = Run([amount](auto* cb) {
            Y::RequestReward(Y::RewardAnyCoinAmount, 0, "invite-reward", "", cb, nullptr, amount);
        });
        EXPECT_EQ(refused.errorCode, Y::ErrorInvalidParams) << amount;
    }
    EXPECT_EQ(Run([](auto* cb) {
                  Y::RequestReward(Y::RewardAnyCoinAmount, 555, "guess", "", cb, nullptr, 40);
              }).errorCode,
              Y::ErrorInvalidParams);
    EXPECT_EQ(Run([](auto* cb) {
                  Y::RequestReward(static_cast<Y::RewardType>(1124), 0, "x", "", cb, nullptr, 0);
              }).errorCode,
              Y::ErrorInvalidParams);
    EXPECT_EQ(Coins(), 103);
}

// A bomb reward grants the bombs asked for only within its bound; a milestone pays what the server says.
TEST_F(ServerOpsEconomyTest, BombRewardsAreBoundedAndMilestonesIgnoreTheAskedAmount) {
    for (const int amount : {50, 11, 0, -2}) {
        const auto refused = Run(
            [amount](auto* cb) { Y::RequestBombReward(amount, "event-challenge-complete", cb, nullptr); });
        EXPECT_EQ(refused.errorCode, Y::ErrorInvalidParams) << amount;
    }
    EXPECT_EQ(FirstItem().first, -1);
    EXPECT_EQ(Run([](auto* cb) { Y::RequestBombReward(2, "streak challenge", cb, nullptr); }).errorCode,
              Y::ErrorInvalidParams);
    // A started streak challenge of variant 2: its milestones hold one bomb, whatever is asked.
    const long long me = static_cast<long long>(userId);
    server->PutBlob(std::to_string(me) + ":incfeature", me,
                    R"([{"FeatureID":"StreakChallengeData","Data":"{\"StartedTime\":1,\"ExperimentVariant\":2}"}])");
    Run([](auto* cb) { Y::RequestBombReward(2, "reward", cb, nullptr); });
    EXPECT_EQ(FirstItem().first, 1);
    const std::string asked = "{\"reward_id\":5,\"quantity\":99}";
    const std::vector<unsigned char> body(asked.begin(), asked.end());
    Run([&body](auto* cb) { Y::GrantChallengeMilestoneReward("ms_1", body, cb, nullptr); });
    EXPECT_EQ(rewardQuantity, 1);
    EXPECT_EQ(FirstItem().first, 2);
    // A milestone pays once.
    Run([&body](auto* cb) { Y::GrantChallengeMilestoneReward("ms_1", body, cb, nullptr); });
    EXPECT_EQ(rewardQuantity, 0);
    EXPECT_EQ(FirstItem().first, 2);
    EXPECT_EQ(Coins(), 0);
}

TEST_F(ServerOpsEconomyTest, PurchasesAndSpendingNeedTheCoins) {
    EXPECT_EQ(Run([](auto* cb) { Y::PurchaseProduct(101, 1, 0, 3, "Bomb", cb, nullptr); }).errorCode,
              Y::ErrorNotEnoughCurrency);
    EXPECT_EQ(FirstItem().first, -1);
    server->SetCoins(static_cast<long long>(userId), 50);
    // The client's price (0) is not what the server charges.
    EXPECT_EQ(Run([](auto* cb) { Y::PurchaseProduct(101, 1, 0, 3, "Bomb", cb, nullptr); }).result, 1);
    EXPECT_EQ(balance, 30);
    const std::pair<long long, long long> bombs = FirstItem();
    const long long itemId = bombs.second;
    EXPECT_EQ(bombs.first, 3);
    // Item ids run beyond 32 bits; a cut id would name no item.
    EXPECT_GT(itemId, 0xFFFFFFFFLL);
    EXPECT_EQ(Run([](auto* cb) { Y::SpendCoins(31, "refresh word", "word", cb, nullptr); }).errorCode,
              Y::ErrorNotEnoughCurrency);
    Run([](auto* cb) { Y::SpendCoins(5, "refresh word", "word", cb, nullptr); });
    EXPECT_EQ(balance, 25);
    EXPECT_EQ(Run([itemId](auto* cb) { Y::ConsumeItem(itemId, 4, cb, nullptr); }).errorCode,
              Y::ErrorInvalidParams);
    Run([itemId](auto* cb) { Y::ConsumeItem(itemId, 1, cb, nullptr); });
    EXPECT_EQ(FirstItem().first, 2);
    EXPECT_EQ(Coins(), 25);
}

}  // namespace
