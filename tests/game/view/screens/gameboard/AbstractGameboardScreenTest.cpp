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
        if (!AbstractGameboardScreen::init()) return false;
        drawingSize = getDrawingSize();
        drawingVisibleSize = getDrawingVisibleSize();
        drawingPosition = ViewMetrics::_origin;
        return true;
    }
    void screenWillAppear() override {
        AbstractGameboardScreen::screenWillAppear();
        fitDrawingArea(top, bottom);
        if (drawingArea) drawingArea->setSideStripsColor(Color3B(245, 245, 245));
    }
    void drawingComplete(bool fast) override { completions.push_back(fast); }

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
        if (!board->getParent()) scene->addChild(board);
        board->screenWillAppear();
        board->screenDidAppear();
        stepFrame();
        return board;
    }
    // Shown with the canvas on screen, under a 64-point top band.
    TestBoard* showOnScreen() { return show(static_cast<int>(view.height) - 64, 0); }
    // Replayed commands as a replay delivers them, a few a frame: here one a frame.
    void feed(const AbstractGameboardScreen::Commands& commands) {
        for (const auto& each : commands) {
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
        board->removeFromParentAndCleanup(false);
    }

    // Draws a stroke on the shown board's canvas as the local player and hands back the track.
    std::vector<char> drawLive(const std::vector<Vec2>& canvasPoints) {
        DrawingRecorder* recorder = gameboard->getDrawingRecorder();
        recorder->startRecording();
        clockedRecorder = recorder;
        auto* target = new Recorder(recorder);
        canvas()->setDrawingTarget(target, static_cast<DrawingArea::TargetFunction>(&Recorder::onCommand));
        canvas()->setIsInteractive(true);
        std::vector<Vec2> window;
        for (const Vec2& p : canvasPoints) window.push_back(toWindow(p));
        stroke(window);
        canvas()->setIsInteractive(false);
        canvas()->setDrawingTarget(nullptr, nullptr);
        target->release();
        clockedRecorder = nullptr;
        return recorder->getDrawingForSubmit();
    }
    // Canvas points from the canvas's top left to window points.
    Vec2 toWindow(const Vec2& p) const {
        const Vec2 bottomLeft = canvas()->convertToWorldSpace(Vec2::ZERO);
        return Vec2(bottomLeft.x + p.x, bottomLeft.y + canvas()->GetDrawingArea().height - p.y);
    }

    TestBoard* board = nullptr;
};

// --- Fitting ---

struct FitCase {
    const char* name;
    int viewWidth, viewHeight;
    // Overlay limits of successive showings of one board; the last showing is checked.
    std::vector<std::pair<int, int>> showings;
    Size canvas;
    Size visible;
    int top, bottom;
};

class BoardFitTest : public BoardScreenTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(BoardFitTest, CanvasTakesTheNarrowestLimitsAndTheProportion) {
    const FitCase& c = GetParam();
    useView(c.viewWidth, c.viewHeight);
    for (const auto& [top, bottom] : c.showings) {
        show(top, bottom);
        leave();
    }
    show(c.showings.back().first, c.showings.back().second);
    EXPECT_EQ(canvas()->GetDrawingArea(), c.canvas);
    EXPECT_EQ(canvas()->GetDrawingVisibleArea(), c.visible);
    EXPECT_EQ(board->getDAMinTopPosition(), c.top);
    EXPECT_EQ(board->getDAMinBottomPosition(), c.bottom);
    // The canvas's top edge sits on the overlay's top.
    if (c.showings.back().first > 0) {
        EXPECT_EQ(board->getDrawingPosition().y, c.showings.back().first - c.canvas.height);
    }
}

const FitCase kFitCases[] = {
    {"NoLimits568", 320, 568, {{0, 0}}, Size(320, 333), Size(320, 333), 2147483647, 0},
    {"NoLimits480", 320, 480, {{0, 0}}, Size(320, 333), Size(320, 333), 2147483647, 0},
    {"NoLimitsTablet", 768, 1024, {{0, 0}}, Size(768, 799), Size(768, 799), 2147483647, 0},
    {"Top400Bottom120", 320, 568, {{400, 120}}, Size(320, 280), Size(269, 280), 400, 120},
    {"TopsKeepTheSmallest", 320, 568, {{400, 0}, {450, 0}}, Size(320, 333), Size(320, 333), 400, 0},
    {"BottomsKeepTheLargest", 320, 568, {{500, 120}, {500, 90}}, Size(320, 333), Size(320, 333), 500, 120},
    {"NegativesIgnored", 320, 568, {{400, 120}, {-5, -7}}, Size(320, 280), Size(269, 280), 400, 120},
};

