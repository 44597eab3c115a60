/*
 * Puts a minimal board on a window and checks how it sizes the canvas between overlay limits, when
 * it takes and gives up the game view's one canvas, and how it draws commands that come from
 * another player. A test shows the board through show, which sets the limits and runs the appear
 * hooks by hand, then sends commands or touches and reads the result from the board's getters or
 * the canvas's pixels. Later showings of the same board keep the limits it has gathered, so leave
 * and show can alternate.
 */
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "BoardFixture.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/BlockerNode.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using namespace cocos2d;
using boardtest::BoardFixture;

namespace {

// A board as the concrete boards build on the base: the canvas is fitted between the limits its
// overlay would give, and the strips beside it take the drawing board's grey.
class TestBoard : public AbstractGameboardScreen {
public:
    static TestBoard* create() {
        auto* board = new TestBoard();
        board->init();
        board->autorelease();
        return board;
    }
    bool init() override {
        // The base must be set up before its size getters are asked; no overlay limit has been
        // given to the board yet.
        if (!AbstractGameboardScreen::init()) return false;
        drawingSize = getDrawingSize();
        drawingVisibleSize = getDrawingVisibleSize();
        drawingPosition = ViewMetrics::_origin;
        return true;
    }
    void screenWillAppear() override {
        AbstractGameboardScreen::screenWillAppear();
        fitDrawingArea(top, bottom);
        // drawingArea is null while the board has no canvas on loan, hence the check.
        if (drawingArea) drawingArea->setSideStripsColor(Color3B(245, 245, 245));
    }
    void drawingComplete(bool fast) override { completions.push_back(fast); }

    // Zero means no top limit: the NoLimits cases pass it and expect the stored top to stay at
    // kNoTop.
    int top = 0;
    int bottom = 0;
    std::vector<bool> completions;
};

// The local player's side: every canvas command goes into the gameboard model's recorder.
class Recorder : public Ref {
public:
    explicit Recorder(DrawingRecorder* recorder) : recorder(recorder) {}
    void onCommand(DrawingCommand* command) { recorder->recordCommand(command); }
    DrawingRecorder* recorder;
};

class BoardScreenTest : public BoardFixture {
protected:
    void TearDown() override {
        // The fixture's own reference goes before the base empties the scene and resets the game
        // view, so a board still on the scene can go there, ahead of the canvas.
        if (board) board->release();
        board = nullptr;
        BoardFixture::TearDown();
    }

    // Shows a fresh board (or the same one again) with these overlay limits.
    TestBoard* show(int top, int bottom) {
        if (!board) {
            board = TestBoard::create();
            board->retain();
        }
        board->top = top;
        board->bottom = bottom;
        // Some tests run the disappear hooks without detaching the board, so it may still be on
        // the scene and must not be added twice.
        if (!board->getParent()) scene->addChild(board);
        board->screenWillAppear();
        board->screenDidAppear();
        stepFrame();
        return board;
    }
    // Shown with the canvas on screen, under a 64-point top band.
    TestBoard* showOnScreen() { return show(static_cast<int>(origin.y + view.height) - 64, 0); }
    // Replayed commands as a replay delivers them, a few a frame: here one a frame.
    void feed(const AbstractGameboardScreen::Commands& commands) {
        for (const auto& each : commands) {
            // Commands go in as shared pointers and the board rewrites their points in place, so
            // the caller's list shows the converted points afterwards.
            board->processRemoteDrawingCommands({each}, false);
            stepFrame();
        }
        frames(10);
    }
    // A straight stroke of a pen down, a move every 4 points and a pen up; the pen down is returned.
    static boost::shared_ptr<DrawingCommand> appendStroke(AbstractGameboardScreen::Commands& commands, Vec2 from,
                                                          Vec2 to) {
        auto down = command(4, from.x, from.y);
        commands.push_back(down);
        // A stroke from (40, 50) to (80, 50) is 40 points long and gets 10 moves, the last of them
        // on the end point. One shorter than 4 points gets none, so the division by steps never
        // runs with zero.
        const int steps = static_cast<int>((to - from).length() / 4);
        for (int i = 1; i <= steps; ++i) {
            const Vec2 p = from + (to - from) * (static_cast<float>(i) / steps);
            commands.push_back(command(DrawingCommand::PEN_MOVE, p.x, p.y));
        }
        commands.push_back(command(5));
        return down;
    }
    void leave() {
        board->screenWillDisappear();
        board->screenDidDisappear();
        // Passing false keeps the node's actions and schedules, as the board may be shown again.
        board->removeFromParentAndCleanup(false);
    }

