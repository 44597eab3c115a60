/*
 * Draws with simulated touches and tool events on an interactive canvas, then plays the recorded
 * commands into new areas and compares pixels. Each case pairs a draw function with a window; the
 * fixture sets that window up before the body runs. Touches reach the area, its commands reach the
 * recording board, and the board's track feeds the replays. The live picture and the track must
 * both be taken before the first replay, which clears the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "DrawingAreaFixture.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"

using namespace cocos2d;

namespace {

// Declared ahead because a case holds a function taking the fixture, while the fixture's parameter
// type holds the case.
class RoundTrip;

struct RoundTripCase {
    const char* name;
    // Ink allowance in kilobytes; 0 for the usual one.
    int inkKilobytes;
    std::function<void(RoundTrip&)> draw;
};

// The using declarations make protected fixture members public, so that the free draw functions
// can call them.
class RoundTrip : public DrawingAreaFixture,
                  public ::testing::WithParamInterface<std::tuple<RoundTripCase, viewtest::Window>> {
public:
    viewtest::Window testWindow() const override { return std::get<1>(GetParam()); }

    using DrawingAreaFixture::fire;
    using DrawingAreaFixture::frames;
    using DrawingAreaFixture::stroke;
    using DrawingAreaFixture::tap;
    using DrawingAreaFixture::vertical;
    using DrawingAreaFixture::wave;
};

void drawSizes(RoundTrip& t) {
    const unsigned colours[] = {0xF800, 0x07E0, 0x001F};
    for (int i = 0; i < 4; ++i) {
        t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(i)));
        // Four sizes share three colours: at i = 3 the index wraps to 0, so the last wave and the
        // vertical line after it are both 0xF800.
        t.fire(ToolColorChangeEvent(colours[i % 3]));
        t.stroke(RoundTrip::wave(20, 210, 30.0f + 55 * i));
    }
    // Back over the first strokes with the smallest pen.
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(0)));
    // Crosses all four waves, which lie around y = 30, 85, 140 and 195, so the order of painting
    // shows in the pixels.
    t.stroke(RoundTrip::vertical(120, 10, 220));
}

void drawTap(RoundTrip& t) {
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    // A stroke of one point: the touch begins and ends there with no move between.
    t.tap(60, 60);
    t.tap(150, 170);
}

void drawEraser(RoundTrip& t) {
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    t.stroke(RoundTrip::wave(20, 220, 60));
    t.stroke(RoundTrip::wave(220, 20, 150));
    t.fire(ToolEraserEnabledEvent(true));
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(1)));
    t.stroke(RoundTrip::vertical(100, 20, 200));
    t.fire(ToolEraserEnabledEvent(false));
    t.stroke(RoundTrip::vertical(160, 20, 200));
}

void drawUndo(RoundTrip& t) {
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    t.stroke(RoundTrip::wave(20, 220, 60));
    t.fire(ToolColorChangeEvent(0x001F));
    t.stroke(RoundTrip::wave(220, 20, 120));
    // The board saved its step at pen down, before recording that command, so restoring it takes
    // the whole second wave off the track. The replay matches only if the live canvas drops the
    // wave too.
    t.fire(ToolUndoEvent());
    t.frames(3);
    t.stroke(RoundTrip::vertical(80, 20, 200));
}

void drawTrash(RoundTrip& t) {
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(2)));
    t.stroke(RoundTrip::wave(20, 220, 60));
    t.fire(ToolTrashEvent());
    t.frames(70);
    t.stroke(RoundTrip::wave(220, 20, 140));
}

// About three bytes a move: the long stroke crosses three quarters of 1 KB part way.
void drawInk(RoundTrip& t) {
    t.fire(ToolSizeChangeEvent(DrawingToolSize::getToolSizeAt(1)));
    t.stroke(RoundTrip::wave(10, 230, 40, 12, 3));
    std::vector<Vec2> zigzag;
    // Rows alternate direction, so each starts within a point of where the last ended (229, then
    // 230) and the finger never lifts. With 74 points a row, the first wave and these four rows
    // make 370 points, roughly 1,110 bytes.
    for (int row = 0; row < 4; ++row) {
        const auto line = row % 2 ? RoundTrip::wave(230, 10, 90.0f + 40 * row, 12, 3)
                                  : RoundTrip::wave(10, 230, 90.0f + 40 * row, 12, 3);
        zigzag.insert(zigzag.end(), line.begin(), line.end());
    }
    t.stroke(zigzag);
}

// What the player drew is what the opponent's replay shows, byte for byte, at the normal and the
// quadruple replay speed.
TEST_P(RoundTrip, TheReplayShowsTheCanvasTheAuthorSaw) {
    const RoundTripCase& c = std::get<0>(GetParam());
    // This setting is static and outlives the test; the fixture's TearDown puts it back to 0.
    if (c.inkKilobytes) GameConstants::SetInkMaxSize(c.inkKilobytes);
    DrawingArea* live = makeArea(true);
    board->start();
    c.draw(*this);
    const cctest::RgbaImage drawn = canvasOf(live);
    const std::vector<char> track = board->track();
    if (c.inkKilobytes) {
        // An assertion, not an expectation, since the next line indexes the first popup.
        ASSERT_EQ(popups.size(), 1u);
        EXPECT_EQ(popups[0].key, "low_ink_menu");
        EXPECT_GE(track.size(), 744u);
    }
    for (float speed : {1.0f, 4.0f}) {
        DrawingArea* replayed = replay(track, speed);
        const cctest::RgbaImage shown = canvasOf(replayed);
        // Pictures of different sizes give -1, so they fail here as well.
        EXPECT_EQ(differingPixels(drawn, shown), 0) << "at speed " << speed << "; " << firstDifference(drawn, shown);
    }
    // The drawing is not blank: the comparison saw strokes.
    int marked = 0;
    for (int y = 0; y < drawn.height; ++y) {
        for (int x = 0; x < drawn.width; ++x) marked += isWhite(drawn, x, y) ? 0 : 1;
    }
    EXPECT_GT(marked, 50);
}

// Each drawing on one window; the largest window's canvases are replayed by the scripted drawings.
std::vector<std::tuple<RoundTripCase, viewtest::Window>> roundTripCases() {
    const viewtest::Window small{480, 320}, double_{960, 640}, wide{1136, 640};
    return {{{"sizes", 0, drawSizes}, double_}, {{"tap", 0, drawTap}, wide},
            {{"eraser", 0, drawEraser}, small},  {{"undo", 0, drawUndo}, wide},
            {{"trash", 0, drawTrash}, double_},  {{"ink", 1, drawInk}, small}};
}

// Test names may hold only letters, digits and underscores and must be unique, which binds the
// case names too: "sizes" on 960 x 640 becomes sizes_960x640.
INSTANTIATE_TEST_SUITE_P(Canvas, RoundTrip, ::testing::ValuesIn(roundTripCases()), [](const auto& info) {
    return std::string(std::get<0>(info.param).name) + "_" + viewtest::WindowName(std::get<1>(info.param));
});

}  // namespace
