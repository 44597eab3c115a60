// Random matchmaking and the random-game pool against the loopback server.
#include <gtest/gtest.h>

#include <string>

#include "GameSettings.h"
#include "MatchmakingOps.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"

namespace {

using gametest::RequestRecorder;
using Y = YondelServer;
using ServerOpsMatchmakingTest = gametest::ServerOpsTest;

TEST_F(ServerOpsMatchmakingTest, TwoPlayersMeetInTheQueueUnlessExcluded) {
    const std::string first = GameSettings::GetSessionID();
    Y::GetLinks().localOpponents = nullptr;
    long long opponent = -1;
    RequestRecorder enter;
    enter.onCallback = [&opponent](YondelServerOp* op) {
        if (op->result == 1) opponent = op->reply["user_id"].GetInt64();
    };
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter));
    EXPECT_EQ(opponent, 0);
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter, 2));
    EXPECT_EQ(enter.seen.errorCode, Y::ErrorAlreadyInPool);

    LogIn("second@example.test");
    // A player who already plays the waiting one is not matched with him.
    const unsigned long long waiting = userId;
    Y::GetLinks().localOpponents = [waiting] { return std::vector<uint64_t>{waiting}; };
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter, 3));
    EXPECT_EQ(opponent, 0);

    LogIn("third@example.test");
    Y::GetLinks().localOpponents = nullptr;
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter, 4));
    EXPECT_EQ(opponent, static_cast<long long>(waiting));
    GameSettings::SetSessionID(first);
}

TEST_F(ServerOpsMatchmakingTest, AnInstantSearchFindsAnotherPlayersOpenGame) {
    RequestRecorder search;
    std::string gameId;
    std::string origin;
    uint64_t opponent = 1;
    search.onCallback = [&](YondelServerOp* op) {
        auto* found = static_cast<SearchNoWaitRandomQueueOp*>(op);
        gameId = found->GetGameId();
        origin = found->GetOriginGameId();
        opponent = found->GetOpponentId();
    };
    Y::SearchNoWaitRandomQueue("game-a", &search, nullptr);
    ASSERT_TRUE(Await(search));
    EXPECT_EQ(opponent, 0u);
    EXPECT_EQ(gameId, "game-a");

    LogIn("second@example.test");
    Y::SearchNoWaitRandomQueue("game-b", &search, nullptr);
    ASSERT_TRUE(Await(search, 2));
    EXPECT_EQ(opponent, userId);
    EXPECT_EQ(gameId, "game-b");
    EXPECT_EQ(origin, "game-a");
}

TEST_F(ServerOpsMatchmakingTest, ThePoolTakesAPlayerOnceUntilHeLeaves) {
    RequestRecorder pool;
    Y::InitViralGame("g-1", 2, "Play", &pool, nullptr);
    Y::InitViralGame("g-2", 2, "Play", &pool, nullptr);
    ASSERT_TRUE(Await(pool, 2));
    EXPECT_EQ(pool.seen.errorCode, Y::ErrorAlreadyInPool);
    Y::LeaveFromViralPool(&pool, nullptr);
    Y::InitViralGame("g-3", 2, "Play", &pool, nullptr);
    ASSERT_TRUE(Await(pool, 4));
    EXPECT_EQ(pool.seen.result, 1);
}

}  // namespace
