#include "game/ui/ProgressBarV2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BundleFrame.h"
#include "game/ui/ArtFixture.h"

using namespace cocos2d;

namespace {

// White track pieces 10 x 20 (a tint shows as the tint itself), white milestone circles 16 x 40 that
// stand 10 points above and below the track, small green icons. A 200-point bar sits at (100, 100);
// row y = 125 crosses only the circles, row y = 110 crosses the track (and the circles).
class ProgressBarV2Test : public gametest::ArtFixture {
protected:
    void SetUp() override {
        ArtFixture::SetUp();
        frame("GREY_BAR_BIG_side.png", 10, 20);
        frame("GREY_BAR_BIG_middle.png", 10, 20);
        frame("GREY_CIRCLE_BIG.png", 16, 40);
        frame("Gift_Green.png", 4, 4, 0, 255, 0);
    }

    ProgressBarV2* show(int current, std::vector<int> milestones) {
        ProgressBarV2* bar = ProgressBarV2::create(current, 10, milestones, {}, 200, Color4B(255, 0, 0, 255));
        EXPECT_NE(bar, nullptr);
        bar->setPosition(Vec2(100, 100));
        scene()->addChild(bar);
        stepFrame();
        return bar;
    }
    static bool red(const cctest::RgbaImage& f, int x, int y) { return isColor(f, x, y, 255, 0, 0); }
    static bool white(const cctest::RgbaImage& f, int x, int y) { return isColor(f, x, y, 255, 255, 255); }
};

TEST_F(ProgressBarV2Test, MilestonesSitAtTheLeftEndTheMiddleAndTheRightEnd) {
    show(5, {0, 5, 10});
    const cctest::RgbaImage f = readFrame();
    // value 0: left-anchored at the bar's left end; tinted, as 0 <= 5
    EXPECT_TRUE(red(f, 101, 125));
    EXPECT_TRUE(red(f, 115, 125));
    EXPECT_FALSE(red(f, 117, 125));
    // value 5: centred on x = 100 of the bar; tinted
    EXPECT_TRUE(red(f, 193, 125));
    EXPECT_TRUE(red(f, 207, 125));
    EXPECT_FALSE(red(f, 191, 125));
    EXPECT_FALSE(red(f, 209, 125));
    // value 10: right-anchored at the bar's right end; not reached, so white
    EXPECT_TRUE(white(f, 298, 125));
    EXPECT_TRUE(white(f, 285, 125));
    EXPECT_FALSE(white(f, 282, 125));
    EXPECT_FALSE(white(f, 301, 125));
    // half the bar is filled: the left part of the track red, the right part grey
    EXPECT_TRUE(red(f, 150, 110));
    EXPECT_TRUE(white(f, 240, 110));
}

struct FillCase {
    const char* name;
    int current;
    bool leftRed, middleRed, rightRed;
};

class ProgressBarV2Fill : public ProgressBarV2Test, public ::testing::WithParamInterface<FillCase> {};

TEST_P(ProgressBarV2Fill, TheTrackIsFilledUpToTheValueAndNoFurther) {
    const FillCase& c = GetParam();
    show(c.current, {});
    const cctest::RgbaImage f = readFrame();
    EXPECT_EQ(red(f, 105, 110), c.leftRed);
    EXPECT_EQ(red(f, 250, 110), c.middleRed);
    EXPECT_EQ(red(f, 295, 110), c.rightRed);
    EXPECT_FALSE(red(f, 303, 110)) << "the fill never passes the bar's end";
    if (!c.leftRed) {
        EXPECT_TRUE(white(f, 105, 110));
    }
    if (!c.rightRed) {
        EXPECT_TRUE(white(f, 295, 110));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ProgressBarV2Fill,
                         ::testing::Values(FillCase{"empty", 0, false, false, false},
                                           FillCase{"below_zero", -3, false, false, false},
                                           FillCase{"half", 5, true, false, false},
                                           FillCase{"full", 10, true, true, true},
                                           FillCase{"above_the_maximum", 15, true, true, true}),
                         [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(ProgressBarV2Test, AMilestoneAboveTheMaximumIsLeftOutAndMissingIconsAreGifts) {
    frame("icon_a.png", 4, 4, 0, 0, 255);
    ProgressBarV2* bar =
        ProgressBarV2::create(0, 10, {2, 4, 6, 11}, {"icon_a.png", "icon_a.png"}, 200, Color4B(255, 0, 0, 255));
    ASSERT_NE(bar, nullptr);
    // four track pieces and three circles
    ASSERT_EQ(bar->getChildrenCount(), 7);
    Node* third = bar->getChildren().at(6);
    ASSERT_EQ(third->getChildrenCount(), 1);
    auto* gift = dynamic_cast<Sprite*>(third->getChildren().at(0));
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(gift->getSpriteFrame(), SpriteFrameCache::getInstance()->getSpriteFrameByName("Gift_Green.png"));
    EXPECT_EQ(bar->getContentSize(), Size(200, 40));
}

TEST_F(ProgressBarV2Test, ANonPositiveMaximumIsRefused) {
    EXPECT_EQ(ProgressBarV2::create(1, 0, {0}, {}, 200, Color4B::RED), nullptr);
    EXPECT_EQ(ProgressBarV2::create(1, -5, {0}, {}, 200, Color4B::RED), nullptr);
}

// An icon the bundle lacks gets the shared transparent placeholder: the circle keeps its place and shows
// no picture.
TEST_F(ProgressBarV2Test, AMissingIconIsATransparentPlaceholder) {
    ProgressBarV2* bar = ProgressBarV2::create(3, 10, {0, 5}, {"no_such_icon.png"}, 200, Color4B::RED);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getChildrenCount(), 6);
    Node* circle = bar->getChildren().at(4);
    ASSERT_EQ(circle->getChildrenCount(), 1);
    EXPECT_EQ(circle->getChildren().at(0)->getContentSize(),
              Size(BundleFrame::kPlaceholderPoints, BundleFrame::kPlaceholderPoints));
    bar->setPosition(Vec2(100, 100));
    scene()->addChild(bar);
    stepFrame();
    const cctest::RgbaImage f = readFrame();
    EXPECT_TRUE(red(f, static_cast<int>(100 + circle->getPositionX() + 8), 125))
        << "the reached circle's own colour, no picture";
}

}  // namespace
