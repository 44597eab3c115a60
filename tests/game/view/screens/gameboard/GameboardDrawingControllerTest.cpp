#include "game/model/gameboard/controller/GameboardDrawingController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "2d/SpriteFrameCache.h"
#include "BombShopController.h"
#include "BombShopMenu.h"
#include "BombShopScene.h"
#include "Catalogue.h"
#include "ColorShopMenu.h"
#include "CurrencyConfig.h"
#include "DrawingTurnFixture.h"
#include "GameDataManager.h"
#include "SocialShareHelper.h"
#include "TitleBar.h"
#include "XTracker.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/view/BaseScene.h"
#include "support/AsyncTasks.h"
#include "support/GoldenImage.h"
#include "ui/ScrollView.h"
#include "EventManager.h"
#include "GameConstants.h"
#include "game/view/drawingtools/ToolUndoEvent.h"
#include "../bench/RecordedDrawings.h"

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
        tapToStart();
    }
    // The drawer's game, active as the word choice leaves it.
    void activateGame() {
        if (!GameDataManager::GetInstance()->GetGameData(kGameKey)) {
            auto* game = new GameData();
            game->SetGameKey(kGameKey);
            game->GetUser(1).UserID = 11;
            game->GetUser(2).UserID = 22;
            game->SetCurrentPlayer(1);
            GameDataManager::GetInstance()->AddNewGameToList(game);
        }
        GameDataManager::GetInstance()->SetActiveGameID(kGameKey);
    }
    void TearDown() override {
        DrawingTurnFixture::TearDown();
        GameDataManager::GetInstance()->SetActiveGameID("");
        GameDataManager::GetInstance()->Clear();
    }
    // The turn left for the main screen, as a player backing out of the board.
    void leaveTheTurn() {
        gameboard->setState(GameboardModel::STATE_MAIN, false, false);
        ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
        frames(12);
    }
    std::vector<char> keptFile() const {
        std::ifstream in(folder.path() + "ar-" + kGameKey + "-0.bin", std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The commands of the recorded track, in order, the end of the track left out.
    std::vector<uint32_t> trackTypes() {
        DrawingParser parser;
        parser.setData(recorder()->getDrawingForSubmit());
        DrawingParser::Commands commands;
        parser.step(0, commands, true);
        std::vector<uint32_t> types;
        for (const auto& command : commands) {
            if (command->type != DrawingCommand::END_OF_TRACK) types.push_back(command->type);
        }
        return types;
    }

    static constexpr const char* kGameKey = "11:game_kept";
};

// --- The drawing kept in its file ---

TEST_F(DrawingControllerTest, EveryStrokeEndKeepsTheTrackAndTheNextTurnOfTheGamePutsItBack) {
    activateGame();
    chooseWord("flower", 2, 3);
    tapToStart();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.18f));
    EXPECT_EQ(keptFile(), recorder()->getDrawingForSubmit()) << "the game writes the file at the pen up";
    tapNode(swatch(1));
    drawOnCanvas(share(0.12f, 0.75f), share(0.88f, 0.27f));
    frames(4);
    const std::vector<char> kept = recorder()->getDrawingForSubmit();
    EXPECT_EQ(keptFile(), kept);
    const cctest::RgbaImage picture = canvasPicture();

    leaveTheTurn();
    activateGame();
    // Another word is taken this time: the kept drawing brings its own.
    chooseWord("house", 1, 1);
    EXPECT_EQ(gameboard->getWord(), "flower");
    ASSERT_EQ(inkedPixels(canvasPicture()), 0) << "the next turn starts on a white canvas";
    tap(160, 300);
    frames(80);
    EXPECT_EQ(recorder()->getDrawingForSubmit(), kept) << "the drawing is back byte for byte";
    EXPECT_EQ(differingPixels(canvasPicture(), picture), 0) << "and on the canvas as it was";
    EXPECT_EQ(trackWord(), "flower");

    drawOnCanvas(share(0.09f, 0.48f), share(0.91f, 0.48f));
    const std::vector<char> drawnOn = recorder()->getDrawingForSubmit();
    ASSERT_GT(drawnOn.size(), kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), drawnOn.begin())) << "the player draws on after it";
    EXPECT_EQ(trackPenDowns(), 3);
    EXPECT_EQ(keptFile(), drawnOn);
}

