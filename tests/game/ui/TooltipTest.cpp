#include "game/ui/Tooltip.h"

#include <gtest/gtest.h>

#include "2d/Layer.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "game/ui/ArtFixture.h"

using namespace cocos2d;

namespace {

// Art sized so that, at content scale 1, the bubble is 100 x 50 points (blue), the arrow head 10 x 10
// (red) and each corner 5 x 5 (green). The bound rectangle is the whole 480 x 320 frame.
class TooltipTest : public gametest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        frame("tooltip-bubble_final.png", 1067, 1422, 0, 0, 255);
        frame("tooltip-arrow-head.png", 171, 171, 255, 0, 0);
        frame("tooltip-bubble-corner.png", 142, 142, 0, 255, 0);
        tooltip = Tooltip::create(100);
        ASSERT_NE(tooltip, nullptr);
        tooltip->SetBoundRect(Rect(0, 0, 480, 320));
        scene()->addChild(tooltip, 1);
    }

    // Pixels drawn with the 230 opacity of the pieces over the black frame.
    static bool blue(const cctest::RgbaImage& f, int x, int y) {
        const uint8_t* p = pixel(f, x, y);
        return p[0] < 10 && p[1] < 10 && p[2] > 200;
    }
    static bool red(const cctest::RgbaImage& f, int x, int y) {
        const uint8_t* p = pixel(f, x, y);
        return p[0] > 200 && p[1] < 10 && p[2] < 10;
    }
    cctest::RgbaImage shown() {
        stepFrame();
        return readFrame();
    }

    Tooltip* tooltip = nullptr;
};

TEST_F(TooltipTest, NearTheRightEdgeTheBubbleStaysInsideWhileTheArrowFollowsThePointer) {
    tooltip->SetPointerPosition(Vec2(470, 200), TTPointerTop);
    cctest::RgbaImage f = shown();
    // bubble x = min(470 - 50, 480 - 100) = 380, drawn one corner width to the left: 375 .. 475
    EXPECT_TRUE(blue(f, 376, 175));
    EXPECT_TRUE(blue(f, 474, 175));
    EXPECT_FALSE(blue(f, 477, 175));
    EXPECT_FALSE(blue(f, 373, 175));
    // the arrow head (turned a quarter clockwise about its corner) spans x 465 .. 475 just above the bubble
    EXPECT_TRUE(red(f, 466, 203));
    EXPECT_TRUE(red(f, 474, 203));
    EXPECT_FALSE(red(f, 463, 203));

    tooltip->SetPointerPosition(Vec2(478, 200), TTPointerTop);
    f = shown();
    EXPECT_TRUE(blue(f, 376, 175)) << "the bubble cannot move further right";
    EXPECT_FALSE(blue(f, 477, 175));
    EXPECT_TRUE(red(f, 471, 203));
    EXPECT_TRUE(red(f, 479, 203)) << "the arrow follows up to W - aw = 470";
    EXPECT_FALSE(red(f, 468, 203));
}

TEST_F(TooltipTest, TheBubbleStandsAboveASpotOnItsBottomSide) {
    tooltip->SetPointerPosition(Vec2(240, 100), TTPointerBottom);
    const cctest::RgbaImage f = shown();
    // bubble x = 190, drawn from 185; y from 100 up to 150
    EXPECT_TRUE(blue(f, 200, 140));
    EXPECT_FALSE(blue(f, 200, 90));
    EXPECT_FALSE(blue(f, 200, 155));
}

TEST_F(TooltipTest, TheSamePointerTwiceLaysOutOnce) {
    tooltip->SetPointerPosition(Vec2(240, 200), TTPointerTop);
    EXPECT_TRUE(blue(shown(), 200, 160));
    // A new bound would move the bubble, but only a layout applies it.
    tooltip->SetBoundRect(Rect(300, 0, 180, 320));
    tooltip->SetPointerPosition(Vec2(240, 200), TTPointerTop);
    tooltip->SetText("hint", false);
    EXPECT_TRUE(blue(shown(), 200, 160)) << "nothing changed, so nothing was laid out";
    tooltip->SetPointerPosition(Vec2(240, 200), TTPointerBottom);
    const cctest::RgbaImage f = shown();
    EXPECT_FALSE(blue(f, 200, 160));
    EXPECT_TRUE(blue(f, 310, 240));  // pushed inside the new bound, standing above the spot
}

// A layer under the tooltip that counts the touches reaching it.
class TouchCatcher : public Layer {
public:
    static TouchCatcher* make() {
        auto* layer = new TouchCatcher();
        layer->init();
        layer->autorelease();
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [layer](Touch*, Event*) {
            ++layer->began;
            return true;
        };
        layer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        return layer;
    }
    int began = 0;
};

struct ConsumeCase {
    const char* name;
    bool consume;
    int reachesBelow;
};

class TooltipTouches : public TooltipTest, public ::testing::WithParamInterface<ConsumeCase> {};

TEST_P(TooltipTouches, ATapOnTheBubbleHidesItAndPassesThroughOnlyWithoutConsumption) {
    auto* below = TouchCatcher::make();
    scene()->addChild(below, 0);
    tooltip->SetConsumeTouchEvents(GetParam().consume);
    tooltip->SetPointerPosition(Vec2(240, 200), TTPointerTop);
    stepFrame();
    tap(240, 175);
    EXPECT_FALSE(tooltip->isVisible());
    EXPECT_EQ(below->began, GetParam().reachesBelow);
    EXPECT_FALSE(blue(shown(), 240, 175));
}

INSTANTIATE_TEST_SUITE_P(Consumption, TooltipTouches,
                         ::testing::Values(ConsumeCase{"consumed", true, 0}, ConsumeCase{"passed_on", false, 1}),
                         [](const ::testing::TestParamInfo<ConsumeCase>& info) { return std::string(info.param.name); });

TEST_F(TooltipTest, ATapOutsideTheBubbleDoesNothing) {
    tooltip->SetPointerPosition(Vec2(240, 200), TTPointerTop);
    stepFrame();
    tap(243, 203);  // the arrow head
    tap(20, 20);
    EXPECT_TRUE(tooltip->isVisible());
}

TEST_F(TooltipTest, MissingArtStandsInWithoutACrash) {
    SpriteFrameCache::destroyInstance();
    Tooltip* bare = Tooltip::create(100);
    ASSERT_NE(bare, nullptr);
    scene()->addChild(bare);
    bare->SetPointerPosition(Vec2(100, 100), TTPointerBottom);
    stepFrame();
    tap(100, 110);
    EXPECT_TRUE(bare->isVisible());
}

}  // namespace
