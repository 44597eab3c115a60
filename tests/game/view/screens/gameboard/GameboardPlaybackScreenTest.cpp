// The replay of state 3 as the drawer watches it on the real screen stack: what the canvas ends on,
// how fast it moves, how the replayed guess ends, and the board's tear and skip button.
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingGuessResultScene.h"
#include "ExperimentManager.h"
#include "PlaybackBoardFixture.h"
#include "StartNextTurnScene.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/processing/HostileTracks.h"
#include "game/ui/Tooltip.h"
#include "game/view/screens/gameboard/GameboardPlaybackInfoView.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameresults/GameResultsLossLayer.h"
#include "game/view/screens/gameresults/GameResultsWinLayer.h"
#include "support/PeakHeap.h"

using boardtest::PlaybackBoardFixture;
using cocos2d::Vec2;
using Step = PlaybackBoardFixture::GuessStep;

namespace {

class PlaybackScreenTest : public PlaybackBoardFixture {
protected:
    // The drawer's turn: three strokes on the drawing board; the canvas as the drawer left it.
    std::vector<char> drawerTurn(cctest::RgbaImage& drawn) {
        chooseWord("CAT");
        tapToStart();
        drawOnCanvas(share(0.09f, 0.12f), share(0.89f, 0.17f));
        drawOnCanvas(share(0.09f, 0.36f), share(0.84f, 0.31f));
        drawOnCanvas(share(0.13f, 0.9f), share(0.88f, 0.56f));
        frames(4);
        drawn = canvasPicture();
        return recorder()->getDrawingForSubmit();
    }

    // The drawer's one stroke along the middle row of his canvas from a twentieth of its width to
    // nineteen, a move a frame for 1.0 s.
    std::vector<char> drawnStroke(const std::string& word = "CAT") {
        chooseWord(word);
        tapToStart();
        std::vector<Vec2> window;
        for (const Vec2& p : line(share(0.05f, 0.5f), share(0.95f, 0.5f), 60))
            window.push_back(canvasToWindow(p));
        stroke(window);
        return recorder()->getDrawingForSubmit();
    }
    // The points a second of that stroke covers on the replay's canvas, which shows the drawer's
    // canvas whole across its own width.
    float replayedPerSecond() const { return 0.9f * canvas()->getSurfaceNode()->getContentSize().width; }

    // The ink the player sees along the canvas's middle row, stroke in progress included: the largest
    // canvas x that is not white, or -1.
    int inkedOnScreen() {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const cocos2d::Size shown = canvas()->getSurfaceNode()->getContentSize();
        for (int x = static_cast<int>(shown.width) - 1; x >= 0; --x) {
            const Vec2 p = canvasToWindow(Vec2(static_cast<float>(x), shown.height / 2));
            if (pixelOf(frame, p) != cocos2d::Color3B(255, 255, 255)) return x;
        }
        return -1;
    }

    int inkedPaused() {
        playback->setPause(true);
        const int ink = inkedOnScreen();
        playback->setPause(false);
        return ink;
    }

    // The result sequence's last scene, once it runs: the player taps its GO.
    void tapGo() {
        const auto nextTurn = [this] {
            return dynamic_cast<StartNextTurnScene*>(director()->getRunningScene());
        };
        ASSERT_LT(framesUntil([&] { return nextTurn() != nullptr; }, 60 * 20), 60 * 20);
        cocos2d::Node* go = nextTurn()->getChildByName("go");
        ASSERT_NE(go, nullptr);
        tapAt(centre(go));
    }

