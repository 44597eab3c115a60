// What the player sees on the canvas is what every replay of the track shows, wherever the board
// puts the canvas layer: the boards place it at their fitted y less one point, so at -1, at the
// height of a tool panel or of a tile rack, rarely at the window's origin; on each window the game
// opens, set up as the program sets it up. Undo, eraser, trash, the
// clear colour chosen as a pen colour and translucent ink are drawn through the area's real handlers;
// the track is replayed at the normal and the quadruple speed and skipped part way.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "DrawingAreaFixture.h"
#include "base/NotificationCenter.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"

using namespace cocos2d;

namespace {

class PlacedCanvas;

struct PlacementSequence {
    const char* name;
    std::function<void(PlacedCanvas&)> draw;
};

// Heights above the visible part's bottom; kTop: the highest at which the area still lies inside it.
constexpr float kTop = 1000;

struct PlacementCase {
    PlacementSequence sequence;
    float y;
    viewtest::Window window;
};

// The area at (0, y) over the bottom left of the visible part.
class PlacedCanvas : public DrawingAreaFixture, public ::testing::WithParamInterface<PlacementCase> {
public:
    using DrawingAreaFixture::fire;
    using DrawingAreaFixture::frames;

    viewtest::Window testWindow() const override { return GetParam().window; }

    DrawingArea* placeArea(float y, bool interactive) {
        // The area's content is two points taller than its canvas.
        if (y == kTop) y = std::floor(visibleRect().size.height - kSide - 2);
        DrawingArea* area = makeArea(interactive);
        area->setPosition(visibleRect().origin + Vec2(0, y));
        area->resizeDrawingArea(Size(kSide, kSide), 0);
        areaY = y;
        stepFrame(kFrame);
        return area;
    }

    // Canvas points from the top left, through the GL view's own touch handlers.
    void down(const Vec2& p) { send(&GLView::handleTouchesBegin, p); }
    void move(const Vec2& p) { send(&GLView::handleTouchesMove, p); }
    void up(const Vec2& p) { send(&GLView::handleTouchesEnd, p); }

    // One move a frame; the finger lifts in the last frame of the stroke.
    void line(const std::vector<Vec2>& points) {
        down(points.front());
        frame();
        for (size_t i = 1; i < points.size(); ++i) {
            move(points[i]);
            frame();
        }
        up(points.back());
    }
    void stroke(const std::vector<Vec2>& points) {
        line(points);
        frames(4);
    }
    void tap(float x, float y) { stroke({Vec2(x, y)}); }
    void undo() {
        fire(ToolUndoEvent());
        frames(3);
    }
    void size(int index) { fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(index))); }
    void colour(unsigned rgb565) { fire(ToolColorChangeEvent(rgb565)); }

    // Ten points a move: strokes of a few frames.
    static std::vector<Vec2> wave(float x0, float x1, float y, float amplitude = 8) {
        return DrawingAreaFixture::wave(x0, x1, y, amplitude, 10);
    }
    static std::vector<Vec2> vertical(float x, float y0, float y1) {
        return DrawingAreaFixture::vertical(x, y0, y1, 10);
    }

    // The track replayed into a fresh area at the same place, at a speed; after skipFrame frames
    // the rest comes at once in fast play, as the replay board's skip button has it (0: no skip).
    DrawingArea* replayAt(const std::vector<char>& track, float speed, int skipFrame) {
        DrawingArea* area = placeArea(areaY, false);
        DrawingParser parser;
        parser.setData(track);
        Size remoteSize;
        for (int frameNo = 1; parser.getIsPlaying() && frameNo < 100000; ++frameNo) {
            const bool fast = skipFrame > 0 && frameNo >= skipFrame;
            DrawingParser::Commands commands;
            parser.step(kFrame * speed, commands, fast);
            feedReplayedCommands(area, commands, fast, remoteSize);
            if (fast) __NotificationCenter::getInstance()->postNotification(GLDrawingSurface::kStartFastPlay);
            stepFrame(kFrame);
        }
        for (int i = 0; i < 10; ++i) stepFrame(kFrame);
        return area;
    }

    float areaY = 0;

