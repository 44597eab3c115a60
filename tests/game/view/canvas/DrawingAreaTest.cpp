#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DrawingAreaFixture.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"

using namespace cocos2d;

namespace {

// A drawing track written record by record, each one tick after the one before.
class TrackBuilder {
public:
    TrackBuilder() { bytes = {char(0xB3), 2}; }

    TrackBuilder& size(int w, int h) {
        put(0x13);
        u16(w);
        u16(h);
        return *this;
    }
    TrackBuilder& tool(int id) {
        put(0xE3);
        put(id);
        return *this;
    }
    TrackBuilder& penSizeClass(uint32_t sizeClass) {
        put(0x23);
        u16(sizeClass >> 16);
        u16(sizeClass & 0xFFFF);
        return *this;
    }
    TrackBuilder& colour(int c) {
        put(0x33);
        u16(c);
        return *this;
    }
    TrackBuilder& stroke(const std::vector<Vec2>& points) {
        moveTo(points.front());
        put(0x43);
        for (size_t i = 1; i < points.size(); ++i) moveTo(points[i]);
        put(0x53);
        return *this;
    }

    std::vector<char> bytes;

private:
    void put(int b) { bytes.push_back(static_cast<char>(b)); }
    void u16(int v) {
        put((v >> 8) & 0xFF);
        put(v & 0xFF);
    }
    void moveTo(const Vec2& p) {
        put(0x83);
        u16(static_cast<int>(p.x) - m_x);
        u16(static_cast<int>(p.y) - m_y);
        m_x = static_cast<int>(p.x);
        m_y = static_cast<int>(p.y);
    }
    int m_x = 0;
    int m_y = 0;
};

class DrawingAreaTest : public DrawingAreaFixture {
protected:
    size_t countOf(uint32_t type) const { return std::count(board->types.begin(), board->types.end(), type); }

    // Fills the track to exactly the given size with small moves.
    void fillTrackTo(uint32_t size) {
        DrawingRecorder* recorder = m_gameboard->getDrawingRecorder();
        while (recorder->getTrack().getSize() < size) {
            const uint32_t left = size - recorder->getTrack().getSize();
            DrawingCommand move(DrawingCommand::PEN_MOVE);
            // A 4-bit move is two bytes, an 8-bit one three.
            move.x = static_cast<float>(m_fillX += (left == 3 ? 50 : 1));
            recorder->recordCommand(&move);
        }
    }

    // Whether the pixel row under canvas point row y holds ink.
    bool rowHasInk(const cctest::RgbaImage& canvas, float y) {
        const int row = static_cast<int>(y * canvas.width / kSide);
        for (int x = 0; x < canvas.width; ++x) {
            if (!isWhite(canvas, x, row)) return true;
        }
        return false;
    }

    int m_fillX = 0;
};

TEST_F(DrawingAreaTest, TheFirstTouchSendsTheCanvasSizeBeforeItsPenDown) {
    makeArea(true);
    board->start();
    tap(50, 50);
    ASSERT_FALSE(board->types.empty());
    EXPECT_EQ(board->types.front(), 1u);
    const auto down = std::find(board->types.begin(), board->types.end(), 4u);
    ASSERT_NE(down, board->types.end());
    tap(80, 80);
    EXPECT_EQ(countOf(1), 1u);
    EXPECT_EQ(countOf(4), 2u);
}

// The window's pixel columns either side of the canvas's right edge, and its first column, at their
// middles as a finger reports them.
TEST_F(DrawingAreaTest, ATouchAtTheRightEdgeIsNotClaimedAndOneAtTheLeftEdgeIs) {
    DrawingArea* area = makeArea(true);
    board->start();
    const float half = 0.5f / glView()->getScaleX();
    tap(kSide + half, 50);
    EXPECT_EQ(countOf(4), 0u);
    EXPECT_FALSE(area->isPenDown());
    tap(half, 50);
    EXPECT_EQ(countOf(4), 1u);
    tap(kSide - half, 50);
    EXPECT_EQ(countOf(4), 2u);
}

TEST_F(DrawingAreaTest, TwoSizesChosenBeforeAStrokeSendOneSizeCommand) {
    makeArea(true);
    board->start();
    tap(50, 50);
    board->sizes.clear();
    fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(3)));
    fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    tap(80, 80);
    EXPECT_EQ(board->sizes, std::vector<int>{DrawingToolSize::getToolSizeAt(2)});
}

// Choosing the canvas's clear colour as the pen colour erases.
TEST_F(DrawingAreaTest, TheClearColourErases) {
    DrawingArea* area = makeArea(true);
    board->start();
    fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    stroke(wave(10, 230, 100, 0));
    fire(ToolColorChangeEvent(0xFFFF));
    stroke(vertical(120, 20, 200));
    const cctest::RgbaImage canvas = canvasOf(area);
    EXPECT_TRUE(whiteAt(canvas, 120, 100));
    EXPECT_FALSE(whiteAt(canvas, 60, 100));
}