    std::vector<std::string> trace;
    cocos2d::Node* skipButton() const { return replayBoard()->getPlaybackControls()->getSkipButton(); }
    void tapSkip() { tapAt(centre(skipButton())); }
};

// --- The canvas the replay ends on ---

enum class Finish { Speed4, FastFinish, Skip };

struct FinishCase {
    const char* name;
    Finish finish;
};

class PlaybackEndsOnTheDrawing : public PlaybackScreenTest,
                                 public ::testing::WithParamInterface<FinishCase> {};

// The track replayed frame by frame into a fresh canvas of the replay board, byte for byte, and the
// drawer's own canvas at its proportions: the replay's canvas is smaller than the drawer's and shows
// it whole. The strokes' touches reach the canvas with float noise, which the drawn stroke must not
// keep.
TEST_P(PlaybackEndsOnTheDrawing, TheCanvasEndsOnTheDrawing) {
    cctest::RgbaImage drawn;
    const std::vector<char> track = drawerTurn(drawn);
    ASSERT_GT(inkedPixels(drawn), 500);
    // A guess that ends at once counts as correct and hurries the drawing; a long one leaves it alone.
    enterReplay(track, GetParam().finish == Finish::FastFinish ? guessTrack({}) : slowGuess());
    ASSERT_NE(replayBoard(), nullptr);
    replay(replayBoard(), track);
    const cctest::RgbaImage reference = canvasPicture();
    canvas()->reset();
    frames(2);
    ASSERT_EQ(inkedPixels(canvasPicture()), 0);

    tapToWatch();
    tick();
    if (GetParam().finish == Finish::Skip) {
        tapSkip();
        EXPECT_FALSE(skipButton()->isVisible());
    }
    framesUntilDrawn();
    frames(4);
    // A skip delivers the rest of the guess at once, and its end counts as correct.
    EXPECT_EQ(playback->isFastFinish(), GetParam().finish != Finish::Speed4);
    const cctest::RgbaImage replayed = canvasPicture();
    EXPECT_EQ(differingPixels(replayed, reference), 0);
    EXPECT_EQ(cellsApart(drawn, replayed), 0);
}

INSTANTIATE_TEST_SUITE_P(Finishes, PlaybackEndsOnTheDrawing,
                         ::testing::Values(FinishCase{"Speed4", Finish::Speed4},
                                           FinishCase{"FastFinish", Finish::FastFinish},
                                           FinishCase{"Skip", Finish::Skip}),
                         [](const auto& info) { return std::string(info.param.name); });

// The skip leaves the shared canvas in its fast mode; the next board sizes the canvas anew, which ends
// that mode, so the next replay at four times speed ends on the drawing too.
TEST_F(PlaybackScreenTest, AReplayAfterASkippedOneEndsOnTheDrawing) {
    cctest::RgbaImage drawn;
    const std::vector<char> track = drawerTurn(drawn);
    enterReplay(track, slowGuess());
    tapToWatch();
    tick();
    tapSkip();
    framesUntilDrawn();
    frames(4);
    enterReplay(track, slowGuess());
    tapToWatch();
    framesUntilDrawn();
    frames(4);
    EXPECT_FALSE(playback->isFastFinish());
    EXPECT_EQ(cellsApart(drawn, canvasPicture()), 0);
}

// --- Drawings from a hostile peer, on the real canvas ---

struct HostileDrawingCase {
    const char* name;
    std::vector<char> (*make)();
    int frameLimit;
};

class PlaybackHostileDrawing : public PlaybackScreenTest,
                               public ::testing::WithParamInterface<HostileDrawingCase> {};

// Skipped on the real board, a drawing whose pen runs out to 2^31 or whose records are random ends
// within its frames, and the heap rises by 64 MB at most while it plays.
TEST_P(PlaybackHostileDrawing, ASkipEndsWithinItsFramesOnTheCanvas) {
    const std::vector<char> track = GetParam().make();
    cctest::PeakHeap peak;
    enterReplay(track, slowGuess());
    tapToWatch();
    tick();
    tapSkip();
    const int frameCount = framesUntilDrawn();
    EXPECT_FALSE(playback->getDrawingParser().getIsPlaying());
    EXPECT_LE(frameCount, GetParam().frameLimit);
    if (cctest::PeakHeap::Available()) {
        EXPECT_LE(peak.Rise(), 64u << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tracks, PlaybackHostileDrawing,
    ::testing::Values(
        HostileDrawingCase{"MovesOutTo2To31", [] { return hostile::farMoves(350 * 1024); }, 200},
        // The whole 96 KB of random records replays against the controller alone; a quarter of it here.
        HostileDrawingCase{"RandomRecords", [] { return hostile::randomRecords(24 * 1024, 11); }, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Timing ---

struct FrameCase {
    const char* name;
    float dt;
    // The seconds of the recorded stroke the frame plays.
    float played;
};

class PlaybackFrameTime : public PlaybackScreenTest, public ::testing::WithParamInterface<FrameCase> {};

// A stall counts as one 60 Hz frame; a shorter frame plays four times its time.
TEST_P(PlaybackFrameTime, NothingMovesBeforeTheTapThenAFramePlaysFourTimesItsTime) {
    drawFramesSeen();
    enterReplay(drawnStroke(), slowGuess());
    frames(20, 0.5f);
    EXPECT_EQ(inkedPixels(canvasPicture()), 0);
    EXPECT_FALSE(replayBoard()->getPlaybackControls()->isVisible());
    tapToWatch();
    EXPECT_TRUE(replayBoard()->getPlaybackControls()->isVisible());
    frames(4);
    const int before = inkedPaused();
    ASSERT_GT(before, 0);
    tick(GetParam().dt);
    const float growth = static_cast<float>(inkedPaused() - before);
    const float expected = GetParam().played * replayedPerSecond();
    EXPECT_NEAR(growth, expected, std::max(6.0f, 0.07f * expected));
}

INSTANTIATE_TEST_SUITE_P(Frames, PlaybackFrameTime,
                         ::testing::Values(FrameCase{"Stall", 0.5f, 4.0f / 60},  // 1/60 s x 4
                                           FrameCase{"Short", 0.2f, 0.8f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlaybackScreenTest, AWrongWordShowsOnTheRackAndTheDrawingGoesOnAtFourTimesSpeed) {
    drawFramesSeen();
    std::vector<Step> steps = {{0.05f, GuessingCommand::MOVE, 10, 0},
                               {0.05f, GuessingCommand::MOVE, 9, 1},
                               {0.05f, GuessingCommand::MOVE, 8, 2},
                               {60.0f, GuessingCommand::RECALL}};
    enterReplay(drawnStroke(), guessTrack(steps));
    tapToWatch();
    TileRackV2* rack = replayBoard()->getTileRack();
    const int shown = framesUntil([&] { return rack->getRedBar()->isVisible(); }, 12);
    ASSERT_LT(shown, 12);
    const int before = inkedPaused();
    frames(3);  // 3 x 4/60 s of the drawing
    const float growth = static_cast<float>(inkedPaused() - before);
    EXPECT_NEAR(growth, 0.2f * replayedPerSecond(), 0.15f * 0.2f * replayedPerSecond());
}

TEST_F(PlaybackScreenTest, ARightWordTearsThePageASecondAfterTheDrawingIntoTheSuccessAndTheWinLayer) {
    drawFramesSeen();
    enterReplay(drawnStroke(), guessOf("CAT", 0.05f));
    GameboardPlaybackScreen* board = replayBoard();
    tapToWatch();
    EXPECT_LT(framesUntil([&] { return board->getTileRack()->getGreenBar()->isVisible(); }, 12), 12);
    framesUntilDrawn();
    // The end is seen by the next frame, and the queued step runs a second after that.
    const int toTear = framesUntil([&] { return board->getChildByName("pgtear") != nullptr; });
    EXPECT_GE(toTear, 60);
    EXPECT_LE(toTear, 63);
    const int toScene = framesUntil([&] { return director()->getRunningScene() != scene; });
    EXPECT_NEAR(toScene, 60, 1);
    EXPECT_NE(dynamic_cast<DrawingGuessResultScene*>(director()->getRunningScene()), nullptr);
    EXPECT_EQ(director()->getRunningScene()->getTag(), GameboardPlaybackScreen::kResultTag);
    EXPECT_EQ(pixelAt(origin.x + 4, origin.y + 4), DisplaySettings::ColorYellowSuccessBG);
    const int toLayer =
        framesUntil([&] { return board->getChildByTag(GameboardPlaybackScreen::kResultTag); });
    EXPECT_NEAR(toScene + toLayer, 180, 1);
    EXPECT_NE(dynamic_cast<GameResultsWinLayer*>(board->getResultLayer()), nullptr);
    EXPECT_EQ(gameboard->getResult(), 1);
}

// The word lists hold lower case and the rack spells in capitals: the replay of a right guess is
// right whatever the case of the word the drawer was given.
class PlaybackWordCase : public PlaybackScreenTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PlaybackWordCase, TheRightGuessReplayedIsCorrectAndTheWinFollows) {
    enterReplay(drawnStroke(GetParam()), guessOf("CAT", 0.05f));
    GameboardPlaybackScreen* board = replayBoard();
    TileRackV2* rack = board->getTileRack();
    tapToWatch();
    bool red = false;
    framesUntil(
        [&] {
            red = red || rack->getRedBar()->isVisible();
            return rack->getGreenBar()->isVisible();
        },
        12);
    EXPECT_TRUE(rack->getGreenBar()->isVisible());
    EXPECT_FALSE(red) << "the right word never shows as incorrect";
    framesUntilDrawn();
    framesUntil([&] { return director()->getRunningScene() != scene; }, 200);
    EXPECT_EQ(gameboard->getResult(), 1);
}

INSTANTIATE_TEST_SUITE_P(Words, PlaybackWordCase, ::testing::Values("cat", "CAT", "Cat"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(PlaybackScreenTest, AGiveUpPassesExactlyASecondLaterIntoTheFailureAndAwardsNothing) {
    drawFramesSeen();
    panelstest::NotificationLog passes({GameboardNotificationNames::Pass});
    enterReplay(drawnStroke(),
                guessTrack({{0.1f, GuessingCommand::MOVE, 8, 0}, {0.28f, GuessingCommand::GIVE_UP}}));
    GameboardPlaybackScreen* board = replayBoard();
    tapToWatch();
    // The frame that delivers the give-up schedules the pass.
    const int delivered = framesUntil(
        [&] {
            return director()->getScheduler()->isScheduled(
                CC_SCHEDULE_SELECTOR(GameboardPlaybackScreen::postPassEvent), board);
        },
        30);
    ASSERT_LT(delivered, 30);
    frames(3, 0.25f);
    EXPECT_EQ(passes.count, 0);
    tick(0.25f);
    EXPECT_EQ(passes.count, 1);
    EXPECT_FALSE(playback->wasGuessCorrect());
    EXPECT_NE(board->getChildByName("pgtear"), nullptr);
    framesUntil([&] { return director()->getRunningScene() != scene; });
    EXPECT_EQ(pixelAt(origin.x + 4, origin.y + 4), DisplaySettings::ColorGrayFailureBG);
    framesUntil([&] { return board->getChildByTag(GameboardPlaybackScreen::kResultTag); }, 300);
    EXPECT_NE(dynamic_cast<GameResultsLossLayer*>(board->getResultLayer()), nullptr);
    EXPECT_EQ(gameboard->getResult(), 2);
    post(GameboardNotificationNames::TurnTransitionComplete);
    EXPECT_TRUE(host.grants.empty());
}

// --- Leaving, and the next replay ---

struct LeaveCase {
    const char* name;
    int framesIntoTear;
    bool slide;  // the board slides out, while the tear would end
};

class PlaybackLeavingDuringTheTear : public PlaybackScreenTest,
                                     public ::testing::WithParamInterface<LeaveCase> {};

// Leaving stops the tear where it is; no result scene comes over the screen the player went to, and
// the next replay on the board shows neither the tear's pieces nor the last replay's win layer.
TEST_P(PlaybackLeavingDuringTheTear, LeavesNothingBehind) {
    auto* main = new gameboard_test::FakeGameboardController(GameboardModel::STATE_MAIN, &trace);
    const bool slide = GetParam().slide;
    main->onStart = [slide] { ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, slide); };
    gameboard->setController(GameboardModel::STATE_MAIN, main);
    const std::vector<char> track = drawnStroke();
    enterReplay(track, guessOf("CAT", 0.05f));
    GameboardPlaybackScreen* board = replayBoard();
    tapToWatch();
    framesUntilDrawn();
    framesUntil([&] { return board->getChildByName("pgtear") != nullptr; });
    frames(GetParam().framesIntoTear);
    gameboard->setState(GameboardModel::STATE_MAIN, false, false);
    frames(20);
    EXPECT_EQ(director()->getRunningScene(), scene);
    ASSERT_NE(replayBoard(), board);
    enterReplay(track, slowGuess());
    ASSERT_EQ(replayBoard(), board);
    frames(240);
    EXPECT_EQ(board->getChildByName("pgtear"), nullptr);
    EXPECT_EQ(board->getChildByName("cover"), nullptr);
    EXPECT_EQ(board->getChildByTag(GameboardPlaybackScreen::kResultTag), nullptr);
    EXPECT_EQ(director()->getRunningScene(), scene);
    EXPECT_EQ(gameboard->getResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(Leave, PlaybackLeavingDuringTheTear,
                         ::testing::Values(LeaveCase{"Still", 20, false}, LeaveCase{"Sliding", 58, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct NextReplayCase {
    const char* name;
    // The result sequence's continue comes after the in-board win layer (GO on its last scene), or
    // before it (where taps skip the sequence, a tap on the result and one on the last scene).
    bool afterWinLayer;
};

class PlaybackNextReplay : public PlaybackScreenTest, public ::testing::WithParamInterface<NextReplayCase> {
protected:
    void SetUp() override {
        PlaybackScreenTest::SetUp();
        if (!GetParam().afterWinLayer) skipSequenceOnTap();
    }
    void TearDown() override {
        ExperimentManager::getInstance()->Reset();
        PlaybackScreenTest::TearDown();
    }
    // The experiment's variant in which a tap moves the result sequence on at once.
    static void skipSequenceOnTap() {
        SetupDefaultExperiments();
        rapidjson::Document doc;
        doc.Parse(
            ("{\"" + _experiments[ExperimentManager::KD_SKIP_TRANSITIONS_ON_TAP] + "\":{\"variant\":1}}")
                .c_str());
        ExperimentManager::getInstance()->parseRPOXCallResponse(doc);
    }
    // A tap in the middle of the window once the result sequence shows the scene.
    template <class Shown>
    void tapAnywhereOn() {
        ASSERT_LT(
            framesUntil([&] { return dynamic_cast<Shown*>(director()->getRunningScene()) != nullptr; }, 120),
            120);
        tapAt(middle());
        frames(1);
    }
};

// The result scene's continue in a game that waits for another replay shows this very board again,
// without it disappearing first: the new replay starts clean and waits for its tap.
TEST_P(PlaybackNextReplay, StartsCleanOnTheSameBoard) {
    enterReplay(drawnStroke(), guessOf("CAT", 0.05f));
    GameboardPlaybackScreen* board = replayBoard();
    tapToWatch();
    framesUntilDrawn();
    ASSERT_LT(framesUntil([&] { return director()->getRunningScene() != scene; }, 200), 200);
    GameDataManager::GetInstance()->GetActiveGameData()->SetPendingGuessTrackPlayer(2);
    if (GetParam().afterWinLayer) {
        ASSERT_LT(framesUntil([&] { return board->getChildByTag(GameboardPlaybackScreen::kResultTag); }, 300),
                  300);
        tapGo();
    } else {
        tapAnywhereOn<DrawingGuessResultScene>();
        tapAnywhereOn<StartNextTurnScene>();
        ASSERT_EQ(board->getChildByTag(GameboardPlaybackScreen::kResultTag), nullptr);
    }
    frames(3);
    ASSERT_EQ(gameboard->getState(), GameboardModel::STATE_PLAYBACK);
    ASSERT_EQ(replayBoard(), board);
    frames(240);
    EXPECT_EQ(board->getChildByTag(GameboardPlaybackScreen::kResultTag), nullptr);
    EXPECT_EQ(gameboard->getResult(), 0);
    EXPECT_EQ(director()->getRunningScene(), scene);
}

INSTANTIATE_TEST_SUITE_P(Continue, PlaybackNextReplay,
                         ::testing::Values(NextReplayCase{"AfterTheWinLayer", true},
                                           NextReplayCase{"BeforeTheWinLayer", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The tear and the skip button on each window ---

struct WindowCase {
    viewtest::Window window;
    // Where the tear starts: half across the visible part, on its top edge.
    Vec2 tearSpot;
};

class PlaybackBoardOnWindow : public PlaybackScreenTest, public ::testing::WithParamInterface<WindowCase> {
protected:
    viewtest::Window boardWindow() const override { return GetParam().window; }
    void SetUp() override {
        PlaybackScreenTest::SetUp();
        enterReplay(drawnStroke(), slowGuess());
        tapToWatch();
        tick();
    }
};

TEST_P(PlaybackBoardOnWindow, TheTearStartsOnTheTopEdgeUnderTheResultColour) {
    drawFramesSeen();
    GameboardPlaybackScreen* board = replayBoard();
    board->doPageTearFailure();
    cocos2d::Node* tear = board->getChildByName("pgtear");
    ASSERT_NE(tear, nullptr);
    EXPECT_NEAR(tear->getPositionX(), GetParam().tearSpot.x, 0.1f);
    EXPECT_NEAR(tear->getPositionY(), GetParam().tearSpot.y, 0.1f);
    tick();
    EXPECT_EQ(pixelAt(origin.x + 3, origin.y + view.height - 3), DisplaySettings::ColorGrayFailureBG);
}

// The skip button is a twentieth of the design's width, lies in the window, and a tap at its middle
// hurries the replay and hides it.
TEST_P(PlaybackBoardOnWindow, SkipIsATwentiethOfTheWindowInsideItAndActsOnATapAtItsMiddle) {
    const cocos2d::Rect box = skipButton()->getBoundingBox();
    EXPECT_NEAR(box.size.width, director()->getWinSize().width / 20.0f, 0.01f);
    const Vec2 low = skipButton()->getParent()->convertToWorldSpace(box.origin);
    const Vec2 high = skipButton()->getParent()->convertToWorldSpace(Vec2(box.getMaxX(), box.getMaxY()));
    const cocos2d::Rect window(origin, view);
    EXPECT_TRUE(window.containsPoint(low) && window.containsPoint(high))
        << low.x << "," << low.y << " to " << high.x << "," << high.y;
    tapSkip();
    EXPECT_FALSE(skipButton()->isVisible());
    EXPECT_TRUE(playback->isFastPlay());
}

INSTANTIATE_TEST_SUITE_P(Windows, PlaybackBoardOnWindow,
                         ::testing::Values(WindowCase{{480, 320}, Vec2(240, 320)},
                                           WindowCase{{960, 640}, Vec2(240, 320)},
                                           WindowCase{{1136, 640}, Vec2(240, 295.2f)},
                                           WindowCase{{2048, 1536}, Vec2(240, 320)}),
                         [](const auto& info) { return viewtest::WindowName(info.param.window); });

TEST_F(PlaybackScreenTest, SkipIsInertUnderAnotherController) {
    enterReplay(drawnStroke(), slowGuess());
    tapToWatch();
    tick();
    auto* other = new gameboard_test::FakeGameboardController(GameboardModel::STATE_MAIN, &trace);
    gameboard->setController(GameboardModel::STATE_MAIN, other);
    gameboard->setState(GameboardModel::STATE_MAIN, false, false);
    replayBoard()->getPlaybackControls()->onSkip(nullptr);
    EXPECT_TRUE(skipButton()->isVisible());
    EXPECT_FALSE(playback->isFastPlay());
}

// --- Nothing to replay ---

struct BadTrackCase {
    const char* name;
    bool cutDrawing;
    bool garbledGuess;
    bool noTrack;
};

class PlaybackBoardBadTrack : public PlaybackScreenTest,
                              public ::testing::WithParamInterface<BadTrackCase> {};

TEST_P(PlaybackBoardBadTrack, ShowsTheErrorGoesToTheMainScreenAndAwardsNothing) {
    gameboard->setController(GameboardModel::STATE_MAIN,
                             new gameboard_test::FakeGameboardController(GameboardModel::STATE_MAIN, &trace));
    std::vector<char> drawing = drawnStroke();
    std::vector<char> guess = guessOf("CAT");
    if (GetParam().cutDrawing) drawing.resize(drawing.size() / 2);
    if (GetParam().garbledGuess) guess.assign(40, '\x7f');
    if (GetParam().noTrack) drawing.clear();
    enterReplay(drawing, guess);
    tapToWatch();
    frames(60);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
    ASSERT_NE(errorDialog(), nullptr);
    EXPECT_NE(findLabel(errorDialog(), text("errors.playback_track.message")), nullptr);
    EXPECT_EQ(gameboard->getResult(), 0);
    post(GameboardNotificationNames::TurnTransitionComplete);
    EXPECT_TRUE(host.grants.empty());
}

INSTANTIATE_TEST_SUITE_P(Tracks, PlaybackBoardBadTrack,
                         ::testing::Values(BadTrackCase{"CutDrawing", true, false, false},
                                           BadTrackCase{"GarbledGuess", false, true, false},
                                           BadTrackCase{"NoTrack", false, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The hint stands in for the card's title on the first replay a player ever watches, and never again;
// each showing brings a fresh card.
TEST_F(PlaybackScreenTest, TheHintShowsOnTheFirstReplayOnlyAndEachShowingHasAFreshCard) {
    enterReplay(drawnStroke(), slowGuess());
    GameboardPlaybackInfoView* first = replayBoard()->getPlaybackInfoView();
    ASSERT_NE(first->getPlaybackTooltip(), nullptr);
    EXPECT_TRUE(first->getPlaybackTooltip()->isVisible());
    EXPECT_FALSE(first->getTapToTitle()->isVisible());
    EXPECT_EQ(first->getTapToTitle()->getString(), text("game_screen.tap_to_watch"));

    enterReplay(drawnStroke(), slowGuess());
    GameboardPlaybackInfoView* second = replayBoard()->getPlaybackInfoView();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getPlaybackTooltip(), nullptr);
    EXPECT_TRUE(second->getTapToTitle()->isVisible());
    EXPECT_EQ(tutorial.marks(GameboardPlaybackInfoView::kPlaybackTooltipMask), 1);
    int cards = 0;
    for (cocos2d::Node* child : replayBoard()->getContainer()->getChildren())
        cards += dynamic_cast<GameboardPlaybackInfoView*>(child) ? 1 : 0;
    EXPECT_EQ(cards, 1);
}

}  // namespace
