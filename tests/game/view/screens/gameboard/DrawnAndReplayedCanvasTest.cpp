// The drawer's turn played with random scripts on the real drawing board over the bundle's art (strokes and
// taps on the canvas, the palette, the pen and eraser sizes, undo), then watched on the real replay board as
// the replay controller plays it, at four times speed and skipped: the replay ends on the canvas the drawer
// left, byte for byte, on each window. The two boards place the canvas at other heights.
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
    const char* name;
    int width, height;
    unsigned seed;
};

class DrawnAndReplayedCanvas : public boardtest::PlaybackBoardFixture,
                               public ::testing::WithParamInterface<BoardScriptCase> {
protected:
    void SetUp() override {
        PlaybackBoardFixture::SetUp();
        // The bundle's own sheets over the fixture's stand-ins: the boards lay out the real art.
        auto* frames = cocos2d::SpriteFrameCache::getInstance();
        for (const char* sheet :
             {"SpriteSheets/768x1024/UI.plist", "SpriteSheets/768x1024/more_ui.plist", "UIAtlas.plist"}) {
            frames->addSpriteFramesWithFile(sheet);
        }
        ASSERT_NE(frames->getSpriteFrameByName("Gift_Green.png"), nullptr)
            << "the bundle's sheets are loaded";
        closeGame();
        useView(GetParam().width, GetParam().height);
        openGame();
        Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        gameboard->setController(GameboardModel::STATE_PLAYBACK,
                                 playback = GameboardPlaybackController::create());
    }

    // The drawer's turn, played by a script; the track it sends.
    std::vector<char> drawerTurn(unsigned seed) {
        clockedRecorder = recorder();
        chooseWord("CAT");
        tap(160, 300);
        frames(3);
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
        EXPECT_EQ(differingPixels(canvasPicture(), drawn), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnAndReplayedCanvas,
                         ::testing::Values(BoardScriptCase{"Phone", 320, 568, 7},
                                           BoardScriptCase{"TallPhone", 375, 812, 19},
                                           BoardScriptCase{"Window375x667", 375, 667, 43}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