private:
    void send(void (GLView::*handler)(int, intptr_t[], float[], float[]), const Vec2& p) {
        intptr_t id = 0;
        const Vec2 view = viewPoint(worldOf(visibleRect().origin + Vec2(0, areaY), p.x, p.y));
        float vx = view.x;
        float vy = view.y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }
};

void undoLast(PlacedCanvas& t) {
    t.size(2);
    t.stroke(PlacedCanvas::wave(20, 220, 60));
    t.colour(0x001F);
    t.stroke(PlacedCanvas::wave(220, 20, 130));
    t.undo();
    t.stroke(PlacedCanvas::vertical(90, 20, 200));
}

void undoFirstStroke(PlacedCanvas& t) {
    t.size(1);
    t.stroke(PlacedCanvas::wave(20, 220, 100));
    t.undo();
    t.colour(0xF800);
    t.stroke(PlacedCanvas::vertical(150, 30, 210));
}

// The undo comes in the frame the finger lifts, before the surface has run the stroke's flush.
void undoWithPenUp(PlacedCanvas& t) {
    t.size(2);
    t.stroke(PlacedCanvas::wave(20, 220, 60));
    t.line(PlacedCanvas::wave(220, 20, 160));
    t.undo();
    t.stroke(PlacedCanvas::vertical(60, 20, 220));
}

void undoAfterEachStroke(PlacedCanvas& t) {
    t.size(3);
    for (int i = 0; i < 3; ++i) {
        t.stroke(PlacedCanvas::wave(20, 220, 40.0f + 70 * i));
        t.stroke(PlacedCanvas::vertical(40.0f + 70 * i, 10, 230));
        t.undo();
    }
}

void eraserThenUndo(PlacedCanvas& t) {
    t.size(2);
    t.stroke(PlacedCanvas::wave(20, 220, 80));
    t.stroke(PlacedCanvas::wave(220, 20, 150));
    t.fire(ToolEraserEnabledEvent(true));
    t.size(1);
    t.stroke(PlacedCanvas::vertical(100, 20, 200));
    t.undo();
    t.stroke(PlacedCanvas::vertical(140, 20, 200));
    t.fire(ToolEraserEnabledEvent(false));
    t.stroke(PlacedCanvas::vertical(180, 20, 200));
}

// White is the canvas's clear colour: chosen as a pen colour it erases with the eraser's size.
void clearColourAsPen(PlacedCanvas& t) {
    t.size(3);
    t.stroke(PlacedCanvas::wave(20, 220, 90, 20));
    t.colour(0xFFFF);
    t.stroke(PlacedCanvas::vertical(70, 10, 230));
    t.size(1);
    t.stroke(PlacedCanvas::vertical(130, 10, 230));
    t.colour(0x07E0);
    t.stroke(PlacedCanvas::wave(20, 220, 170));
    t.colour(0xFFFF);
    t.stroke(PlacedCanvas::vertical(190, 10, 230));
    t.undo();
}

// The eraser's own sizes, and an undo of an erasing stroke.
void eraserSizesThenUndo(PlacedCanvas& t) {
    t.size(3);
    t.stroke(PlacedCanvas::wave(20, 220, 70, 20));
    t.stroke(PlacedCanvas::wave(220, 20, 170, 20));
    t.fire(ToolEraserEnabledEvent(true));
    t.stroke(PlacedCanvas::vertical(60, 10, 230));
    t.size(0);
    t.stroke(PlacedCanvas::vertical(110, 10, 230));
    t.size(3);
    t.stroke(PlacedCanvas::vertical(170, 10, 230));
    t.undo();
}

void trashThenUndo(PlacedCanvas& t) {
    t.size(2);
    t.stroke(PlacedCanvas::wave(20, 220, 60));
    t.fire(ToolTrashEvent());
    t.frames(70);
    t.stroke(PlacedCanvas::wave(220, 20, 140));
    t.stroke(PlacedCanvas::vertical(100, 20, 220));
    t.undo();
}

void dotsAndUndo(PlacedCanvas& t) {
    t.size(3);
    t.tap(40, 40);
    t.tap(200, 200);
    t.size(0);
    t.tap(120, 120);
    t.undo();
    t.tap(120, 30);
}

