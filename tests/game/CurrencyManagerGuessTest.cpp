// The guess reward and the bomb use against the loopback game server: what the server holds, what the
// manager shows, and that a call whose reply was lost is applied once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CurrencyManager.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "RequestRecorder.h"
#include "ServerOpsFixture.h"
#include "SoundManager.h"
#include "TitleBarBombRefreshEvent.h"
#include "YondelServer.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using gameserver::FaultKind;
using Y = YondelServer;

class CurrencyManagerGuessTest : public gametest::ServerOpsTest {
protected:
    void SetUp() override {
        ServerOpsTest::SetUp();
        manager()->setCoinCount(0);
        manager()->Reset();
        SoundManager::SetPlayHook([](SoundTrack) {});
        // Opponent 77's drawing of a 4-coin word in a game whose guess the player stored: the server pays
        // a guess of it.
        PutGuessedGame(77, "g77", 4);
    }
    void TearDown() override {
        SoundManager::SetPlayHook(nullptr);
        manager()->setCoinCount(0);
        manager()->Reset();
        ServerOpsTest::TearDown();
    }
    static CurrencyManager* manager() { return CurrencyManager::GetInstance(); }

    long long CoinsOnServer() {
        long long coins = -1;
        gametest::RequestRecorder balance;
        balance.onCallback = [&coins](YondelServerOp* op) {
            if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                coins = op->reply["gc_mqhr_hard"].GetInt64();
        };
        Y::GetCurrencyBalance(&balance, nullptr);
        EXPECT_TRUE(Await(balance));
        return coins;
    }

    // Bombs of the server's inventory; the manager learns the count and the item id from it.
    // The bombs are what earlier purchases left.
    void GrantBombs(int count) {
        if (count > 0) server->AddBombs(static_cast<long long>(userId), count);
        manager()->RefreshInventory();
        ASSERT_TRUE(AwaitIdle());
    }

    int BombsOnServer() {
        int bombs = 0;
        gametest::RequestRecorder inventory;
        inventory.onCallback = [&bombs](YondelServerOp* op) {
            if (op->result != 1 || !op->reply.HasMember("inventory_items")) return;
            for (const auto& item : op->reply["inventory_items"].GetArray())
                if (item.HasMember("quantity")) bombs += item["quantity"].GetInt();
        };
        Y::LoadInventory(&inventory, nullptr);
        EXPECT_TRUE(Await(inventory));
        return bombs;
    }
};

struct RewardCase {
    const char* name;
    int coins;
    // What the player holds afterwards.
    long long granted;
};

class CorrectGuessRewardTest : public CurrencyManagerGuessTest,
                               public ::testing::WithParamInterface<RewardCase> {};

TEST_P(CorrectGuessRewardTest, TheServerGrantsTheRewardOfTheAmountAndTheBalanceFollowsIt) {
    // The drawing's word is worth what the player is granted.
    PutGuessedGame(77, "g77", static_cast<int>(GetParam().granted));
    manager()->OnCorrectGuess(GetParam().coins, 77);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CoinsOnServer(), GetParam().granted);
    EXPECT_EQ(manager()->getCoinCount(), GetParam().granted);
}

INSTANTIATE_TEST_SUITE_P(Amounts, CorrectGuessRewardTest,
                         ::testing::Values(RewardCase{"One", 1, 1}, RewardCase{"Five", 5, 5},
                                           RewardCase{"Nine", 9, 9}, RewardCase{"TwelveCountsAsOne", 12, 1},
                                           RewardCase{"NoneCountsAsOne", 0, 1}),
                         [](const ::testing::TestParamInfo<RewardCase>& info) { return info.param.name; });

TEST_F(CurrencyManagerGuessTest, ARewardWhoseReplyWasLostIsGrantedOnce) {
    server->GetFaults().Add({FaultKind::CarryOutThenDropReply});
    manager()->OnCorrectGuess(4, 77);
    ASSERT_TRUE(AwaitIdle());
    cctest::pumpFrames(10);
    EXPECT_EQ(CoinsOnServer(), 4);
    EXPECT_EQ(manager()->getCoinCount(), 4);
}

// The server answered that it did nothing (an error reply of its own): the balance shown is read back
// from it.
TEST_F(CurrencyManagerGuessTest, AFailedRewardReadsTheServersBalanceBack) {
    manager()->setCoinCount(3);
    server->GetFaults().Add({FaultKind::RevisionMismatch});
    manager()->OnCorrectGuess(4, 77);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CoinsOnServer(), 0);
    EXPECT_EQ(manager()->getCoinCount(), 0);
}