TEST_F(DrawingControllerTest, AnUndoTakesTheStrokeOutOfTheKeptFileToo) {
    activateGame();
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
    const std::vector<char> oneStroke = recorder()->getDrawingForSubmit();
    drawOnCanvas(share(0.09f, 0.48f), share(0.91f, 0.48f));
    tapNode(controls()->getUndoButton());
    EXPECT_EQ(recorder()->getDrawingForSubmit(), oneStroke);
    EXPECT_EQ(keptFile(), oneStroke);
}

// The kept drawing brought back on a landscape window: it has no earlier picture of its own, so an undo
// right after it takes nothing back, from the canvas or the track; the next stroke is taken back alone.
class KeptDrawingUndoTest : public DrawingControllerTest {
protected:
    viewtest::Window boardWindow() const override { return {960, 640}; }
};

TEST_F(KeptDrawingUndoTest, AnUndoRightAfterTheKeptDrawingReturnsLeavesCanvasAndTrackAsTheTrackDraws) {
    activateGame();
    chooseWord();
    tapToStart();
    drawOnCanvas(share(0.27f, 0.31f), share(0.78f, 0.41f));
    tapNode(swatch(1));
    drawOnCanvas(share(0.3f, 0.66f), share(0.75f, 0.47f));
    frames(4);
    const std::vector<char> kept = recorder()->getDrawingForSubmit();
    ASSERT_EQ(keptFile(), kept);
    leaveTheTurn();
    activateGame();
    chooseWord("house", 1, 1);
    tapToStart();
    frames(80);
    ASSERT_EQ(recorder()->getDrawingForSubmit(), kept);
    const cctest::RgbaImage returned = canvasPicture();
    ASSERT_GT(inkedPixels(returned), 0);

    tapNode(controls()->getUndoButton());
    frames(2);
    EXPECT_EQ(differingPixels(canvasPicture(), returned), 0) << "the canvas keeps the kept drawing";
    EXPECT_EQ(recorder()->getDrawingForSubmit(), kept) << "and so does the track";
    EXPECT_EQ(keptFile(), kept);

    drawOnCanvas(share(0.27f, 0.52f), share(0.78f, 0.52f));
    ASSERT_NE(recorder()->getDrawingForSubmit(), kept);
    ASSERT_GT(differingPixels(canvasPicture(), returned), 0);
    tapNode(controls()->getUndoButton());
    frames(2);
    EXPECT_EQ(differingPixels(canvasPicture(), returned), 0) << "the next stroke alone is taken back";
    // The pen settings the canvas sent before that stroke stay: they draw nothing.
    const std::vector<char> undone = recorder()->getDrawingForSubmit();
    ASSERT_GE(undone.size(), kept.size());
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), undone.begin()));
    EXPECT_EQ(trackPenDowns(), 2);
    EXPECT_EQ(keptFile(), undone);
}

// --- The drawer's canvas and the track it sends ---

// The track as the next turn of the game puts it back (the game's own replay of a kept drawing): it
// waits in the turn's file, and the canvas draws it whole before it takes touches.
class DrawnCanvasTest : public DrawingControllerTest {
protected:
    void TearDown() override {
        DrawingControllerTest::TearDown();
        GameConstants::SetInkMaxSize(0);
    }
    void keep(const std::vector<char>& track) {
        std::ofstream out(folder.path() + "ar-" + kGameKey + "-0.bin", std::ios::binary | std::ios::trunc);
        out.write(track.data(), static_cast<std::streamsize>(track.size()));
    }
    // The next turn of the game, started; the frames from the tap until the canvas takes touches.
    int nextTurnUntilTouchesTaken(int most) {
        leaveTheTurn();
        activateGame();
        chooseWord("house", 1, 1);
        tapAt(centre(overlay()->getTapToPanel()));
        int frames = 0;
        while (frames < most && !canvas()->getIsInteractive()) {
            tick();
            ++frames;
            onRestoringFrame(frames);
        }
        return frames;
    }
    virtual void onRestoringFrame(int) {}
};

enum class BeforeTheSend { Nothing, Undo, Trash };

struct CancelledSendCase {
    const char* name;
    BeforeTheSend before;
    // The strokes the track holds at the end.
    int strokes;
};

class CancelledSendUndoTest : public DrawnCanvasTest, public ::testing::WithParamInterface<CancelledSendCase> {};

