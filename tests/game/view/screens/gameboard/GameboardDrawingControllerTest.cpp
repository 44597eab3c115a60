#include "game/model/gameboard/controller/GameboardDrawingController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DrawingTurnFixture.h"
#include "XTracker.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/panels/ColorShopStandInController.h"

using namespace cocos2d;
using boardtest::DrawingTurnFixture;

namespace {

class DrawingControllerTest : public DrawingTurnFixture {
protected:
    // The word of the track as it stands; empty when the track has no word block.
    std::string trackWord() {
        DrawingParser parser;
        parser.setData(recorder()->getDrawingForSubmit());
        return parser.getWord();
    }
    int trackPenDowns() {
        DrawingParser parser;
        parser.setData(recorder()->getDrawingForSubmit());
        DrawingParser::Commands commands;
        parser.step(0, commands, true);
        int downs = 0;
        for (const auto& command : commands) downs += command->type == 4 ? 1 : 0;
        return downs;
    }
    void startDrawing() {
        chooseWord();
        tap(160, 300);
        frames(3);
    }
};

TEST_F(DrawingControllerTest, ASecondUndoFindsNothingToTakeBack) {
    startDrawing();
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    drawOnCanvas(Vec2(30, 160), Vec2(290, 160));
    ASSERT_EQ(trackPenDowns(), 2);
    tapNode(controls()->getUndoButton());
    EXPECT_EQ(trackPenDowns(), 1);
    const std::vector<char> afterFirst = recorder()->getDrawingForSubmit();
    // The undo button is off now; the canvas's undo request reaches the controller all the same.
    drawing->undo();
    EXPECT_EQ(recorder()->getDrawingForSubmit(), afterFirst);
}

TEST_F(DrawingControllerTest, AnUndoAfterACancelledSendBeforeAnyStrokeKeepsTheWord) {
    startDrawing();
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getCancelButton());
    frames(12);
    tapNode(controls()->getUndoButton());
    EXPECT_EQ(trackWord(), "flower");
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    EXPECT_EQ(trackWord(), "flower");
    EXPECT_EQ(trackPenDowns(), 1);
}

TEST_F(DrawingControllerTest, ATapToStartBeforeAnyWordIsIgnored) {
    gameboard->setState(GameboardModel::STATE_WORD_SELECT, false, false);
    gameboard->setWord("flower");
    gameboard->setState(GameboardModel::STATE_DRAWING, false, false);
    frames(3);
    post(GameboardNotificationNames::TapToStart);
    EXPECT_FALSE(recorder()->isRecording());
    EXPECT_FALSE(canvas()->getIsInteractive());
}

TEST_F(DrawingControllerTest, ALongFrameAdvancesTheTrackByOneSixtieth) {
    startDrawing();
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    const double before = recorder()->getElapsedTime();
    stepFrame(0.5f);
    EXPECT_NEAR(recorder()->getElapsedTime() - before, 1.0 / 60, 0.002);
}

TEST_F(DrawingControllerTest, ASecondWordSelectionKeepsOneFrameUpdate) {
    startDrawing();
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    post(GameboardNotificationNames::SelectWord);
    const double before = recorder()->getElapsedTime();
    stepFrame(0.1f);
    EXPECT_NEAR(recorder()->getElapsedTime() - before, 0.1, 0.002);
}

TEST_F(DrawingControllerTest, TheShopKeepsTheBoardTheRecordingAndTheUndo) {
    startDrawing();
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    drawOnCanvas(Vec2(30, 160), Vec2(290, 160));
    GameboardDrawingInfoView* before = overlay();
    const cctest::RgbaImage picture = canvasPicture();
    const std::vector<char> track = recorder()->getDrawingForSubmit();

    tapNode(overlay()->getColorSelectPanel()->getPlusButton());
    frames(12);
    ASSERT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    auto* shop = static_cast<ColorShopStandInController*>(gameboard->getCurrentController());
    shop->onBack();
    frames(12);

    ASSERT_EQ(gameboard->getState(), GameboardModel::STATE_DRAWING);
    EXPECT_FALSE(gameboard->getReturningFromShop());
    EXPECT_EQ(overlay(), before);
    EXPECT_TRUE(recorder()->isRecording());
    EXPECT_EQ(recorder()->getDrawingForSubmit(), track);
    EXPECT_EQ(differingPixels(canvasPicture(), picture), 0);
    tapNode(controls()->getUndoButton());
    EXPECT_EQ(trackPenDowns(), 1);
}

TEST_F(DrawingControllerTest, TheNextTurnHasOneFreshOverlayAndAWhiteCanvas) {
    startDrawing();
    drawOnCanvas(Vec2(30, 40), Vec2(290, 40));
    // The main screen stands in for the games between the turns.
    gameboard->setState(GameboardModel::STATE_MAIN, false, false);
    ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
    frames(12);
    chooseWord("house", 1, 1);
    int overlays = 0;
    for (Node* child : board()->getContainer()->getChildren()) overlays += child->getTag() == 2 ? 1 : 0;
    EXPECT_EQ(overlays, 1);
    EXPECT_TRUE(overlay()->isTapToArmed());
    EXPECT_EQ(inkedPixels(canvasPicture()), 0);
}

TEST_F(DrawingControllerTest, ATapDuringTheSlideStartsTheTurnAtMostOnce) {
    panelstest::NotificationLog starts({GameboardNotificationNames::TapToStart});
    gameboard->setState(GameboardModel::STATE_WORD_SELECT, false, false);
    gameboard->setWord("flower");
    gameboard->setState(GameboardModel::STATE_DRAWING, true, false);
    post(GameboardNotificationNames::SelectWord);
    stepFrame(0.03f);
    tap(160, 300);
    stepFrame(0.03f);
    tap(160, 300);
    frames(12);
    tap(160, 300);
    frames(3);
    EXPECT_LE(starts.count, 1);
}

TEST_F(DrawingControllerTest, StartingTheTurnReportsTheGameStart) {
    XTracker::GetTracker()->ClearLoggedCounts();
    chooseWord();
    bool found = false;
    for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
        found = found || (call.counter == "yon_qst" && call.kingdom == "game_draw" && call.phylum == "game_start");
    }
    EXPECT_TRUE(found);
}

}  // namespace
