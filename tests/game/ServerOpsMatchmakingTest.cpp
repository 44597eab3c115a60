// Random matchmaking and the random-game pool against the loopback server.
#include <gtest/gtest.h>

#include <string>

#include "GameSettings.h"
#include "MatchmakingOps.h"
#include "ServerBlob.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"

namespace {

using gametest::RequestRecorder;
using Y = YondelServer;
using ServerOpsMatchmakingTest = gametest::ServerOpsTest;

// One recorder serves all four entries, so the waits count up from 1 to 4.
TEST_F(ServerOpsMatchmakingTest, TwoPlayersMeetInTheQueueUnlessExcluded) {
    const std::string first = GameSettings::GetSessionID();
    // Removes the fixture's fixed opponents, so that nobody is excluded at first.
    Y::GetLinks().localOpponents = nullptr;
    long long opponent = -1;
    RequestRecorder enter;
    enter.onCallback = [&opponent](YondelServerOp* op) {
        // Set only on success, so the refused second entry leaves the earlier value standing.
        if (op->result == 1) opponent = op->reply["user_id"].GetInt64();
    };
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter));
    // Zero means that no opponent was found and the player now waits.
    EXPECT_EQ(opponent, 0);
    Y::EnterRandomMatchQueue(&enter, nullptr);
    ASSERT_TRUE(Await(enter, 2));
    EXPECT_EQ(enter.seen.errorCode, Y::ErrorAlreadyInPool);

    // The session is now the second player's while userId is still the first one's, which is why
    // it can name the waiting player below.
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
    // With no exclusions the third player meets the first, who entered the queue before the
    // second.
    EXPECT_EQ(opponent, static_cast<long long>(waiting));
    GameSettings::SetSessionID(first);
}

TEST_F(ServerOpsMatchmakingTest, AnInstantSearchFindsAnotherPlayersOpenGame) {
    RequestRecorder search;
    std::string gameId;
    std::string origin;
    // Starts at 1, so the 0 expected from the first search has to come from the reply.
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
    // The searcher keeps his own game id, and the origin id names the game he was matched with.
    EXPECT_EQ(gameId, "game-b");
    EXPECT_EQ(origin, "game-a");
}

// A spread names a game of the spreader's with his stored drawing, and comes at most once a minute.
TEST_F(ServerOpsMatchmakingTest, ASpreadNeedsTheSpreadersStoredDrawingAndWaitsAMinute) {
    RequestRecorder pool;
    const std::string me = std::to_string(userId);
    Y::InitViralGame((me + ":game_g1").c_str(), 2, "Play", &pool, nullptr);
    ASSERT_TRUE(Await(pool));
    // Neither the game nor its drawing is stored yet, so the spread is refused.
    EXPECT_EQ(pool.seen.result, 3);

    auto* game = new ServerBlob(userId, "%s", "game_g1");
    // The DrawingKey must name the very blob created next, "<player>:drawing_g1".
    game->SetData("{\"Players\":[{\"UserID\":" + me + ",\"DrawingKey\":\"" + me + ":drawing_g1\"}]}");
    auto* drawing = new ServerBlob(userId, "%s", "drawing_g1");
    drawing->SetData("track");
    Y::CreateBlob(game, &pool, nullptr);
    Y::CreateBlob(drawing, &pool, nullptr);
    // Three calls so far: the refused spread and both creations, which must be stored before the
    // next try.
    ASSERT_TRUE(Await(pool, 3));
    Y::InitViralGame((me + ":game_g1").c_str(), 2, "Play", &pool, nullptr);
    ASSERT_TRUE(Await(pool, 4));
    EXPECT_EQ(pool.seen.result, 1);
    // The server's clock is fixed by the fixture, so the minute cannot run out however slowly the
    // test runs.
    Y::InitViralGame((me + ":game_g1").c_str(), 2, "Play", &pool, nullptr);
    ASSERT_TRUE(Await(pool, 5));
    EXPECT_EQ(pool.seen.result, 3);
    Y::LeaveFromViralPool(&pool, nullptr);
    ASSERT_TRUE(Await(pool, 6));
    EXPECT_EQ(pool.seen.result, 1);
}

}  // namespace