TEST_F(DrawingAreaTest, ReplayedInputReachesNoTarget) {
    DrawingArea* area = makeArea(false);
    area->setDrawingTarget(board,
                           static_cast<DrawingArea::TargetFunction>(&RecordingBoard::processDrawingCommand));
    area->setToolSize(DrawingToolSize::getToolSizeAt(2), false);
    area->setToolColor(0x001F, false);
    area->remotePenDown(20, 100);
    for (float x = 24; x < 200; x += 4) {
        area->penMove(x, 100, true);
        stepFrame(kFrame);
    }
    area->penUp();
    frames(4);
    EXPECT_TRUE(board->types.empty());
    EXPECT_FALSE(whiteAt(canvasOf(area), 100, 101));
}

// Without a stand-in the warning is the game's error dialog, on the running scene.
TEST_F(DrawingAreaTest, TheLowInkWarningIsTheErrorDialog) {
    ErrorPopup::ResetQueue();
    DrawingArea::GetLinks().showErrorMessage = nullptr;
    DrawingArea* area = makeArea(true);
    area->inkMeterCreateAndShowWarning(0.8f);
    int dialogs = 0;
    for (Node* child : director()->getRunningScene()->getChildren())
        dialogs += dynamic_cast<ErrorPopup*>(child) ? 1 : 0;
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(ErrorPopup::IsShowing());
    director()->getRunningScene()->removeAllChildren();
    ErrorPopup::ResetQueue();
}

// A replayed trash clears through the same call as the player's, which records the clear.
TEST_F(DrawingAreaTest, AReplayedTrashStillRecordsItsClear) {
    DrawingArea* area = makeArea(false);
    area->setDrawingTarget(board,
                           static_cast<DrawingArea::TargetFunction>(&RecordingBoard::processDrawingCommand));
    DrawingParser::Commands commands{boost::shared_ptr<DrawingCommand>(new DrawingCommand(12))};
    Size remote;
    feedReplayedCommands(area, commands, true, remote);
    EXPECT_EQ(board->types, std::vector<uint32_t>{12});
}

TEST_F(DrawingAreaTest, ReplayedStrokesAreNotHeldToTheInkLimit) {
    GameConstants::SetInkMaxSize(1);
    DrawingArea* area = makeArea(false);
    board->start();
    fillTrackTo(1200);
    area->setToolSize(DrawingToolSize::getToolSizeAt(2), false);
    area->remotePenDown(100, 100);
    area->penUp();
    frames(4);
    EXPECT_FALSE(whiteAt(canvasOf(area), 101, 101));
}

// 1 KB less the 32 bytes of margin is 992 bytes: a stroke is taken up to 991 bytes of track.
TEST_F(DrawingAreaTest, StrokesAreTakenUpTo991BytesOfAOneKilobyteAllowance) {
    GameConstants::SetInkMaxSize(1);
    makeArea(true);
    board->start();
    tap(20, 20);
    fillTrackTo(991);
    tap(50, 50);
    EXPECT_EQ(countOf(4), 2u);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].key, "low_ink_menu");
    EXPECT_EQ(metersMade, 1);
}

TEST_F(DrawingAreaTest, StrokesAreRefusedFrom992BytesOfAOneKilobyteAllowance) {
    GameConstants::SetInkMaxSize(1);
    DrawingArea* area = makeArea(true);
    board->start();
    tap(20, 20);
    fillTrackTo(992);
    const cctest::RgbaImage before = canvasOf(area);
    tap(150, 150);
    EXPECT_EQ(countOf(4), 1u);
    EXPECT_EQ(differingPixels(before, canvasOf(area)), 0) << "no dot for a refused pen down";

    // With the ink bar shown, the player is offered to send the drawing as it is.
    area->inkMeterCreateAndShowWarning(0.9f);
    tap(150, 150);
    EXPECT_EQ(countOf(4), 1u);
    ASSERT_EQ(popups.size(), 2u);
    EXPECT_EQ(popups[1].key, "out_of_ink_menu");
    EXPECT_EQ(popups[1].style, 1);
    ASSERT_TRUE(popups[1].done);
    popups[1].done();
    EXPECT_EQ(forcedSends, 1);
    EXPECT_EQ(differingPixels(before, canvasOf(area)), 0);
}

TEST_F(DrawingAreaTest, TheTrashTakesOneSecondAndBlocksTouchesAndUndo) {
    DrawingArea* area = makeArea(true);
    board->start();
    tap(50, 50);
    area->trashDrawing();
    tap(80, 80);
    fire(ToolUndoEvent());
    EXPECT_EQ(countOf(4), 1u);
    EXPECT_EQ(board->undos, 0);
    // 0.95 s in all, the frames of the taps included.
    frames(57 - 6);
    EXPECT_TRUE(area->isTrashRunning());
    frames(7);
    EXPECT_FALSE(area->isTrashRunning());
    tap(80, 80);
    EXPECT_EQ(countOf(4), 2u);
    fire(ToolUndoEvent());
    EXPECT_EQ(board->undos, 1);
}