void sizesAndColours(PlacedCanvas& t) {
    const unsigned colours[] = {0xF800, 0x07E0, 0x001F, 0x0000};
    for (int i = 0; i < 4; ++i) {
        t.size(i);
        t.colour(colours[i]);
        t.stroke(PlacedCanvas::wave(10, 230, 30.0f + 55 * i, 14));
    }
    t.undo();
}

void edgesOfTheCanvas(PlacedCanvas& t) {
    t.size(3);
    t.stroke({Vec2(0, 0), Vec2(120, 2), Vec2(239, 0), Vec2(239, 120), Vec2(238, 239)});
    t.stroke({Vec2(0, 239), Vec2(120, 237), Vec2(1, 120)});
    t.undo();
    t.stroke({Vec2(0, 239), Vec2(239, 0)});
}

void undoThenTrash(PlacedCanvas& t) {
    t.size(1);
    t.stroke(PlacedCanvas::wave(20, 220, 100));
    t.stroke(PlacedCanvas::wave(20, 220, 140));
    t.undo();
    t.fire(ToolTrashEvent());
    t.frames(70);
    t.colour(0x001F);
    t.stroke(PlacedCanvas::vertical(120, 20, 220));
    t.undo();
    t.stroke(PlacedCanvas::vertical(160, 20, 220));
}

const PlacementSequence kPlacementSequences[] = {
    {"UndoLast", undoLast},
    {"UndoFirstStroke", undoFirstStroke},
    {"UndoWithPenUp", undoWithPenUp},
    {"UndoAfterEachStroke", undoAfterEachStroke},
    {"EraserThenUndo", eraserThenUndo},
    {"ClearColourAsPen", clearColourAsPen},
    {"EraserSizesThenUndo", eraserSizesThenUndo},
    {"TrashThenUndo", trashThenUndo},
    {"DotsAndUndo", dotsAndUndo},
    {"SizesAndColours", sizesAndColours},
    {"EdgesOfTheCanvas", edgesOfTheCanvas},
    {"UndoThenTrash", undoThenTrash},
};

// Every sequence at every place on the smallest window; the pen sizes at the top and the canvas's edges
// at the top and below the window on the windows of other scales.
std::vector<PlacementCase> placementCases() {
    std::vector<PlacementCase> cases;
    for (const PlacementSequence& sequence : kPlacementSequences) {
        for (float y : {0.0f, -1.0f, 28.0f, kTop}) cases.push_back({sequence, y, {480, 320}});
        if (sequence.name == std::string("SizesAndColours")) cases.push_back({sequence, kTop, {960, 640}});
        if (sequence.name == std::string("EdgesOfTheCanvas")) {
            for (float y : {-1.0f, kTop}) cases.push_back({sequence, y, {1136, 640}});
        }
    }
    return cases;
}

TEST_P(PlacedCanvas, EveryReplayShowsTheCanvasThePlayerSaw) {
    const PlacementCase& c = GetParam();
    DrawingArea* live = placeArea(c.y, true);
    board->start();
    c.sequence.draw(*this);
    frames(4);
    const cctest::RgbaImage drawn = canvasOf(live);
    const std::vector<char> track = board->track();
    int marked = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) marked += isWhite(drawn, x, y) ? 0 : 1;
    }
    ASSERT_GT(marked, 200) << "the canvas shows strokes";
    struct Replay {
        float speed;
        int skipFrame;
    };
    for (const Replay& r : {Replay{1, 0}, Replay{4, 0}, Replay{4, 30}}) {
        const cctest::RgbaImage shown = canvasOf(replayAt(track, r.speed, r.skipFrame));
        EXPECT_EQ(differingPixels(drawn, shown), 0)
            << "speed " << r.speed << ", skipped at frame " << r.skipFrame;
    }
}

INSTANTIATE_TEST_SUITE_P(Canvas, PlacedCanvas, ::testing::ValuesIn(placementCases()), [](const auto& info) {
    const float y = info.param.y;
    const std::string place = y < 0       ? "Below"
                              : y == 0    ? "AtOrigin"
                              : y == kTop ? "AtTop"
                                          : "At" + std::to_string(static_cast<int>(y));
    return std::string(info.param.sequence.name) + "_" + place + "_" + viewtest::WindowName(info.param.window);
});

}  // namespace