struct UnknownRewardCase {
    const char* name;
    FaultKind fault;
    int calls;
};

class UnknownRewardTest : public CurrencyManagerGuessTest,
                          public ::testing::WithParamInterface<UnknownRewardCase> {};

// No reply the client can read, or an error status: the server may have granted the reward. It goes
// again under its request id and is granted once, whichever it was. Before, a reward carried out and
// answered with status 500 left the coins shown behind the server's.
TEST_P(UnknownRewardTest, TheRewardIsGrantedOnce) {
    server->GetFaults().Add({GetParam().fault}, GetParam().calls);
    manager()->OnCorrectGuess(4, 77);
    ASSERT_TRUE(cctest::pumpUntil([] { return manager()->getCoinCount() == 4; }, 60 * 60));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CoinsOnServer(), 4);
    EXPECT_EQ(manager()->getCoinCount(), 4);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnknownRewardTest,
    ::testing::Values(UnknownRewardCase{"CarriedOutThen500", FaultKind::CarryOutThenServerError, 1},
                      UnknownRewardCase{"Status500", FaultKind::ServerError, 1},
                      UnknownRewardCase{"EveryAttemptDropped", FaultKind::DropReply, 6},
                      UnknownRewardCase{"CarriedOutEveryReplyDropped", FaultKind::CarryOutThenDropReply, 6}),
    [](const ::testing::TestParamInfo<UnknownRewardCase>& info) { return info.param.name; });

TEST_F(CurrencyManagerGuessTest, ABombUseTakesOneBombOnTheServerAndHere) {
    GrantBombs(3);
    ASSERT_EQ(manager()->getBombCount(), 3);
    manager()->ConsumeBomb(1);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(BombsOnServer(), 2);
    EXPECT_EQ(manager()->getBombCount(), 2);
}

TEST_F(CurrencyManagerGuessTest, ABombUseWhoseReplyWasLostIsAppliedOnce) {
    GrantBombs(3);
    server->GetFaults().Add({FaultKind::CarryOutThenDropReply});
    manager()->ConsumeBomb(1);
    ASSERT_TRUE(AwaitIdle());
    cctest::pumpFrames(10);
    EXPECT_EQ(BombsOnServer(), 2);
    EXPECT_EQ(manager()->getBombCount(), 2);
}

TEST_F(CurrencyManagerGuessTest, WithoutBombsNothingIsAskedOfTheServer) {
    GrantBombs(0);
    ASSERT_EQ(manager()->getBombCount(), 0);
    server->ClearReceived();
    manager()->ConsumeBomb(1);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(manager()->getBombCount(), 0);
}

struct ConsumeCase {
    const char* name;
    int held;
    int used;
    // The counts the title bar is told after the use, in order.
    std::vector<int> shown;
};

// Writes each set bomb count the title bar hears.
class BombCounts {
public:
    BombCounts() { EventManager::GetInstance()->RegisterForEvent(this, &BombCounts::onBombs); }
    ~BombCounts() { EventManager::GetInstance()->UnRegisterForEvent(this, &BombCounts::onBombs); }
    void onBombs(TitleBarBombRefreshEvent* event) {
        if (event->isSet) counts.push_back(event->bombCount);
    }
    std::vector<int> counts;
};

class ConsumeCountTest : public CurrencyManagerGuessTest,
                         public ::testing::WithParamInterface<ConsumeCase> {};

// The count drops at the reply and never below zero; a use the server refuses (more than it holds)
// ends on the count read back from it. The bomb item's id lies beyond 32 bits and is spent whole.
TEST_P(ConsumeCountTest, TheCountNeverGoesBelowZeroAndEndsOnTheServers) {
    GrantBombs(GetParam().held);
    ASSERT_GT(manager()->getBombInstanceId(), 0xFFFFFFFFLL);
    BombCounts shown;
    manager()->ConsumeBomb(GetParam().used);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(shown.counts, GetParam().shown);
    EXPECT_EQ(manager()->getBombCount(), GetParam().shown.back());
    EXPECT_EQ(BombsOnServer(), GetParam().shown.back());
}

INSTANTIATE_TEST_SUITE_P(Counts, ConsumeCountTest,
                         ::testing::Values(ConsumeCase{"ThreeOfThree", 3, 3, {0, 0}},
                                           ConsumeCase{"ThreeOfTwo", 2, 3, {0, 2}},
                                           ConsumeCase{"ThreeOfFive", 5, 3, {2, 2}}),
                         [](const ::testing::TestParamInfo<ConsumeCase>& info) { return info.param.name; });

}  // namespace
