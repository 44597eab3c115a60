/*
 * Checks from end to end that a yes in the trash menu empties the canvas: a stroke is drawn on a
 * drawing area, the menu is answered by an injected tap, and the pixels are read back. Fonts and
 * sprite sheets have to be loaded before the menu is created.
 */
#include "PanelFixture.h"
#include "2d/SpriteFrame.h"
#include "AppDelegate.h"
#include "SpriteSheetResolution.h"
#include "support/SheetImageCache.h"
#include "game/view/canvas/DrawingAreaFixture.h"
#include "game/view/panels/TrashDrawingMenu.h"

namespace {

// The canvas fixture runs on the program's own window set-up; the menu is drawn with the bundle's
// sheets and fonts of that window.
class TrashClearsCanvasTest : public DrawingAreaFixture {
protected:
    void SetUp() override {
        DrawingAreaFixture::SetUp();
        fonts = std::make_unique<cctest::SearchPathScope>("fonts");
        AppDelegate::LoadSpriteSheets(
            SpriteSheetResolution::ForFrameHeight(static_cast<float>(window.height)).folder,
            &cctest::SheetImageCache::addSpriteFramesWithFile);
    }
    void TearDown() override {
        DrawingAreaFixture::TearDown();
        // The frames loaded for this window size are dropped so that they do not carry over into
        // the next test.
        cocos2d::SpriteFrameCache::destroyInstance();
        fonts.reset();
    }

    std::unique_ptr<cctest::SearchPathScope> fonts;
};

TEST_F(TrashClearsCanvasTest, YesLeavesAWhiteCanvasAfterOneSecond) {
    DrawingArea* area = makeArea(true);
    stroke(wave(20, 200, 120));
    const cctest::RgbaImage drawn = canvasOf(area);
    int inked = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) inked += isWhite(drawn, x, y) ? 0 : 1;
    // Without ink to begin with, a canvas that was never cleared would pass too.
    ASSERT_GT(inked, 0);

    TrashDrawingMenu* menu = TrashDrawingMenu::create();
    ASSERT_NE(menu, nullptr);
    scene()->addChild(menu);
    frames(12);
    const std::vector<cocos2d::Node*> yesButtons = panelstest::spritesShowing(menu, "yes_but_bg.png");
    ASSERT_EQ(yesButtons.size(), 1u);
    // The sprite's centre is converted to a frame point, which the injected tap uses.
    const cocos2d::Vec2 yes = framePoint(panelstest::centreOf(yesButtons.front()));
    cctest::InjectedInput(gl()).tap(yes.x, yes.y);
    frames(70);
    const cctest::RgbaImage cleared = canvasOf(area);
    // Every fourth pixel in both directions is read, one in sixteen.
    for (int y = 0; y < cleared.height; y += 4)
        for (int x = 0; x < cleared.width; x += 4) ASSERT_TRUE(isWhite(cleared, x, y)) << x << ", " << y;
}

}  // namespace