INSTANTIATE_TEST_SUITE_P(Limits, BoardFitTest, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST_F(BoardScreenTest, ANarrowCanvasShowsGreyStripsBesideAWhitePicture) {
    show(400, 120);
    // The canvas spans y 119..399; its visible 269 points are centred, 25.5 points of strip each side.
    EXPECT_EQ(pixelAt(10, 250), Color3B(245, 245, 245));
    EXPECT_EQ(pixelAt(310, 250), Color3B(245, 245, 245));
    EXPECT_EQ(pixelAt(160, 250), Color3B(255, 255, 255));
}

TEST_F(BoardScreenTest, LimitsFromAnotherShowingCanBeSetDirectly) {
    board = TestBoard::create();
    board->retain();
    board->setDAMinTopPosition(400);
    board->setDAMinTopPosition(450);
    board->setDAMinTopPosition(-1);
    board->setDAMinBottomPosition(120);
    board->setDAMinBottomPosition(90);
    board->setDAMinBottomPosition(-1);
    EXPECT_EQ(board->getDrawingSize(), Size(320, 280));
    EXPECT_EQ(board->getDrawingVisibleSize(), Size(269, 280));
}

// --- Borrowing the canvas ---

TEST_F(BoardScreenTest, TheCanvasIsForgottenWhenLeftForGoodAndKeptBehindAShop) {
    show(504, 0);
    EXPECT_EQ(board->getDrawingAreaNode(), canvas());
    EXPECT_TRUE(canvas()->getParent() != nullptr);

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
    panelstest::NotificationLog clicks({BlockerNode::kClickedNotification});
    show(504, 0);
    tap(160, 300);
    stepFrame();
    EXPECT_EQ(clicks.count, 0);
    board->screenWillDisappear();
    stepFrame();
    tap(160, 300);
    stepFrame();
    EXPECT_EQ(clicks.count, 1);
    board->screenDidDisappear();
    show(504, 0);
    tap(160, 300);
    stepFrame();
    EXPECT_EQ(clicks.count, 1);
}

// --- Replay ---

TEST_F(BoardScreenTest, ATrackDrawnOnATallPhoneReplaysPixelForPixelOnAShortOne) {
    show(504, 0);
    const std::vector<char> track = drawLive(line(Vec2(40, 60), Vec2(260, 250), 10));
    const cctest::RgbaImage live = canvasPicture();
    ASSERT_GT(inkedPixels(live), 100);
    leave();
    board->release();
    board = nullptr;

    useView(320, 480);
    show(421, 0);
    replay(board, track);
    const cctest::RgbaImage replayed = canvasPicture();
    EXPECT_EQ(inkedPixels(replayed), inkedPixels(live));
    EXPECT_EQ(differingPixels(replayed, live), 0);
    EXPECT_EQ(board->completions, std::vector<bool>{false});
}

struct ScaleCase {
    const char* name;
    int viewWidth, viewHeight;
    Size author;
    // A horizontal stroke in the author's canvas points, and where its middle must land locally.
    Vec2 from, to;
    Vec2 inkedMiddle;
    // Where the middle would be drawn unscaled: left white.
    Vec2 unscaledMiddle;
};

class ReplayScaleTest : public BoardScreenTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(ReplayScaleTest, InkLandsWhereTheAuthorsCanvasMapsOntoThisOne) {
    const ScaleCase& c = GetParam();
    useView(c.viewWidth, c.viewHeight);
    showOnScreen();
    AbstractGameboardScreen::Commands commands = {canvasSize(c.author.width, c.author.height),
                                                  penSize(DrawingToolSize::getToolSizeAt(1))};
    const auto down = appendStroke(commands, c.from, c.to);
    feed(commands);
    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_FALSE(isWhite(picture, static_cast<int>(c.inkedMiddle.x), static_cast<int>(c.inkedMiddle.y)));
    EXPECT_TRUE(isWhite(picture, static_cast<int>(c.unscaledMiddle.x), static_cast<int>(c.unscaledMiddle.y)));
    // The commands now hold the local points: one factor for both sides, the author's canvas centred,
    // which moves a point by less than one across these canvases.
    const float scaleX = c.inkedMiddle.x / ((c.from.x + c.to.x) / 2);
    EXPECT_NEAR(down->x, c.from.x * scaleX, 0.5f);
    EXPECT_NEAR(down->y / c.from.y, down->x / c.from.x, 0.01f) << "the same factor down as across";
}

const ScaleCase kScaleCases[] = {
    // 768 / 320 = 2.4 across, 799 / 333 down.
    {"PhoneOntoTablet", 768, 1024, Size(320, 333), Vec2(100, 100), Vec2(200, 100), Vec2(360, 100 * 799.0f / 333),
     Vec2(150, 100)},
    {"DoubleSizeAuthorHalves", 320, 568, Size(640, 666), Vec2(200, 200), Vec2(400, 200), Vec2(150, 100),
     Vec2(300, 200)},
};

INSTANTIATE_TEST_SUITE_P(Authors, ReplayScaleTest, ::testing::ValuesIn(kScaleCases),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

TEST_F(BoardScreenTest, AnAuthorOfTheSameRoundedSizeIsDrawnUnscaled) {
    showOnScreen();
    auto down = command(4, 100.4f, 50.6f);
    board->processRemoteDrawingCommands({canvasSize(320.3f, 332.8f), penSize(DrawingToolSize::getToolSizeAt(3)), down, command(5)}, false);
    EXPECT_FLOAT_EQ(down->x, 100.4f);
    EXPECT_FLOAT_EQ(down->y, 50.6f);
}

struct BadSizeCase {
    const char* name;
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
    EXPECT_FLOAT_EQ(down->x, 60);
    EXPECT_FLOAT_EQ(down->y, 80);
    for (const auto& each : commands) {
        EXPECT_TRUE(std::isfinite(each->x) && std::isfinite(each->y));
        EXPECT_GE(each->x, 0);
    }
    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_FALSE(isWhite(picture, 110, 80));
    EXPECT_TRUE(isWhite(picture, 110, 200));
}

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
    feed({canvasSize(320, 333), penSize(DrawingToolSize::getToolSizeAt(3)), command(4, 50, 50),
          command(DrawingCommand::PEN_MOVE, 150, 50), command(5)});
    ASSERT_GT(inkedPixels(canvasPicture()), 0);
    board->processRemoteDrawingCommands({command(12)}, true);
    EXPECT_FALSE(canvas()->isTrashRunning());
    EXPECT_EQ(inkedPixels(canvasPicture()), 0);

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
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_PLAYBACK);
    ASSERT_TRUE(tapText(dialog, text("errors.default.button")));
    frames(3);
    EXPECT_EQ(gameboard->getState(), GameboardModel::STATE_MAIN);
}

}  // namespace