// Two strokes, what the case does, done, cancel, undo: what the canvas shows is what the track draws.
TEST_P(CancelledSendUndoTest, TheCanvasIsTheTracksReplay) {
    activateGame();
    chooseWord();
    tapToStart();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.3f));
    tapNode(swatch(1));
    drawOnCanvas(share(0.12f, 0.75f), share(0.88f, 0.27f));
    if (GetParam().before == BeforeTheSend::Undo) tapNode(controls()->getUndoButton());
    if (GetParam().before == BeforeTheSend::Trash) {
        tapNode(controls()->getTrashButton());
        frames(12);
        ASSERT_TRUE(tapYes());
        frames(80);
    }
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getCancelButton());
    frames(12);
    tapNode(controls()->getUndoButton());
    frames(4);
    EXPECT_EQ(trackPenDowns(), GetParam().strokes);
    const cctest::RgbaImage shown = canvasPicture();
    const std::vector<char> track = recorder()->getDrawingForSubmit();
    keep(track);

    const int frames = nextTurnUntilTouchesTaken(300);
    ASSERT_TRUE(canvas()->getIsInteractive()) << frames;
    EXPECT_EQ(recorder()->getDrawingForSubmit(), track);
    EXPECT_EQ(differingPixels(canvasPicture(), shown), 0) << "the canvas showed what the track draws";
}

INSTANTIATE_TEST_SUITE_P(Sends, CancelledSendUndoTest,
                         ::testing::Values(CancelledSendCase{"StrokesOnly", BeforeTheSend::Nothing, 1},
                                           CancelledSendCase{"AnUndo", BeforeTheSend::Undo, 1},
                                           CancelledSendCase{"ATrash", BeforeTheSend::Trash, 2}),
                         [](const ::testing::TestParamInfo<CancelledSendCase>& info) {
                             return std::string(info.param.name);
                         });

struct KeptDrawingCase {
    const char* name;
    // The ink allowance the drawing was made with, and the one it comes back under.
    int drawnKilobytes;
    int allowanceKilobytes;
};

// A drawing kept in its file, all the ink of its allowance used (358 strokes under the default
// allowance, over a thousand under the largest), comes back whole on the next start of the turn within
// 300 frames, each frame within the canvas's budget, an undo asked for meanwhile included; then a
// stroke shows in the frame it is made.
class KeptDrawingReturnTest : public DrawnCanvasTest, public ::testing::WithParamInterface<KeptDrawingCase> {
protected:
    void onRestoringFrame(int frame) override {
        GLAndroidSurface* surface = canvas()->getSurfaceNode();
        EXPECT_LE(surface->getFastFrameBytes(), GLAndroidSurface::kFastPlayFrameBytes + surface->getLayerBytes())
            << "frame " << frame;
        if (frame != 10) return;
        ToolUndoEvent undo;
        EventManager::GetInstance()->FireEvent(&undo);
    }
};

TEST_P(KeptDrawingReturnTest, ComesBackWholeWithinItsFramesThenDrawsAtOnce) {
    drawFramesSeen();
    activateGame();
    chooseWord();
    const cocos2d::Size visible = canvas()->GetDrawingVisibleArea();
    const std::vector<char> kept =
        fullInkDrawing(GetParam().drawnKilobytes, "flower", 60, visible.width, visible.height);
    GameConstants::SetInkMaxSize(GetParam().allowanceKilobytes);
    recorder()->resizeBufferSizeFromConfig(GetParam().allowanceKilobytes);
    keep(kept);

    const int taken = nextTurnUntilTouchesTaken(300);
    ASSERT_TRUE(canvas()->getIsInteractive()) << "not whole after " << taken << " frames";
    EXPECT_EQ(recorder()->getDrawingForSubmit(), kept) << "the undo asked for took nothing back";
    const cctest::RgbaImage whole = canvasPicture();
    EXPECT_GT(inkedPixels(whole), 0);
    tick(), tick();
    EXPECT_EQ(differingPixels(canvasPicture(), whole), 0) << "nothing was left to draw";

    const cocos2d::Vec2 at = share(0.5f, 0.9f);
    ASSERT_FALSE(inkedAt(whole, at));
    // The first touch on a page this full of ink brings the low-ink warning and ends there.
    const cocos2d::Vec2 first = canvasToWindow(share(0.2f, 0.9f));
    tap(first.x, first.y);
    frames(4);
    ASSERT_NE(canvas()->getInkMeter(), nullptr) << "the warning was shown";
    const cocos2d::Vec2 p = canvasToWindow(at);
    down(p.x, p.y);
    move(p.x + 12, p.y);
    EXPECT_NE(pixelAt(p.x + 6, p.y), cocos2d::Color3B::WHITE) << "the stroke shows in its frame";
    up(p.x + 12, p.y);
}

