// Drawings made of random scripts of strokes, taps, colours (the clear colour among them), sizes,
// eraser, undo and trash, on the canvas the game makes at each window it opens, with the visible part
// the drawing board leaves the drawer, narrower than the canvas: the replay of the track, at the normal and the quadruple speed and skipped at any frame, shows
// the canvas the player saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "DisplaySettings.h"
#include "DrawingAreaFixture.h"
#include "ViewMetrics.h"
#include "base/NotificationCenter.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/drawingtools/ToolEraserEnabledEvent.h"
#include "game/view/drawingtools/ToolSizeChangeEvent.h"
#include "game/view/drawingtools/ToolTrashEvent.h"
#include "game/view/drawingtools/ToolUndoEvent.h"

using namespace cocos2d;

namespace {

struct ScriptLayout {
    viewtest::Window window;
    Size visible;
};

struct ScriptCase {
    ScriptLayout layout;
    unsigned seed;
};

class ScriptedDrawing : public DrawingAreaFixture, public ::testing::WithParamInterface<ScriptCase> {
protected:
    viewtest::Window testWindow() const override { return GetParam().layout.window; }

    // The canvas the game view makes for the window: the visible width, as high as the drawing
    // screen's proportion allows.
    static Size gameCanvas() {
        const Size visible = ViewMetrics::_visibleSize;
        return Size(visible.width,
                    std::min(visible.height, std::floor(visible.width * DisplaySettings::DrawingScreenAspectRatio)));
    }

    // The area as a board lays it out: placed, its visible part set, then sized.
    DrawingArea* layArea(bool interactive) {
        const ScriptLayout& l = GetParam().layout;
        Scene* s = scene();
        s->removeAllChildren();
        stepFrame(kFrame);
        const Size canvas = gameCanvas();
        DrawingArea* area = DrawingArea::drawingAreaWithSize(canvas);
        s->addChild(area);
        area->reset();
        area->setAnchorPoint(Vec2(0, 0));
        // At the bottom of the visible part less one point, as the boards place it.
        area->setPosition(visibleRect().origin - Vec2(0, 1));
        area->resizeDrawingVisibleArea(l.visible);
        area->resizeDrawingArea(canvas, 0);
        if (interactive) {
            area->setDrawingTarget(
                board, static_cast<DrawingArea::TargetFunction>(&RecordingBoard::processDrawingCommand));
            area->setIsInteractive(true);
            live = area;
        }
        stepFrame(kFrame);
        return area;
    }

    // Points of the visible canvas from its top left, through the GL view's touch handlers.
    void send(void (GLView::*handler)(int, intptr_t[], float[], float[]), const Vec2& p) {
        GLAndroidSurface* node = live->getSurfaceNode();
        const Vec2 world = node->convertToWorldSpace(Vec2(p.x, node->getContentSize().height - p.y));
        intptr_t id = 0;
        const Vec2 view = viewPoint(world);
        float vx = view.x;
        float vy = view.y;
        (glView()->*handler)(1, &id, &vx, &vy);
    }

    void runScript(unsigned seed) {
        std::mt19937 random(seed);
        const Size v = GetParam().layout.visible;
        auto coordinate = [&](float extent) {
            return static_cast<float>(
                std::uniform_int_distribution<int>(0, static_cast<int>(extent) - 1)(random));
        };
        auto point = [&] { return Vec2(coordinate(v.width), coordinate(v.height)); };
        const unsigned colours[] = {0x0000, 0xF800, 0x07E0, 0x001F, 0xFFFF, 0xFD20};
        bool undoable = false;
        for (int action = 0; action < 16; ++action) {
            const int roll = std::uniform_int_distribution<int>(0, 99)(random);
            if (roll < 45) {
                // A stroke of a few bends, one move a frame; now and then the undo comes in the
                // frame the finger lifts.
                std::vector<Vec2> corners{point(), point(), point()};
                std::vector<Vec2> path;
                for (size_t c = 1; c < corners.size(); ++c) {
                    for (int i = 0; i < 4; ++i) {
                        const Vec2 p = corners[c - 1] + (corners[c] - corners[c - 1]) * (i / 4.0f);
                        path.emplace_back(std::floor(p.x), std::floor(p.y));
                    }
                }
                path.push_back(corners.back());
                send(&GLView::handleTouchesBegin, path.front());
                frame();
                for (size_t i = 1; i < path.size(); ++i) {
                    send(&GLView::handleTouchesMove, path[i]);
                    frame();
                }
                send(&GLView::handleTouchesEnd, path.back());
                if (roll < 8) {
                    fire(ToolUndoEvent());
                    undoable = false;
                } else {
                    undoable = true;
                }
                frames(3);
            } else if (roll < 55) {
                const Vec2 p = point();
                send(&GLView::handleTouchesBegin, p);
                frame();
                send(&GLView::handleTouchesEnd, p);
                frames(3);
                undoable = true;
            } else if (roll < 67) {
                fire(ToolColorChangeEvent(colours[std::uniform_int_distribution<int>(0, 5)(random)]));
            } else if (roll < 77) {
                fire(ToolSizeChangeEvent(
                    DrawingToolSize::getToolSizeAt(std::uniform_int_distribution<int>(0, 3)(random))));
            } else if (roll < 86) {
                fire(ToolEraserEnabledEvent(std::uniform_int_distribution<int>(0, 1)(random) == 1));
            } else if (roll < 96) {
                if (!undoable) continue;
                fire(ToolUndoEvent());
                frames(2);
                undoable = false;
            } else {
                fire(ToolTrashEvent());
                frames(70);
                undoable = false;
            }
        }
        frames(4);
    }

    DrawingArea* replayed(const std::vector<char>& track, float speed, int skipFrame) {
        DrawingArea* area = layArea(false);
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

    DrawingArea* live = nullptr;
};

TEST_P(ScriptedDrawing, EveryReplayShowsTheCanvasThePlayerSaw) {
    const ScriptCase& c = GetParam();
    layArea(true);
    ASSERT_EQ(live->GetDrawingVisibleArea(), c.layout.visible);
    board->start();
    runScript(c.seed);
    const cctest::RgbaImage drawn = canvasOf(live);
    const std::vector<char> track = board->track();
    std::mt19937 random(c.seed + 1);
    const int skipAt = std::uniform_int_distribution<int>(2, 60)(random);
    struct Replay {
        float speed;
        int skipFrame;
    };
    for (const Replay& r : {Replay{4, 0}, Replay{4, 1}, Replay{4, skipAt}}) {
        const cctest::RgbaImage shown = canvasOf(replayed(track, r.speed, r.skipFrame));
        EXPECT_EQ(differingPixels(drawn, shown), 0)
            << "speed " << r.speed << ", skipped at frame " << r.skipFrame;
    }
}

// The drawer's part of the canvas: 221 x 231 points, 176 x 184 where the window cuts the design's
// top and bottom.
const ScriptLayout kScriptLayouts[] = {
    {{480, 320}, Size(221, 231)},
    {{960, 640}, Size(221, 231)},
    {{1136, 640}, Size(176, 184)},
    {{2048, 1536}, Size(221, 231)},
};

std::vector<ScriptCase> scriptCases() {
    std::vector<ScriptCase> cases;
    for (const ScriptLayout& layout : kScriptLayouts) {
        for (unsigned seed : {11u, 53u}) cases.push_back({layout, seed});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScriptedDrawing, ::testing::ValuesIn(scriptCases()), [](const auto& info) {
    return viewtest::WindowName(info.param.layout.window) + "_Seed" + std::to_string(info.param.seed);
});

}  // namespace
