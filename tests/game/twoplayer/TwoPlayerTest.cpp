#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "GameServer.h"
#include "PlayerProcess.h"
#include "TwoPlayerFixture.h"

namespace gametest {
namespace {

using TwoPlayerTest = TwoPlayerFixture;

TEST_F(TwoPlayerTest, BothPlayersSignUpOnTheirFirstRun) {
    SignUpBoth();
    EXPECT_NE(idA, idB);
    EXPECT_NE(idA, "0");
    EXPECT_NE(idB, "0");
}

TEST_F(TwoPlayerTest, EachPlayerDrawsOnceAndGuessesOnce) {
    PlayWholeGame([](Step, const std::string&) {});
    // The reference of the runs below, when none was taken yet.
    if (!HasFailure() && CleanRecords().empty()) CleanRecords() = ServerRecords();
}

TEST_F(TwoPlayerTest, TwoCleanRunsLeaveTheSameServerRecords) {
    if (CleanRecords().empty()) PlayCleanReference();
    PlayWholeGame([](Step, const std::string&) {});
    if (HasFailure()) return;
    EXPECT_EQ(ServerRecords(), CleanRecords());
}

// A's game is ended by the system in the middle of a stroke, after two whole ones. Started again, the
// game offers the drawing back when A opens the same turn: the same word, the same bytes, the same
// canvas; A draws on and sends, and B's replay shows what A saw.
TEST_F(TwoPlayerTest, AGameKilledMidDrawingOffersTheDrawingBackAfterARestart) {
    SignUpBoth();
    CreateGameAgainst(*a, "playerB");
    const std::string word = TakeFirstWord(*a);
    StartDrawing(*a, {kStrokesOfA[0], kStrokesOfA[1]});
    const std::string kept = Do(*a, "track");
    const std::string canvas = Do(*a, "canvas");
    Do(*a, "touch down 180 160");
    Do(*a, "frames 1");
    Do(*a, "touch move 220 200");
    Do(*a, "frames 5");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(a->Kill());

    a = StartPlayer("playerA", "1");
    Do(*a, "until-user " + std::to_string(kLoginFrames));
    Do(*a, "until-state 15 " + std::to_string(kStepFrames));
    PullUntilSeen(*a, "playerB");
    Do(*a, "frames 20");
    Do(*a, "tap-label playerB");
    Do(*a, "until-state 10 " + std::to_string(kStepFrames));
    TakeFirstWord(*a);
    Await(*a, "Tap to draw");
    EXPECT_EQ(Do(*a, "word"), word) << "the kept drawing brings its word";
    Do(*a, "tap-label Tap to draw");
    // The canvas draws what it is given over the next frames.
    Do(*a, "frames 90");
    EXPECT_EQ(Do(*a, "track"), kept) << "the drawing is offered back byte for byte";
    EXPECT_EQ(Do(*a, "canvas"), canvas) << "and shows as it showed before the end";

    Do(*a, "stroke " + kStrokesOfA[2]);
    Do(*a, "frames 10");
    const Drawn drawn = Send(*a);
    EXPECT_EQ(drawn.track.rfind(kept, 0), 0u) << "the sent drawing goes on from the kept one";
    OpenGame(*b, "playerA");
    ExpectReplayShowsTheDrawing(GuessTurn(*b, drawn), drawn, word);
}

// The drawer's own canvas, drawn stroke by stroke, and the guesser's replayed one, each against the
// referee's replay of the bytes the server holds on a canvas of that player's sizes: the live strokes and
// the replays are drawn by different roads, so a fault that every replay shares shows here. On this
// window the boards fit canvases of different sizes (the drawing board shows 184 of its 480 points).
TEST_F(TwoPlayerTest, TheReplayOfASentDrawingShowsWhatTheDrawerSaw) {
    SignUpBoth();
    CreateGameAgainst(*a, "playerB");
    const std::string key = GameOf(*a).first;
    const std::string gameId = key.substr(std::min(key.size(), key.find("game_") + 5));
    const std::string word = TakeFirstWord(*a);
    const Drawn drawn = DrawAndSend(*a, kStrokesOfA);
    const Drawn held{Hex(ServerData(idA + ":drawing_" + gameId)), drawn.canvas};
    EXPECT_EQ(held.track, drawn.track) << "the server holds what A recorded";
    EXPECT_EQ(drawn.canvas, Replayed(drawn.canvas, held.track)) << "the drawer's live canvas";

    OpenGame(*b, "playerA");
    ExpectReplayShowsTheDrawing(GuessTurn(*b, held), held, word);
}

// A's game is killed once it shows the drawing as sent, while the store of the game record or the
// command telling B is still out. Started again, A's game finishes what the ended run left: the server
// holds A's move once and B finds the drawing under their turn.
struct KilledSendCase {
    const char* name;
    // What meets the call until A is killed: refused each time, or held and carried out after the
    // kill, with the reply going to a process that no longer exists.
    gameserver::FaultKind kind;
    bool gameStore;
};

class KilledAfterTheSentPopup : public TwoPlayerTest, public ::testing::WithParamInterface<KilledSendCase> {
protected:
    void TearDown() override {
        *released = true;
        TwoPlayerTest::TearDown();
    }
    std::shared_ptr<std::atomic<bool>> released = std::make_shared<std::atomic<bool>>(false);
};

TEST_P(KilledAfterTheSentPopup, TheMoveReachesTheServerAndTheOpponentOnce) {
    SignUpBoth();
    CreateGameAgainst(*a, "playerB");
    Settle(*a);
    PullUntilSeen(*b, "Their Turn");
    const std::string key = GameOf(*a).first;
    const std::string word = TakeFirstWord(*a);
    StartDrawing(*a, kStrokesOfA);
    gameserver::Fault fault;
    fault.kind = GetParam().kind;
    fault.path = GetParam().gameStore ? "mobile_controller/blob/cas" : "mobile_controller/blob/append";
    fault.key = GetParam().gameStore ? key : idB + ":commandqueue";
    fault.hold = [released = released] {
        while (!*released) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    // Refusals keep coming for every retry the run makes before it is killed.
    server->GetFaults().Add(fault, fault.kind == gameserver::FaultKind::Hold ? 1 : 1000);
    Do(*a, "tap-done");
    Do(*a, "frames 20");
    Do(*a, "tap-button Send");
    Await(*a, "OK");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(a->Kill());
    server->GetFaults().Clear();
    *released = true;

    a = StartPlayer("playerA", "1");
    Do(*a, "until-user " + std::to_string(kLoginFrames));
    Do(*a, "until-state 15 " + std::to_string(kStepFrames));
    Settle(*a);
    EXPECT_EQ(FieldOf(ServerData(key), "TotalTurns"), 1) << ServerData(key);
    OpenGame(*b, "playerA");
    Do(*b, "until-state 2 " + std::to_string(kStepFrames));
    Await(*b, "Tap to guess");
    EXPECT_EQ(Do(*b, "word"), word);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KilledAfterTheSentPopup,
    ::testing::Values(KilledSendCase{"GameStoreRefused", gameserver::FaultKind::ServerError, true},
                      KilledSendCase{"GameStoreCarriedOutAfterTheKill", gameserver::FaultKind::Hold, true},
                      KilledSendCase{"CommandRefused", gameserver::FaultKind::ServerError, false}),
    [](const ::testing::TestParamInfo<KilledSendCase>& info) { return std::string(info.param.name); });

// A player whose process has ended (here one that never serves) answers each command with a failure, so
// that the test reports it and goes on to stop its server, rather than the whole program ending on the
// write to it.
TEST(PlayerProcessTest, APlayerThatHasEndedAnswersWithAFailureAndIsReaped) {
    if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
    PlayerProcess gone(ThisProgram(), {});
    ASSERT_TRUE(gone.Running());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gone.Call("status"), "fail no answer");
    EXPECT_EQ(gone.Quit(), 0);
    EXPECT_FALSE(gone.Running());
}

// One fault on each step's store: the drawings, the guess tracks and the game record after each move.
// The kinds rotate over the stores from run to run, so that each store meets each kind. (A coin reward
// answered with an error is not granted, by design; it is no store and is left out.)
struct FaultRun {
    const char* name;
    int rotation;
};

class TwoPlayerFaultTest : public TwoPlayerTest, public ::testing::WithParamInterface<FaultRun> {};

TEST_P(TwoPlayerFaultTest, EveryTurnEndsAsInACleanRun) {
    using gameserver::FaultKind;
    // Faults before the call is carried out, and after it (a store the server applied whose reply is
    // lost or replaced), so that a store applied twice or given up on shows in the records.
    static const FaultKind kinds[] = {FaultKind::DropReply, FaultKind::ServerError, FaultKind::TruncateBody,
                                      FaultKind::CarryOutThenDropReply, FaultKind::CarryOutThenServerError};
    constexpr int kKinds = static_cast<int>(std::size(kinds));
    constexpr char kCas[] = "mobile_controller/blob/cas";
    int next = GetParam().rotation;
    std::vector<std::pair<std::string, std::string>> armed;
    // Each fault armed for a step was taken by that step.
    auto expectTaken = [this, &armed] {
        for (const auto& [path, key] : armed)
            EXPECT_FALSE(server->GetFaults().Next(path, key)) << key << " met no fault";
        armed.clear();
    };
    auto arm = [this, &next, &armed](const std::string& path, const std::string& key) {
        armed.emplace_back(path, key);
        gameserver::Fault fault;
        fault.kind = kinds[next++ % kKinds];
        fault.path = path;
        fault.key = key;
        server->GetFaults().Add(fault);
    };
    PlayWholeGame([&](Step step, const std::string& gameId) {
        expectTaken();
        const std::string game = idA + ":game_" + gameId;
        switch (step) {
            case Step::ADraws:
                arm(kCas, idA + ":drawing_" + gameId);
                arm(kCas, game);
                break;
            case Step::BGuesses:
                arm(kCas, idB + ":guess_" + gameId);
                arm(kCas, game);
                break;
            case Step::BDraws:
                arm(kCas, idB + ":drawing_" + gameId);
                arm(kCas, game);
                break;
            case Step::AGuesses:
                arm(kCas, idA + ":guess_" + gameId);
                arm(kCas, game);
                break;
        }
    });
    expectTaken();
    if (HasFailure()) return;
    if (CleanRecords().empty()) PlayCleanReference();
    EXPECT_EQ(ServerRecords(), CleanRecords()) << "nothing lost or applied twice";
}

INSTANTIATE_TEST_SUITE_P(Rotations, TwoPlayerFaultTest,
                         ::testing::Values(FaultRun{"DropFirst", 0}, FaultRun{"ServerErrorFirst", 1},
                                           FaultRun{"TruncateFirst", 2}, FaultRun{"CarryOutThenDropFirst", 3},
                                           FaultRun{"CarryOutThenServerErrorFirst", 4}),
                         [](const ::testing::TestParamInfo<FaultRun>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gametest
