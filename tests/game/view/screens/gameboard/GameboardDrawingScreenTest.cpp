#include "game/view/screens/gameboard/GameboardDrawingScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AdManager.h"
#include "DrawingTurnFixture.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/drawingtools/DrawingToolSize.h"

using namespace cocos2d;
using boardtest::DrawingTurnFixture;

namespace {

class DrawingScreenTest : public DrawingTurnFixture {};

// --- Fitting on each phone ---

struct ScreenFitCase {
    const char* name;
    int width, height;
    int canvasTop;
    Size canvas;
    float drawingY;
};

class DrawingScreenFitTest : public DrawingTurnFixture, public ::testing::WithParamInterface<ScreenFitCase> {};

TEST_P(DrawingScreenFitTest, TheCanvasHangsUnderTheColourPanel) {
    const ScreenFitCase& c = GetParam();
    closeGame();
    useView(c.width, c.height);
    openGame();
    chooseWord();
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(canvas()->GetDrawingArea(), c.canvas);
    EXPECT_EQ(board()->getDrawingPosition().y, c.drawingY);
    EXPECT_EQ(board()->getDrawingPosition().y + board()->getFittedDrawingSize().height, c.canvasTop);
}

const ScreenFitCase kScreenFits[] = {
    {"Phone568", 320, 568, 504, Size(320, 333), 171},
    {"Phone480", 320, 480, 421, Size(320, 333), 88},
    {"Tablet", 768, 1024, 937, Size(768, 799), 138},
};

INSTANTIATE_TEST_SUITE_P(Views, DrawingScreenFitTest, ::testing::ValuesIn(kScreenFits),
                         [](const ::testing::TestParamInfo<ScreenFitCase>& info) { return info.param.name; });

TEST_F(DrawingScreenTest, BeforeTheTapTheCardCoversTheBoardAndAfterItTheCanvasShows) {
    chooseWord();
    ASSERT_NE(overlay(), nullptr);
    // Below the title bar, white but for the card.
    EXPECT_EQ(pixelAt(160, 5), Color3B(255, 255, 255));
    EXPECT_TRUE(AdManager::IsBannerShown());
    tap(160, 300);
    frames(3);
    EXPECT_FALSE(AdManager::IsBannerShown());
    EXPECT_EQ(pixelAt(160, 5), Color3B(219, 224, 219));
    EXPECT_EQ(pixelAt(160, 300), Color3B(255, 255, 255));
}

// --- The turn ---

TEST_F(DrawingScreenTest, TheTurnRecordsTheWordAndOnlyWhatIsLeftOnTheCanvas) {
    panelstest::NotificationLog submits({GameboardNotificationNames::SubmitDrawingTest});
    chooseWord("flower", 2, 3);
    ASSERT_NE(overlay(), nullptr);
    tap(160, 300);
    frames(3);
    ASSERT_TRUE(canvas()->getIsInteractive());

    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    tapNode(swatch(1));
    tapNode(controls()->getPencilButton());
    tapNode(controls()->getPencilSizePanel()->getSizeButton(3));
    drawOnCanvas(Vec2(30, 160), Vec2(290, 160));
    tapNode(controls()->getUndoButton());
    frames(4);
    tapNode(controls()->getTrashButton());
    frames(12);
    tapAt(yesButton());
    frames(80);
    drawOnCanvas(Vec2(30, 280), Vec2(290, 280));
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
    EXPECT_NEAR(downs[0], 40, 2);
    EXPECT_NEAR(downs[1], 280, 2);

    const cctest::RgbaImage picture = canvasPicture();
    EXPECT_FALSE(isWhite(picture, 160, 280));
    EXPECT_TRUE(isWhite(picture, 160, 40));
    EXPECT_TRUE(isWhite(picture, 160, 160));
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
    tap(160, 300);
    frames(3);
    EXPECT_EQ(starts.count, 0);
    bare->screenWillDisappear();
    bare->screenDidDisappear();
}

}  // namespace
