#include "game/view/screens/gameboard/GameboardDrawingScreen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AdManager.h"
#include "DrawingTurnFixture.h"
#include "SocialShareHelper.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using namespace cocos2d;
using boardtest::DrawingTurnFixture;

namespace {

class DrawingScreenTest : public DrawingTurnFixture {};

// --- Fitting on each window ---

struct ScreenFitCase {
    viewtest::Window window;
    // What the drawer sees of the canvas, in points.
    Size visible;
};

class DrawingScreenFitTest : public DrawingTurnFixture, public ::testing::WithParamInterface<ScreenFitCase> {
protected:
    viewtest::Window boardWindow() const override { return GetParam().window; }
};

// The canvas hangs under the colour panel, lies in the window above the tools and shows the drawer a
// part at the drawing's proportions; a stroke across its middle is inked under the finger, from its
// left edge across.
TEST_P(DrawingScreenFitTest, TheCanvasHangsUnderTheColourPanelAtTheDrawingsProportions) {
    const ScreenFitCase& c = GetParam();
    chooseWord();
    ASSERT_NE(board(), nullptr);
    // The card and the tools lie in the window (to half a point: the card spans it); the card starts
    // the turn on a tap at its middle.
    const Rect window(origin - Vec2(0.5f, 0.5f), Size(view.width + 1, view.height + 1));
    const auto inWindow = [&window](Node* node) {
        const Size size = node->getContentSize();
        const Vec2 low = node->convertToWorldSpace(Vec2::ZERO),
                   high = node->convertToWorldSpace(Vec2(size.width, size.height));
        return window.containsPoint(low) && window.containsPoint(high);
    };
    EXPECT_TRUE(inWindow(overlay()->getTapToPanel()));
    for (Node* tool : std::vector<Node*>{controls()->getPencilButton(), controls()->getEraserFrame(),
                                         controls()->getUndoButton(), controls()->getTrashButton(),
                                         controls()->getDoneButton(), swatch(0), swatch(3)}) {
        ASSERT_NE(tool, nullptr);
        EXPECT_TRUE(inWindow(tool)) << tool->getName();
    }
    tapToStart();
    ASSERT_TRUE(canvas()->getIsInteractive());
    EXPECT_EQ(canvas()->GetDrawingVisibleArea(), c.visible);
    const float top = board()->getDrawingPosition().y + board()->getFittedDrawingSize().height;
    const Rect palette = overlay()->getColorSelectPanel()->getBoundingBox();
    EXPECT_NEAR(top, overlay()->convertToWorldSpace(Vec2(0, palette.getMinY())).y, 1);
    const Rect shown = canvas()->getSurfaceNode()->getBoundingBox();
    const Vec2 low = canvas()->getSurfaceNode()->getParent()->convertToWorldSpace(shown.origin);
    EXPECT_GE(low.y, origin.y - 1) << "canvas bottom " << low.y;
    EXPECT_LE(low.y + shown.size.height, origin.y + view.height + 1);

    drawOnCanvas(share(0.02f, 0.5f), share(0.98f, 0.5f));
    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_TRUE(inkedAt(picture, share(0.03f, 0.5f)));
    EXPECT_TRUE(inkedAt(picture, share(0.85f, 0.5f)));
    // The middle of the ink's rows, in points from the top.
    double rows = 0, inked = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (isWhite(picture, x, y)) continue;
            rows += y;
            ++inked;
        }
    }
    ASSERT_GT(inked, 0);
    const float perPoint =
        static_cast<float>(picture.width) / canvas()->getSurfaceNode()->getContentSize().width;
    EXPECT_NEAR(rows / inked / perPoint, share(0, 0.5f).y, 2) << "the ink lies under the finger";
}

const ScreenFitCase kScreenFits[] = {
    {{480, 320}, Size(221, 231)},
    {{960, 640}, Size(221, 231)},
    {{1136, 640}, Size(176, 184)},
    {{2048, 1536}, Size(221, 231)},
};

INSTANTIATE_TEST_SUITE_P(Windows, DrawingScreenFitTest, ::testing::ValuesIn(kScreenFits),
                         [](const ::testing::TestParamInfo<ScreenFitCase>& info) {
                             return viewtest::WindowName(info.param.window);
                         });

