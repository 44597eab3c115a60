// The guessing turn's clock: replay speed, the confirmation of a right guess, the results after a
// give-up and the trip to the bomb shop, in scripted frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GuessTurnFixture.h"
#include "base/NotificationCenter.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/model/gameboard/processing/HostileTracks.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"
#include "support/PeakHeap.h"

namespace {

// Notes which results the controller asked the board for.
class ResultsBoard : public AbstractGameboardScreen {
public:
    void showSuccess() override { results.push_back("success"); }
    void showFail() override { results.push_back("fail"); }
    void backButtonHandler(cocos2d::Ref*) override {}
    std::vector<std::string> results;
};

// Runs a guessing turn with a recording board as its screen, so a test can check which results
// were asked for and when.
class GuessTurnTimingTest : public gametest::GuessTurnTest {
protected:
    void SetUp() override {
        GuessTurnTest::SetUp();
        // The fixture keeps the reference that new gives and drops it in TearDown.
        results = new ResultsBoard();
    }
    void TearDown() override {
        // The base class takes the turn apart first, while the board handed to the controller is
        // still held here; the board is released only afterwards.
        GuessTurnTest::TearDown();
        results->release();
    }
    // Starts a turn on a drawing of the word CAT lasting the given seconds. The board goes in
    // after StartTurn, so its list holds only what is asked for from then on.
    void StartWithBoard(float drawingSeconds) {
        StartTurn(gametest::MakeDrawingTrack("CAT", 1, 2, drawingSeconds));
        controller->setScreen(results);
    }
    bool replaying() const { return controller->getDrawingParser()->getIsPlaying(); }