// Tools other than the pencil and the eraser come only from replayed tracks.
TEST_F(DrawingAreaTest, AnUnknownReplayedToolDrawsNothingUntilTheNextToolRecord) {
    TrackBuilder track;
    track.size(240, 240)
        .penSizeClass(2048)
        .tool(7)
        .stroke(wave(20, 220, 60))
        .tool(1)
        .stroke(wave(20, 220, 160));
    DrawingArea* area = replay(track.bytes, 1);
    const cctest::RgbaImage canvas = canvasOf(area);
    EXPECT_FALSE(rowHasInk(canvas, 61));
    EXPECT_TRUE(rowHasInk(canvas, 161));
}

// A peer's track may carry any value its fields can hold: canvas sizes of 0, negative or the largest,
// the largest pen size class, white-on-white colours and every tool id. The replay survives them, and a
// plain record after them draws as usual.
TEST_F(DrawingAreaTest, AHostileTrackReplaysWithoutHarmAndAPlainStrokeAfterItStillDraws) {
    TrackBuilder track;
    const int sizes[][2] = {{-240, 240}, {-1, -32768}, {32767, 1}, {1, 32767}};
    // Empty sides come first, each followed by another size before any point needs scaling.
    track.size(0, 0).size(0, 240).size(240, 0);
    int row = 0;
    for (int tool = 0; tool < 256; tool += 17) {
        const int* size = sizes[row % 4];
        track.size(size[0], size[1])
            .penSizeClass(row % 2 ? 0xFFFFFFFFu : 0)
            .colour(row % 3 ? 0xFFFF : 0)
            .tool(tool)
            .stroke({Vec2(-30000, 30000), Vec2(2000, -2000), Vec2(5, 5)});
        ++row;
    }
    track.size(240, 240).penSizeClass(2048).colour(0).tool(1).stroke(wave(20, 220, 160));
    DrawingArea* area = replay(track.bytes, 1);
    const cctest::RgbaImage canvas = canvasOf(area);
    EXPECT_TRUE(rowHasInk(canvas, 161));
}

TEST_F(DrawingAreaTest, ThePixelToolPaintsWholeCells) {
    TrackBuilder track;
    track.size(240, 240).penSizeClass(1024).tool(10).stroke({Vec2(50, 50)});
    DrawingArea* area = replay(track.bytes, 1);
    const cctest::RgbaImage canvas = canvasOf(area);
    // The cell of a pen of size class 1024 on a 240 wide canvas, 11.66 points, under (51, 51).
    const float cell = DrawingToolSize::scaleSizeToScreen(DrawingToolSize::getToolSizeAt(1), kSide);
    const int first = static_cast<int>(std::ceil(cell * 4));
    EXPECT_FALSE(whiteAt(canvas, first + 1, first + 1));
    EXPECT_FALSE(whiteAt(canvas, static_cast<int>(cell * 5) - 1, static_cast<int>(cell * 5) - 1));
    EXPECT_TRUE(whiteAt(canvas, first - 2, first - 2));
    EXPECT_TRUE(whiteAt(canvas, static_cast<int>(cell * 5) + 2, first + 1));
}

// The light-peg board is black while the tool is selected, and white again once it is left.
TEST_F(DrawingAreaTest, TheLightPegBoardIsBlackWhileItsToolIsSelected) {
    TrackBuilder pegs;
    pegs.size(240, 240).penSizeClass(1024).tool(11).stroke({Vec2(120, 120)});
    DrawingArea* area = replay(pegs.bytes, 1);
    const cctest::RgbaImage board = canvasOf(area);
    const unsigned char* corner = board.at(2, 2);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[1], 0);
    EXPECT_EQ(corner[2], 0);
    EXPECT_EQ(corner[3], 255);

    pegs.tool(1).stroke({Vec2(120, 200)});
    area = replay(pegs.bytes, 1);
    EXPECT_TRUE(whiteAt(canvasOf(area), 2, 2));
}

struct ImageToolCase {
    const char* name;
    int toolId;
};

class ReplayedImageTool : public DrawingAreaTest, public ::testing::WithParamInterface<ImageToolCase> {};

// With the configuration "{}" each image tool has only its default image, which no bundle holds: it
// draws with the checkerboard that stands in for a missing image, along the stroke only.
TEST_P(ReplayedImageTool, LeavesInkAlongItsStroke) {
    TrackBuilder track;
    track.size(240, 240).penSizeClass(2048).tool(GetParam().toolId).stroke(wave(20, 220, 120, 0));
    DrawingArea* area = replay(track.bytes, 1);
    const cctest::RgbaImage canvas = canvasOf(area);
    bool inked = false;
    for (int y = 100; y < 142; ++y) inked = inked || rowHasInk(canvas, y);
    EXPECT_TRUE(inked);
    EXPECT_FALSE(rowHasInk(canvas, 40));
    EXPECT_FALSE(rowHasInk(canvas, 200));
}

INSTANTIATE_TEST_SUITE_P(Tools, ReplayedImageTool,
                         ::testing::Values(ImageToolCase{"TextureBrush", 3}, ImageToolCase{"PatternFill", 4},
                                           ImageToolCase{"Scatter", 12}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