INSTANTIATE_TEST_SUITE_P(Drawings, KeptDrawingReturnTest,
                         ::testing::Values(KeptDrawingCase{"DefaultAllowance", 64, 65},
                                           KeptDrawingCase{"LargestAllowance", 198, 199}),
                         [](const ::testing::TestParamInfo<KeptDrawingCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Sending while the page tears ---

// Trash, yes, and the send confirmed before the tear's second is over: the track ends on the clear,
// the board's picture shows the cleared page, and nothing drawn afterwards reaches canvas or track.
TEST_F(DrawingControllerTest, ASendDuringThePageTearSendsTheClearedPageAndTakesNoMoreStrokes) {
    drawFramesSeen();
    SocialShareHelper::Reset();
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.18f));
    drawOnCanvas(share(0.12f, 0.75f), share(0.88f, 0.27f));
    tapNode(controls()->getTrashButton());
    frames(12);
    ASSERT_TRUE(tapYes());
    frames(2);
    ASSERT_NE(canvas()->getChildByName("pgtear"), nullptr) << "the page tears";
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getSendButton());
    // The picture is taken at a drawn frame and written on the pool's file worker; its answer comes at
    // the frame after the write.
    for (int i = 0; i < 10 && SocialShareHelper::IsScreenShotPending(); ++i) {
        frames(1);
        cctest::finishQueuedTasks(cocos2d::AsyncTaskPool::TaskType::TASK_IO);
    }
    ASSERT_FALSE(SocialShareHelper::IsScreenShotPending());
    const std::vector<char> sent = recorder()->getDrawingForSubmit();
    ASSERT_FALSE(trackTypes().empty());
    EXPECT_EQ(trackTypes().back(), 12u) << "the sent track ends on the clear";

    cctest::RgbaImage shot;
    ASSERT_TRUE(cctest::readPng(SocialShareHelper::GetScreenShotFileName(), shot));
    const Vec2 topLeft = framePoint(canvasToWindow(Vec2(2, 2)));
    const Vec2 bottomRight = framePoint(canvasToWindow(
        Vec2(canvas()->GetDrawingVisibleArea().width - 2, canvas()->GetDrawingVisibleArea().height - 2)));
    int inked = 0;
    for (int y = static_cast<int>(bottomRight.y); y <= static_cast<int>(topLeft.y); ++y) {
        for (int x = static_cast<int>(topLeft.x); x <= static_cast<int>(bottomRight.x); ++x) {
            inked += isWhite(shot, x, shot.height - 1 - y) ? 0 : 1;
        }
    }
    EXPECT_EQ(inked, 0) << "the picture shows the cleared page, without the tear";

    frames(80);
    drawOnCanvas(share(0.09f, 0.48f), share(0.91f, 0.48f));
    EXPECT_FALSE(canvas()->getIsInteractive());
    EXPECT_EQ(recorder()->getDrawingForSubmit(), sent);
    EXPECT_EQ(inkedPixels(canvasPicture()), 0);
}

// The board's picture is still being taken when the turn's controller goes (the gameboard model was
// its only owner, the board already left): the picture's late answer finds nothing to send and leaves the
// game as it was.
TEST_F(DrawingControllerTest, APictureThatEndsAfterTheTurnIsGoneSendsNothing) {
    SocialShareHelper::Reset();
    std::function<void(bool, const std::string&)> heldAnswer;
    SocialShareHelper::GetLinks().captureScreen = [&heldAnswer](SocialShareHelper::ScreenShotDone done,
                                                                const std::string&) { heldAnswer = done; };
    activateGame();
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.18f));
    tapNode(controls()->getDoneButton());
    frames(12);
    ASSERT_NE(sendConfirmation(), nullptr);
    tapNode(sendConfirmation()->getSendButton());
    ASSERT_TRUE(heldAnswer) << "the picture is asked for";
    const int turns = GameDataManager::GetInstance()->GetGameData(kGameKey)->GetTotalTurns();

    // The game leaves the board, then the controller goes.
    gameboard->setState(GameboardModel::STATE_NONE, false, false);
    ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
    frames(3);
    gameboard->setController(GameboardModel::STATE_DRAWING, nullptr);
    drawing = nullptr;
    GameDataManager::GetInstance()->SetActiveGameID(kGameKey);
    heldAnswer(true, "late.png");
    SocialShareHelper::GetLinks() = SocialShareHelper::Links();
    SocialShareHelper::Reset();

    EXPECT_FALSE(SocialShareHelper::IsScreenShotPending());
    EXPECT_EQ(GameDataManager::GetInstance()->GetGameData(kGameKey)->GetTotalTurns(), turns)
        << "no turn is sent for a controller that is gone";
}

