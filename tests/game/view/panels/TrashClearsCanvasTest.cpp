#include "PanelFixture.h"
#include "2d/SpriteFrame.h"
#include "game/view/canvas/DrawingAreaFixture.h"
#include "game/view/panels/TrashDrawingMenu.h"

namespace {

class TrashClearsCanvasTest : public DrawingAreaFixture {
protected:
    void SetUp() override {
        DrawingAreaFixture::SetUp();
        fonts = std::make_unique<panelstest::FontScope>();
        paths = panelstest::writeArt(folder);
    }
    void TearDown() override {
        DrawingAreaFixture::TearDown();
        cocos2d::SpriteFrameCache::destroyInstance();
        paths.reset();
        fonts.reset();
    }
    // The yes button: the right one of the two sprites of the menu's 100 x 30 pixel picture.
    static cocos2d::Vec2 yesButton(cocos2d::Node* menu) {
        std::vector<cocos2d::Node*> found;
        std::function<void(cocos2d::Node*)> walk = [&](cocos2d::Node* n) {
            auto* sprite = dynamic_cast<cocos2d::Sprite*>(n);
            if (sprite && sprite->getSpriteFrame() &&
                sprite->getSpriteFrame()->getOriginalSizeInPixels().equals(cocos2d::Size(100, 30)))
                found.push_back(n);
            for (cocos2d::Node* c : n->getChildren()) walk(c);
        };
        walk(menu);
        EXPECT_EQ(found.size(), 2u);
        cocos2d::Vec2 best(-1, 0);
        for (cocos2d::Node* n : found) {
            const cocos2d::Vec2 c =
                n->convertToWorldSpace(cocos2d::Vec2(n->getContentSize().width / 2, n->getContentSize().height / 2));
            if (c.x > best.x) best = c;
        }
        return best;
    }

    cctest::TempFolder folder;
    std::unique_ptr<panelstest::FontScope> fonts;
    std::unique_ptr<cctest::SearchPathScope> paths;
};

TEST_F(TrashClearsCanvasTest, YesLeavesAWhiteCanvasAfterOneSecond) {
    DrawingArea* area = makeArea(true);
    stroke(wave(20, 200, 120));
    const cctest::RgbaImage drawn = canvasOf(area);
    int inked = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) inked += isWhite(drawn, x, y) ? 0 : 1;
    ASSERT_GT(inked, 0);

    TrashDrawingMenu* menu = TrashDrawingMenu::create();
    ASSERT_NE(menu, nullptr);
    scene()->addChild(menu);
    frames(12);
    const cocos2d::Vec2 yes = framePoint(yesButton(menu));
    cctest::InjectedInput(gl()).tap(yes.x, yes.y);
    frames(70);
    const cctest::RgbaImage cleared = canvasOf(area);
    for (int y = 0; y < cleared.height; y += 4)
        for (int x = 0; x < cleared.width; x += 4) ASSERT_TRUE(isWhite(cleared, x, y)) << x << ", " << y;
}

}  // namespace
