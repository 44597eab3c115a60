// The drawer's turn played with random scripts on the real drawing board over the bundle's art (strokes and
// taps on the canvas, the palette, the pen and eraser sizes, undo), then watched on the real replay board as
// the replay controller plays it, at four times speed and skipped: the replay ends on the canvas the drawer
// left, at the drawer's proportions, on each window the game opens, set up as its launch sets it up. The
// two boards place the canvas at other heights and sizes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "PlaybackBoardFixture.h"
#include "game/view/panels/SizeSelectPanel.h"
#include "ui/ImageView.h"

using cocos2d::Vec2;

namespace {

struct BoardScriptCase {
    viewtest::Window window;
    unsigned seed;
};

class DrawnAndReplayedCanvas : public boardtest::PlaybackBoardFixture,
                               public ::testing::WithParamInterface<BoardScriptCase> {
protected:
    viewtest::Window boardWindow() const override { return GetParam().window; }
    void SetUp() override {
        PlaybackBoardFixture::SetUp();
        ASSERT_NE(cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName("Gift_Green.png"), nullptr)
            << "the bundle's sheets are loaded";
    }

    // The drawer's turn, played by a script; the track it sends.
    std::vector<char> drawerTurn(unsigned seed) {
        clockedRecorder = recorder();
        chooseWord("CAT");
        tapToStart();
        std::mt19937 random(seed);
        const cocos2d::Size visible = canvas()->GetDrawingVisibleArea();
        auto pick = [&](int below) { return std::uniform_int_distribution<int>(0, below - 1)(random); };
        auto point = [&] {
            return Vec2(static_cast<float>(6 + pick(static_cast<int>(visible.width) - 12)),
                        static_cast<float>(6 + pick(static_cast<int>(visible.height) - 12)));
        };
        for (int action = 0; action < 14; ++action) {
            const int roll = pick(100);
            if (roll < 45) {
                drawOnCanvas(point(), point());
            } else if (roll < 55) {
                const Vec2 p = canvasToWindow(point());
                tap(p.x, p.y);
                frames(4);
            } else if (roll < 70) {
                tapNode(swatch(pick(4)));
            } else if (roll < 80) {
                tapNode(controls()->getPencilButton());
                tapNode(controls()->getPencilSizePanel()->getSizeButton(pick(4)));
            } else if (roll < 90) {
                tapNode(controls()->getEraserFrame());
                tapNode(controls()->getEraserSizePanel()->getSizeButton(pick(4)));
            } else {
                tapNode(controls()->getUndoButton());
            }
        }
        frames(4);
        return recorder()->getDrawingForSubmit();
    }

    void tapSkip() { tapAt(centre(replayBoard()->getPlaybackControls()->getSkipButton())); }
};

TEST_P(DrawnAndReplayedCanvas, TheReplayEndsOnTheDrawersCanvas) {
    const std::vector<char> track = drawerTurn(GetParam().seed);
    const cctest::RgbaImage drawn = canvasPicture();
    ASSERT_GT(inkedPixels(drawn), 300);
    for (int skipAfter : {-1, 1, 25}) {
        SCOPED_TRACE(skipAfter < 0 ? "four times speed"
                                   : "skipped after " + std::to_string(skipAfter) + " frames");
        enterReplay(track, slowGuess());
        ASSERT_NE(replayBoard(), nullptr);
        tapToWatch();
        if (skipAfter >= 0) {
            frames(skipAfter);
            tapSkip();
        }
        framesUntilDrawn();
        frames(4);
        const cctest::RgbaImage shown = canvasPicture();
        EXPECT_EQ(cellsApart(drawn, shown), 0) << "drawn " << drawn.width << " x " << drawn.height << " px, replayed "
                                              << shown.width << " x " << shown.height << " px";
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnAndReplayedCanvas,
                         // The largest window's replays are watched on the launched game itself.
                         ::testing::Values(BoardScriptCase{{480, 320}, 7}, BoardScriptCase{{960, 640}, 19},
                                           BoardScriptCase{{1136, 640}, 43}),
                         [](const auto& info) { return viewtest::WindowName(info.param.window); });

}  // namespace