TEST_F(DrawingControllerTest, ASecondUndoFindsNothingToTakeBack) {
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
    drawOnCanvas(share(0.09f, 0.48f), share(0.91f, 0.48f));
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
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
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
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
    const double before = recorder()->getElapsedTime();
    stepFrame(0.5f);
    EXPECT_NEAR(recorder()->getElapsedTime() - before, 1.0 / 60, 0.002);
}

TEST_F(DrawingControllerTest, ASecondWordSelectionKeepsOneFrameUpdate) {
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
    post(GameboardNotificationNames::SelectWord);
    const double before = recorder()->getElapsedTime();
    stepFrame(0.1f);
    EXPECT_NEAR(recorder()->getElapsedTime() - before, 0.1, 0.002);
}

// The palette's "+" opens the bomb shop with the colour packs alone (no bomb packs, no bomb counter, a
// list 1.02 colour menus tall); back returns to the same board, recording and undo.
TEST_F(DrawingControllerTest, TheShopKeepsTheBoardTheRecordingAndTheUndo) {
    // The shop's page: its background and its title bar's art.
    for (const char* sheet : {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist",
                              "SpriteSheets/768x1024/Graphic.plist", "SpriteSheets/768x1024/LoadScreen.plist",
                              "UIAtlas.plist", "BGAtlas.plist"})
        cocos2d::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    CurrencyConfig::init(gameserver::Catalogue::DefaultProducts());
    startDrawing();
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
    drawOnCanvas(share(0.09f, 0.48f), share(0.91f, 0.48f));
    GameboardDrawingInfoView* before = overlay();
    const cctest::RgbaImage picture = canvasPicture();
    const std::vector<char> track = recorder()->getDrawingForSubmit();

    tapNode(overlay()->getColorSelectPanel()->getPlusButton());
    frames(12);
    ASSERT_EQ(gameboard->getState(), GameboardModel::STATE_BOMB_SHOP);
    auto* shopScreen =
        dynamic_cast<BombShopScene*>(ScreenManager::sharedManager()->getNavController()->getCurrentNode());
    ASSERT_NE(shopScreen, nullptr);
    ASSERT_NE(shopScreen->getColorMenu(), nullptr);
    EXPECT_EQ(shopScreen->getBombMenu(), nullptr);
    EXPECT_EQ(shopScreen->getBaseScene()->getTitleBar()->getBombLabel(), nullptr);
    // The list is 1.02 colour menus tall, or as tall as the view when that is taller.
    const auto* list = shopScreen->getBaseScene()->getScrollView();
    EXPECT_FLOAT_EQ(
        list->getInnerContainerSize().height,
        std::max(1.02f * shopScreen->getColorMenu()->getContentSize().height, list->getContentSize().height));
    // The colour packs start at the top of the list, however short it is.
    EXPECT_FLOAT_EQ(shopScreen->getColorMenu()->getPositionY(),
                    list->getInnerContainerSize().height - BaseScene::kRowGap);
    auto* shop = static_cast<BombShopController*>(gameboard->getCurrentController());
    shop->onBackButton(nullptr);
    frames(12);
    CurrencyConfig::Reset();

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
    drawOnCanvas(share(0.09f, 0.12f), share(0.91f, 0.12f));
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
    tapToStart();
    EXPECT_LE(starts.count, 1);
}

TEST_F(DrawingControllerTest, StartingTheTurnReportsTheGameStart) {
    XTracker::GetTracker()->ClearLoggedCounts();
    chooseWord();
    bool found = false;
    for (const auto& call : XTracker::GetTracker()->GetLoggedCounts()) {
        found = found ||
                (call.counter == "yon_qst" && call.kingdom == "game_draw" && call.phylum == "game_start");
    }
    EXPECT_TRUE(found);
}

}  // namespace