    ResultsBoard* results = nullptr;
};

// A recorded drawing length and the speed-up expected for it. Length divided by speed is the
// replay time: 8 / 2 = 4 seconds, 40 / 5 = 8 and 120 / 6 = 20.
struct SpeedCase {
    const char* name;
    float drawingSeconds;
    float speed;
};

class ReplaySpeed : public GuessTurnTimingTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(ReplaySpeed, TheDrawingReplaysAtItsSpeedAndEndsInTime) {
    StartWithBoard(GetParam().drawingSeconds);
    EXPECT_NEAR(controller->getReplaySpeed(), GetParam().speed, 0.02f);
    const float replaySeconds = GetParam().drawingSeconds / GetParam().speed;
    Frames(1.0f);
    // The parser already counts as playing before the tap. If this idle second used up replay
    // time, the check just before the expected end would fail, since the replay would finish a
    // second early.
    EXPECT_TRUE(replaying()) << "nothing moves before the tap";
    Tap();
    // The end is bracketed by a tenth of a second on both sides: the eight-second drawing must
    // still play at 3.9 seconds after the tap and be over at 4.1.
    Frames(replaySeconds - 0.1f);
    EXPECT_TRUE(replaying());
    Frames(0.2f);
    EXPECT_FALSE(replaying());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReplaySpeed,
                         ::testing::Values(SpeedCase{"EightSecondsAtTwo", 8, 2},
                                           SpeedCase{"FortySecondsAtFive", 40, 5},
                                           SpeedCase{"TwoMinutesAtSix", 120, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// An opponent's drawing of 150,000 strokes all due in its first tick: each frame of the guess replays at
// most a frame's work of it, at the replay's own pace and once hurried by a right guess alike, and the
// heap rises by 64 MB at most.
TEST_F(GuessTurnTimingTest, ADrawingDueAllAtOnceReplaysAFramesWorkAFrame) {
    // Created before the turn starts, so loading the 150,000 strokes falls inside the measured
    // span as well as replaying them.
    cctest::PeakHeap peak;
    StartTurn(hostile::instantStrokes(150000));
    controller->setScreen(results);
    ASSERT_TRUE(replaying());
    Tap();
    int frameCount = 0;
    uint32_t worstWork = 0;
    // The cap of 2000 frames turns a replay that never ends into a failed check below instead of a
    // hanging test.
    for (; replaying() && frameCount < 2000; ++frameCount) {
        // Frames 0 to 99 run at the replay's own pace; the right guess then hurries the frames
        // that follow.
        if (frameCount == 100) Guess("CAT");
        Frames(kFrame);
        worstWork = std::max(worstWork, controller->getDrawingParser()->getStepWork());
    }
    EXPECT_FALSE(replaying());
    // More than 100 frames also proves that the guess was made, so the worst work covers both
    // paces.
    EXPECT_GT(frameCount, 100) << "spread over frames";
    // The budget may be overrun by up to 64 units of work in a frame, but not by more.
    EXPECT_LE(worstWork, DrawingParser::kFrameWork + 64);
    if (cctest::PeakHeap::Available()) {
        EXPECT_LE(peak.Rise(), 64u << 20);
    }
}

TEST_F(GuessTurnTimingTest, ARightGuessOnAnIdleSurfaceIsConfirmedOneSecondLater) {
    StartWithBoard(20);
    Tap();
    Frames(0.5f);
    // The surface goes idle before the guess, so the one-second wait counts from the guess itself:
    // not ended at 0.95 seconds, ended at 1.05.
    SurfaceIdle();
    Guess("CAT");
    Frames(0.95f);
    EXPECT_FALSE(controller->isTurnEnded());
    Frames(0.1f);
    EXPECT_TRUE(controller->isTurnEnded());
}

TEST_F(GuessTurnTimingTest, ARightGuessOnABusySurfaceIsConfirmedTwoSecondsAfterItIdles) {
    StartWithBoard(20);
    Tap();
    Guess("CAT");
    // Three seconds is longer than either confirmation delay, which shows that a busy surface
    // holds the confirmation back however long ago the guess was made.
    Frames(3.0f);
    EXPECT_FALSE(controller->isTurnEnded());
    SurfaceIdle();
    // The two seconds start at the idle call, not at the guess: still open at 1.95, ended at 2.05.
    Frames(1.95f);
    EXPECT_FALSE(controller->isTurnEnded());
    Frames(0.1f);
    EXPECT_TRUE(controller->isTurnEnded());
    // Comparing the whole list also rules out a second success or a stray failure.
    EXPECT_EQ(results->results, std::vector<std::string>{"success"}) << "the rest was fast played";
}

// Whether the replay is over when the player gives up, and the seconds until the failure shows: 3
// during the replay, 1 after it.
struct GiveUpCase {
    const char* name;
    bool replayEnded;
    float resultsAfter;
};

class GiveUpResults : public GuessTurnTimingTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpResults, TheFailureShowsAfterTheResultsDelay) {
    StartWithBoard(20);
    Tap();
    Frames(0.5f);
    // The posted notification stands in for a replay that ran to its end, so the test need not
    // play the whole drawing.
    if (GetParam().replayEnded)
        cocos2d::__NotificationCenter::getInstance()->postNotification(
            GameboardNotificationNames::DrawingPlaybackDone);
    Pass();
    // Checks 0.05 seconds before and after the delay: for a 3 second delay, nothing at 2.95 and
    // exactly one failure at 3.05.
    Frames(GetParam().resultsAfter - 0.05f);
    EXPECT_TRUE(results->results.empty());
    Frames(0.1f);
    EXPECT_EQ(results->results, std::vector<std::string>{"fail"});
}

INSTANTIATE_TEST_SUITE_P(Delays, GiveUpResults,
                         ::testing::Values(GiveUpCase{"DuringTheReplay", false, 3.0f},
                                           GiveUpCase{"AfterTheReplay", true, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GuessTurnTimingTest, BackFromTheBombShopTheReplayAndTheTrackGoOnWhereTheyWere) {
    std::vector<std::string> trace;
    auto* shop = new gameboard_test::FakeGameboardController(GameboardModel::STATE_BOMB_SHOP, &trace);
    board->setController(GameboardModel::STATE_BOMB_SHOP, shop);
    StartWithBoard(20);
    Tap();
    Frames(1.0f);
    // A wrong guess keeps the turn open and gives the recorder some input before the trip.
    Guess("DOG");
    const uint32_t replayPoint = controller->getDrawingParser()->getTrackTime();
    // Held as a copy, so recording done later cannot change what the comparison uses.
    const std::vector<char> track = board->getGuessingRecorder()->getGuessForSubmit();
    // Raised before the board leaves the guessing state and lowered only after it has come back,
    // so both state changes happen with the flag set.
    board->setReturningFromShop(true);
    board->setState(GameboardModel::STATE_BOMB_SHOP, true, true);
    // Two seconds in the shop would move the track time if the paused replay were still being
    // stepped.
    Frames(2.0f);
    board->setState(GameboardModel::STATE_GUESSING, true, true);
    // The board's appearance clears the flag.
    board->setReturningFromShop(false);
    // Compared before another frame runs, so the replay point must match exactly, with no
    // tolerance.
    EXPECT_EQ(controller->getDrawingParser()->getTrackTime(), replayPoint);
    EXPECT_EQ(board->getGuessingRecorder()->getGuessForSubmit(), track);
    EXPECT_TRUE(board->getGuessingRecorder()->isRecording());
    EXPECT_FALSE(controller->isPaused());
    Frames(0.5f);
    EXPECT_GT(controller->getDrawingParser()->getTrackTime(), replayPoint) << "the replay goes on";
}

}  // namespace