// Before the tap the card covers the canvas and the banner shows; the tap on the card's middle starts
// the turn: the banner goes and the canvas shows white where the card was.
TEST_F(DrawingScreenTest, BeforeTheTapTheCardCoversTheBoardAndAfterItTheCanvasShows) {
    drawFramesSeen();
    chooseWord();
    ASSERT_NE(overlay(), nullptr);
    // The frame's pixels over the part of the canvas the drawer sees that are not white.
    const auto marksOverCanvas = [this] {
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        const Size seen = canvas()->getSurfaceNode()->getContentSize();
        int marks = 0;
        for (float y = 2; y < seen.height - 2; y += 2)
            for (float x = 2; x < seen.width - 2; x += 2)
                marks += pixelOf(frame, canvasToWindow(Vec2(x, y))) != Color3B(255, 255, 255) ? 1 : 0;
        return marks;
    };
    EXPECT_GT(marksOverCanvas(), 0);
    EXPECT_TRUE(AdManager::IsBannerShown());
    EXPECT_FALSE(canvas()->getIsInteractive());
    tapToStart();
    EXPECT_FALSE(AdManager::IsBannerShown());
    EXPECT_TRUE(canvas()->getIsInteractive());
    EXPECT_EQ(marksOverCanvas(), 0);
}

// --- The turn ---

TEST_F(DrawingScreenTest, TheTurnRecordsTheWordAndOnlyWhatIsLeftOnTheCanvas) {
    drawFramesSeen();
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    chooseWord("flower", 2, 3);
    ASSERT_NE(overlay(), nullptr);
    tapToStart();
    ASSERT_TRUE(canvas()->getIsInteractive());

    drawOnCanvas(share(0.1f, 0.15f), share(0.9f, 0.15f));
    tapNode(swatch(1));
    tapNode(controls()->getPencilButton());
    tapNode(controls()->getPencilSizePanel()->getSizeButton(3));
    drawOnCanvas(share(0.1f, 0.5f), share(0.9f, 0.5f));
    tapNode(controls()->getUndoButton());
    frames(4);
    tapNode(controls()->getTrashButton());
    frames(12);
    ASSERT_TRUE(tapYes());
    frames(80);
    drawOnCanvas(share(0.1f, 0.85f), share(0.9f, 0.85f));
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getSendButton());
    frames(12);

    EXPECT_EQ(submits.count, 1);
    EXPECT_FALSE(canvas()->getIsInteractive());

    DrawingParser parser;
    parser.setData(recorder()->getDrawingForSubmit());
    ASSERT_TRUE(parser.getIsValid());
    EXPECT_EQ(parser.getWord(), "flower");
    EXPECT_EQ(parser.getDifficulty(), 3);
    EXPECT_EQ(parser.getDifficultyClass(), 2);
    DrawingParser::Commands commands;
    parser.step(0, commands, true);
    std::vector<float> downs;
    int trashes = 0;
    for (const auto& command : commands) {
        if (command->type == 4) downs.push_back(command->y);
        if (command->type == 12) ++trashes;
    }
    EXPECT_EQ(trashes, 1);
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_NEAR(downs[0], share(0, 0.15f).y, 2);
    EXPECT_NEAR(downs[1], share(0, 0.85f).y, 2);

    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_TRUE(inkedAt(picture, share(0.5f, 0.85f)));
    EXPECT_FALSE(inkedAt(picture, share(0.5f, 0.15f)));
    EXPECT_FALSE(inkedAt(picture, share(0.5f, 0.5f)));
}

// The send's screenshot is still being saved when the board goes (a loaded machine writes it late):
// the send confirmation it hid goes with the fresh start that ends the test, which fails the test when a
// text outlives the director.
TEST_F(DrawingScreenTest, ASendWhoseScreenshotIsStillBeingSavedLeavesNothingShownBehind) {
    auto answer = std::make_shared<SocialShareHelper::ScreenShotDone>();
    SocialShareHelper::GetLinks().captureScreen = [answer](SocialShareHelper::ScreenShotDone done,
                                                           const std::string&) { *answer = done; };
    chooseWord();
    tapToStart();
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getSendButton());
    frames(2);
    ASSERT_TRUE(*answer) << "the screenshot is asked for";
    EXPECT_TRUE(SocialShareHelper::IsScreenShotPending());
    EXPECT_EQ(sendConfirmation(), nullptr);
}

// A drawing board whose overlay cannot be made.
class BoardWithoutOverlay : public GameboardDrawingScreen {
public:
    static BoardWithoutOverlay* create() {
        auto* board = new BoardWithoutOverlay();
        board->init();
        board->autorelease();
        return board;
    }
    void createInfoView() override { replaceInfoView(static_cast<GameboardDrawingInfoView*>(nullptr)); }
};

TEST_F(DrawingScreenTest, ABoardWithoutItsOverlayStillShowsAndTakesNoTap) {
    panelstest::NotificationLog starts({GameboardNotificationNames::TapToStart});
    BoardWithoutOverlay* bare = BoardWithoutOverlay::create();
    scene->addChild(bare);
    bare->screenWillAppear();
    bare->screenDidAppear();
    frames(3);
    EXPECT_EQ(bare->getDrawingAreaNode(), canvas());
    EXPECT_EQ(bare->getInfoView(), nullptr);
    tapAt(middle());
    frames(3);
    EXPECT_EQ(starts.count, 0);
    bare->screenWillDisappear();
    bare->screenDidDisappear();
}

}  // namespace