    // Draws a stroke on the shown board's canvas as the local player and hands back the track.
    std::vector<char> drawLive(const std::vector<Vec2>& canvasPoints) {
        DrawingRecorder* recorder = gameboard->getDrawingRecorder();
        recorder->startRecording();
        // tick steps the recorder's clock only while this is set, so the track gets its timing
        // from the frames of the stroke and from no later ones.
        clockedRecorder = recorder;
        auto* target = new Recorder(recorder);
        canvas()->setDrawingTarget(target, static_cast<DrawingArea::TargetFunction>(&Recorder::onCommand));
        canvas()->setIsInteractive(true);
        std::vector<Vec2> window;
        // Touches enter through the window, so canvas points, which count down from the top left,
        // are converted first.
        for (const Vec2& p : canvasPoints) window.push_back(canvasToWindow(p));
        stroke(window);
        canvas()->setIsInteractive(false);
        canvas()->setDrawingTarget(nullptr, nullptr);
        target->release();
        clockedRecorder = nullptr;
        return recorder->getDrawingForSubmit();
    }
    TestBoard* board = nullptr;
};

// --- Fitting ---

struct FitCase {
    const char* name;
    viewtest::Window window;
    // Overlay limits of successive showings of one board; the last showing is checked.
    std::vector<std::pair<int, int>> showings;
    Size canvas;
    Size visible;
    int top, bottom;
};

class BoardFitTest : public BoardScreenTest, public ::testing::WithParamInterface<FitCase> {
protected:
    viewtest::Window boardWindow() const override { return GetParam().window; }
};

// Sizes in points of the visible part of the window: 480 x 320 at 480 x 320 and 960 x 640, 480 x 270.4
// at 1136 x 640, 426.7 x 320 at 2048 x 1536.
TEST_P(BoardFitTest, CanvasTakesTheNarrowestLimitsAndTheProportion) {
    const FitCase& c = GetParam();
    // The board gathers limits over the showings, and the last pair is given twice: once here and
    // once below for the check. Repeating a limit changes neither the smallest top nor the largest
    // bottom.
    for (const auto& [top, bottom] : c.showings) {
        show(top, bottom);
        leave();
    }
    show(c.showings.back().first, c.showings.back().second);
    const Size area = canvas()->GetDrawingArea(), visible = canvas()->GetDrawingVisibleArea();
    EXPECT_NEAR(area.width, c.canvas.width, 0.5f);
    EXPECT_NEAR(area.height, c.canvas.height, 0.5f);
    EXPECT_NEAR(visible.width, c.visible.width, 0.5f);
    EXPECT_NEAR(visible.height, c.visible.height, 0.5f);
    EXPECT_EQ(board->getDAMinTopPosition(), c.top);
    EXPECT_EQ(board->getDAMinBottomPosition(), c.bottom);
    // The canvas's top edge sits on the overlay's top.
    if (c.showings.back().first > 0) {
        // The position follows the last top and not the smallest: with tops 280 and 300 the canvas
        // is 280 tall and starts at 300 - 280 = 20.
        EXPECT_EQ(board->getDrawingPosition().y, c.showings.back().first - area.height);
    }
}

// The largest 32-bit int marks a board without a top limit, since a real limit is sure to be
// smaller.
constexpr int kNoTop = 2147483647;
// With limits given, the canvas height is top minus bottom, and the visible width is that height
// over the 333/320 proportion with the fraction cut off. For Top300Bottom60: 300 - 60 = 240, and
// 240 / 1.040625 = 230.6, so 230 x 240.
const FitCase kFitCases[] = {
    {"NoLimits480x320", {480, 320}, {{0, 0}}, Size(480, 320), Size(307, 320), kNoTop, 0},
    {"NoLimits960x640", {960, 640}, {{0, 0}}, Size(480, 320), Size(307, 320), kNoTop, 0},
    {"NoLimits1136x640", {1136, 640}, {{0, 0}}, Size(480, 270.4f), Size(259, 270.4f), kNoTop, 0},
    {"NoLimits2048x1536", {2048, 1536}, {{0, 0}}, Size(426.7f, 320), Size(307, 320), kNoTop, 0},
    {"Top300Bottom60", {480, 320}, {{300, 60}}, Size(480, 240), Size(230, 240), 300, 60},
    {"TopsKeepTheSmallest", {480, 320}, {{280, 0}, {300, 0}}, Size(480, 280), Size(269, 280), 280, 0},
    {"BottomsKeepTheLargest", {480, 320}, {{300, 40}, {300, 20}}, Size(480, 260), Size(249, 260), 300, 40},
    {"NegativesIgnored", {480, 320}, {{300, 60}, {-5, -7}}, Size(480, 240), Size(230, 240), 300, 60},
};

INSTANTIATE_TEST_SUITE_P(Limits, BoardFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

class BoardOnWindowTest : public BoardScreenTest, public ::testing::WithParamInterface<viewtest::Window> {
protected:
    viewtest::Window boardWindow() const override { return GetParam(); }
};

// A canvas held lower than the window is tall shows its white picture at the drawing's proportions in
// the middle, grey strips beside it to the window's edges.
TEST_P(BoardOnWindowTest, ANarrowCanvasShowsGreyStripsBesideAWhitePicture) {
    drawFramesSeen();
    // For a visible part of 480 x 320 this leaves 260 points of height and 249 of width, so each
    // strip is about 115 points wide and the samples 4 points from the edges fall well inside
    // them.
    const float top = origin.y + view.height - 20, bottom = origin.y + 40;
    show(static_cast<int>(top), static_cast<int>(bottom));
    const float y = (top + bottom) / 2;
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(pixelOf(frame, Vec2(origin.x + 4, y)), Color3B(245, 245, 245));
    EXPECT_EQ(pixelOf(frame, Vec2(origin.x + view.width - 4, y)), Color3B(245, 245, 245));
    EXPECT_EQ(pixelOf(frame, Vec2(origin.x + view.width / 2, y)), Color3B(255, 255, 255));
    const Size visible = canvas()->GetDrawingVisibleArea();
    // The tolerance covers the cut-off width: 260 / 249 = 1.0442 against 1.0406.
    EXPECT_NEAR(visible.height / visible.width, DisplaySettings::DrawingScreenAspectRatio, 0.005f);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardOnWindowTest, ::testing::ValuesIn(viewtest::LaunchWindows()),
                         [](const ::testing::TestParamInfo<viewtest::Window>& info) {
                             return viewtest::WindowName(info.param);
                         });

TEST_F(BoardScreenTest, LimitsFromAnotherShowingCanBeSetDirectly) {
    board = TestBoard::create();
    board->retain();
    // The board is not shown here: the setters alone apply the rules, keeping 280 as the top and
    // 40 as the bottom and ignoring -1, which gives 280 - 40 = 240.
    board->setDAMinTopPosition(280);
    board->setDAMinTopPosition(300);
    board->setDAMinTopPosition(-1);
    board->setDAMinBottomPosition(40);
    board->setDAMinBottomPosition(20);
    board->setDAMinBottomPosition(-1);
    EXPECT_EQ(board->getDrawingSize(), Size(480, 240));
    EXPECT_EQ(board->getDrawingVisibleSize(), Size(230, 240));
}

// --- Borrowing the canvas ---

TEST_F(BoardScreenTest, TheCanvasIsForgottenWhenLeftForGoodAndKeptBehindAShop) {
    showOnScreen();
    EXPECT_EQ(board->getDrawingAreaNode(), canvas());
    EXPECT_TRUE(canvas()->getParent() != nullptr);

    // While this flag is set, leaving must not drop the canvas; the hooks are then run again with
    // it off, without a showing between.
    gameboard->setReturningFromShop(true);
    board->screenWillDisappear();
    board->screenDidDisappear();
    EXPECT_EQ(board->getDrawingAreaNode(), canvas());

    gameboard->setReturningFromShop(false);
    board->screenWillDisappear();
    board->screenDidDisappear();
    EXPECT_EQ(board->getDrawingAreaNode(), nullptr);
}

TEST_F(BoardScreenTest, TheBlockerSwallowsTouchesFromLeavingUntilShownAgain) {
    // The blocker posts this notification when it takes a tap, so the count tells whether it
    // covers the board: 0 while shown, 1 after the tap during leaving, and still 1 once the board
    // is back.
    panelstest::NotificationLog clicks({BlockerNode::kClickedNotification});
    showOnScreen();
    tapAt(middle());
    stepFrame();
    EXPECT_EQ(clicks.count, 0);
    board->screenWillDisappear();
    stepFrame();
    tapAt(middle());
    stepFrame();
    EXPECT_EQ(clicks.count, 1);
    board->screenDidDisappear();
    showOnScreen();
    tapAt(middle());
    stepFrame();
    EXPECT_EQ(clicks.count, 1);
}

// --- Replay ---

// Windows of one visible size draw the canvas at one pixel density: a track drawn on one replays pixel
// for pixel on the other.
TEST_F(BoardScreenTest, ATrackDrawnOnOneWindowReplaysPixelForPixelOnAnotherOfItsVisibleSize) {
    showOnScreen();
    const Size drawnOn = canvas()->GetDrawingVisibleArea();
    const std::vector<char> track = drawLive(line(Vec2(40, 60), Vec2(220, 230), 10));
    const cctest::RgbaImage live = canvasPicture();
    // Without this floor two blank pictures would pass the comparison below.
    ASSERT_GT(inkedPixels(live), 100);
    leave();
    // useWindow resets the game view and its canvas, so the board that used them goes first and
    // show builds a new one.
    board->release();
    board = nullptr;

    useWindow({960, 640});
    showOnScreen();
    ASSERT_EQ(canvas()->GetDrawingVisibleArea(), drawnOn);
    replay(board, track);
    const cctest::RgbaImage replayed = canvasPicture();
    EXPECT_EQ(inkedPixels(replayed), inkedPixels(live));
    // differingPixels returns -1 for pictures of different size, so 0 also proves that the sizes
    // match.
    EXPECT_EQ(differingPixels(replayed, live), 0);
    EXPECT_EQ(board->completions, std::vector<bool>{false});
}

struct ScaleCase {
    const char* name;
    Size author;
    // A horizontal stroke in the author's canvas points, and where its middle must land locally.
    Vec2 from, to;
    Vec2 inkedMiddle;
    // Where the middle would be drawn unscaled: left white.
    Vec2 unscaledMiddle;
};

class ReplayScaleTest : public BoardScreenTest, public ::testing::WithParamInterface<ScaleCase> {};

// At 480 x 320 under the 64-point band the canvas shows 246 x 256 points.
TEST_P(ReplayScaleTest, InkLandsWhereTheAuthorsCanvasMapsOntoThisOne) {
    const ScaleCase& c = GetParam();
    showOnScreen();
    ASSERT_EQ(canvas()->GetDrawingVisibleArea(), Size(246, 256));
    // The author's size precedes the stroke, as the factor follows from it: 246 / 123 = 2 takes
    // the middle (60, 50) to (120, 100), and 246 / 492 = 0.5 takes (300, 200) to (150, 100).
    AbstractGameboardScreen::Commands commands = {canvasSize(c.author.width, c.author.height),
                                                  penSize(DrawingToolSize::getToolSizeAt(1))};
    const auto down = appendStroke(commands, c.from, c.to);
    feed(commands);
    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_TRUE(inkedAt(picture, c.inkedMiddle));
    EXPECT_FALSE(inkedAt(picture, c.unscaledMiddle));
    // The commands now hold the local points: one factor for both sides, the author's canvas centred.
    const float scaleX = c.inkedMiddle.x / ((c.from.x + c.to.x) / 2);
    EXPECT_NEAR(down->x - origin.x, c.from.x * scaleX, 0.5f);
    EXPECT_NEAR((down->y - origin.y) / c.from.y, (down->x - origin.x) / c.from.x, 0.01f)
        << "the same factor down as across";
}

const ScaleCase kScaleCases[] = {
    {"HalfSizeAuthorDoubles", Size(123, 128), Vec2(40, 50), Vec2(80, 50), Vec2(120, 100), Vec2(60, 50)},
    {"DoubleSizeAuthorHalves", Size(492, 512), Vec2(200, 200), Vec2(400, 200), Vec2(150, 100),
     Vec2(300, 200)},
};

INSTANTIATE_TEST_SUITE_P(Authors, ReplayScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(BoardScreenTest, AnAuthorOfTheSameRoundedSizeIsDrawnUnscaled) {
    showOnScreen();
    const Size area = canvas()->GetDrawingArea();
    // The size offsets of 0.3 and -0.2 vanish in rounding, while the fractions of the point must
    // survive: 100.4 gains only the origin, with no factor applied.
    auto down = command(4, 100.4f, 50.6f);
    board->processRemoteDrawingCommands({canvasSize(area.width + 0.3f, area.height - 0.2f),
                                         penSize(DrawingToolSize::getToolSizeAt(3)), down, command(5)},
                                        false);
    EXPECT_FLOAT_EQ(down->x, 100.4f + origin.x);
    EXPECT_FLOAT_EQ(down->y, 50.6f + origin.y);
}

struct BadSizeCase {
    const char* name;
    // False leaves the size command out, so the pen goes down before the board knows the author's
    // canvas.
    bool sendSize;
    Size size;
};

class UnusableAuthorSizeTest : public BoardScreenTest, public ::testing::WithParamInterface<BadSizeCase> {};

TEST_P(UnusableAuthorSizeTest, PointsAreDrawnUnscaled) {
    const BadSizeCase& c = GetParam();
    showOnScreen();
    AbstractGameboardScreen::Commands commands;
    if (c.sendSize) commands.push_back(canvasSize(c.size.width, c.size.height));
    commands.push_back(penSize(DrawingToolSize::getToolSizeAt(1)));
    const auto down = appendStroke(commands, Vec2(60, 80), Vec2(160, 80));
    feed(commands);
    EXPECT_FLOAT_EQ(down->x, 60 + origin.x);
    EXPECT_FLOAT_EQ(down->y, 80 + origin.y);
    // An unusable size must not leak into any command: a division by zero or a NaN factor would
    // show up here as a point that is not finite.
    for (const auto& each : commands) {
        EXPECT_TRUE(std::isfinite(each->x) && std::isfinite(each->y));
        EXPECT_GE(each->x, 0);
    }
    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_TRUE(inkedAt(picture, Vec2(110, 80)));
    EXPECT_FALSE(inkedAt(picture, Vec2(110, 200)));
}

// NaN makes each ordered comparison false, so a check for zero or less alone would not catch the
// last case.
const BadSizeCase kBadSizes[] = {
    {"PenBeforeAnySize", false, Size()},
    {"ZeroWidth", true, Size(0, 333)},
    {"ZeroHeight", true, Size(320, 0)},
    {"NegativeHeight", true, Size(320, -333)},
    {"NotANumber", true, Size(std::nanf(""), 333)},
};

INSTANTIATE_TEST_SUITE_P(Sizes, UnusableAuthorSizeTest, ::testing::ValuesIn(kBadSizes),
                         [](const ::testing::TestParamInfo<BadSizeCase>& info) { return info.param.name; });

TEST_F(BoardScreenTest, ATrashTearsThePageOnlyOutsideFastPlay) {
    showOnScreen();
    // Real ink is needed first, or the empty canvas after the fast trash would prove nothing.
    feed({canvasSize(246, 256), penSize(DrawingToolSize::getToolSizeAt(3)), command(4, 50, 50),
          command(DrawingCommand::PEN_MOVE, 150, 50), command(5)});
    ASSERT_GT(inkedPixels(canvasPicture()), 0);
    board->processRemoteDrawingCommands({command(12)}, true);
    EXPECT_FALSE(canvas()->isTrashRunning());
    EXPECT_EQ(inkedPixels(canvasPicture()), 0);

    // The canvas is already blank, so only the running tear tells this trash from the fast one.
    board->processRemoteDrawingCommands({command(12)}, false);
    EXPECT_TRUE(canvas()->isTrashRunning());
}

TEST_F(BoardScreenTest, AnUnreadableTrackShowsTheErrorAndItsButtonGoesToTheMainScreen) {
    show(0, 0);
    gameboard->setState(GameboardModel::STATE_PLAYBACK, false, false);
    board->processRemoteDrawingCommands({command(DrawingCommand::DRAWING_ERROR)}, false);
    stepFrame();
    ErrorPopup* dialog = errorDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(findLabel(dialog, text("errors.default.message")), nullptr);
    // The error alone must not change the state; it takes the tap on the button to leave the
    // playback.
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_PLAYBACK);
    ASSERT_TRUE(tapText(dialog, text("errors.default.button")));
    frames(3);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
}

}  // namespace
