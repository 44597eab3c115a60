/*
 * Checks where a ScrollView's bars lie, how long they are and when they show. The tests scroll a
 * view by jumps or by simulated touches, fetch its bars from the protected children, and compare
 * the bar's pieces in the view's own coordinates. Fading is checked by stepping frames and reading
 * the displayed opacity, so the number of frames run before a check matters.
 */
#include "ui/ScrollViewBar.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScrollViewFixture.h"
#include "math/AffineTransform.h"

using namespace cocos2d;
using cocos2d::ui::ScrollView;
using cocos2d::ui::ScrollViewBar;
using Direction = cocos2d::ui::ScrollView::Direction;

namespace {

class ScrollViewBarTest : public ScrollViewFixture {
protected:
    // The bars belong to the view, and changing its direction or switching bars off changes the
    // set, so fetch them again after that.
    static std::vector<ScrollViewBar*> bars(ScrollView* view) {
        std::vector<ScrollViewBar*> found;
        for (Node* child : view->getProtectedChildren()) {
            if (auto* bar = dynamic_cast<ScrollViewBar*>(child)) found.push_back(bar);
        }
        return found;
    }
    // Uses a non-fatal check because GoogleTest's ASSERT macros need a function returning void.
    // Callers get null when there is no bar.
    static ScrollViewBar* onlyBar(ScrollView* view) {
        const std::vector<ScrollViewBar*> found = bars(view);
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? nullptr : found.front();
    }

    // The bar's pieces (upper cap, lower cap, body) as rectangles of the scroll view's own space.
    static Rect pieceInView(ScrollViewBar* bar, int piece) {
        // The bounding box is in the bar's space and the second step takes it to the view's. The
        // result is an upright rectangle even for a horizontal bar, which is rotated by 90
        // degrees.
        Node* node = bar->getProtectedChildren().at(piece);
        return RectApplyTransform(node->getBoundingBox(), bar->getNodeToParentTransform());
    }
    static Rect bodyInView(ScrollViewBar* bar) { return pieceInView(bar, 2); }

    // A view 400 points high over content 1600 high, reaching from window y -100 to 300.
    ScrollView* tallView(bool bounce = false) {
        ScrollView* view = ScrollView::create();
        view->setBounceEnabled(bounce);
        view->setContentSize(Size(200, 400));
        view->setInnerContainerSize(Size(200, 1600));
        view->setPosition(Vec2(100, -100));
        scene()->addChild(view);
        stepFrame();
        return view;
    }

    static ::testing::AssertionResult spans(const Rect& rect, float from, float to, bool alongY = true) {
        const float low = alongY ? rect.getMinY() : rect.getMinX();
        const float high = alongY ? rect.getMaxY() : rect.getMaxX();
        if (std::fabs(low - from) <= 0.01f && std::fabs(high - to) <= 0.01f) return ::testing::AssertionSuccess();
        // Returning an AssertionResult lets a failing EXPECT_TRUE print the measured span.
        return ::testing::AssertionFailure() << "spans " << low << " to " << high << ", not " << from << " to " << to;
    }
};

TEST_F(ScrollViewBarTest, TheBodyShowsWhichPartOfTheContentIsVisible) {
    ScrollView* view = tallView();
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    // |400 - 2 x 20| x 400 / 1600 = 90 points, at the top while the top end of the content shows.
    EXPECT_TRUE(spans(bodyInView(bar), 290, 380));
    // Each cap is 6 high, half of the bar's width of 12, and sits right against the body.
    EXPECT_TRUE(spans(pieceInView(bar, 0), 380, 386));
    EXPECT_TRUE(spans(pieceInView(bar, 1), 284, 290));
    EXPECT_FLOAT_EQ(bar->getPositionX(), 200 - 20);
    EXPECT_TRUE(spans(bodyInView(bar), 180 - 6, 180 + 6, false));

    view->jumpToBottom();
    EXPECT_TRUE(spans(bodyInView(bar), 20, 110));
    // The 90-point body has 360 - 90 = 270 points to travel, so halfway it starts at 20 + 135 =
    // 155.
    view->jumpToPercentVertical(50);
    EXPECT_TRUE(spans(bodyInView(bar), 155, 245));
}

TEST_F(ScrollViewBarTest, PullingTheContentPastAnEdgeShortensTheBodyQuickly) {
    ScrollView* view = tallView(true);
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    // The content starts at 400 - 1600 = -1200. The first move takes it to -1210 and the second,
    // halved to 90, to -1300. The overshoot counts twentyfold in the length, while the body's top
    // end stays at 380.
    down(200, 290);
    move(200, 280);  // 10 points past the top edge
    move(200, 100);  // 180 more at half speed: 100 past
    ASSERT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -1300)));
    // 360 x 400 / (1600 + 100 x 20)
    EXPECT_NEAR(bodyInView(bar).size.height, 40.0f, 0.01f);
    EXPECT_NEAR(bodyInView(bar).getMaxY(), 380.0f, 0.01f);
}

TEST_F(ScrollViewBarTest, AHorizontalBarRunsAlongTheBottom) {
    ScrollView* view = ScrollView::create();
    view->setDirection(Direction::HORIZONTAL);
    view->setContentSize(Size(400, 200));
    view->setInnerContainerSize(Size(1600, 200));
    scene()->addChild(view);
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    // The same sum as for the vertical bar, along x: (400 - 2 x 20) x 400 / 1600 = 90, starting 20
    // from the left.
    EXPECT_TRUE(spans(bodyInView(bar), 20, 110, false));
    EXPECT_TRUE(spans(bodyInView(bar), 20 - 6, 20 + 6));
    view->jumpToRight();
    EXPECT_TRUE(spans(bodyInView(bar), 290, 380, false));
}

TEST_F(ScrollViewBarTest, TheBarFadesOverAFifthOfASecondOnlyOnceTheFingerIsUp) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    // Lets the bar fade out first, so the opacity seen after the touch comes from the touch.
    for (int i = 0; i < 30; ++i) stepFrame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);

    down(200, 160);
    move(200, 170);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    for (int i = 0; i < 60; ++i) stepFrame();  // a finger held still keeps it
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    up(200, 170);
    // Twelve frames make up the fade, so after six half of 102 is left, with some room for
    // rounding.
    for (int i = 0; i < 6; ++i) stepFrame();
    EXPECT_NEAR(bar->getDisplayedOpacity(), 51, 2);
    for (int i = 0; i < 6; ++i) stepFrame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 0);
    EXPECT_EQ(bar->getOpacity(), 102);  // the stored opacity is what it shows while visible
}

TEST_F(ScrollViewBarTest, TheBarIsDrawnInItsColourBesideTheRightEdge) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    view->jumpToBottom();  // shows the bar fully: body 40 long at view y 20 to 60
    // Draws without letting time pass, so the fade cannot dim the bar before its colour is read.
    stepFrame(0);
    const cctest::RgbaImage frame = readFrame();
    const uint8_t* body = pixel(frame, 100 + 180, 60 + 40);
    // (52, 65, 87) at opacity 102 over black
    EXPECT_NEAR(body[0], 52 * 102 / 255, 2);
    EXPECT_NEAR(body[1], 65 * 102 / 255, 2);
    EXPECT_NEAR(body[2], 87 * 102 / 255, 2);
    // Black is expected on the bar's line above the body, and in the next check to the left of the
    // bar, which spans x 174 to 186 in the view.
    EXPECT_TRUE(isColor(frame, 100 + 180, 60 + 120, 0, 0, 0));
    EXPECT_TRUE(isColor(frame, 100 + 160, 60 + 40, 0, 0, 0));
}

TEST_F(ScrollViewBarTest, EachDirectionGetsItsBarsAndBarsOffRemovesThem) {
    ScrollView* view = placed(Direction::VERTICAL, Size(800, 800));
    // NONE is expected to have both bars, just like BOTH.
    const std::pair<Direction, size_t> kinds[] = {
        {Direction::HORIZONTAL, 1}, {Direction::BOTH, 2}, {Direction::NONE, 2}, {Direction::VERTICAL, 1}};
    for (const auto& [direction, count] : kinds) {
        view->setDirection(direction);
        EXPECT_EQ(bars(view).size(), count) << static_cast<int>(direction);
    }
    EXPECT_EQ(onlyBar(view)->getRotation(), 0);
    view->setDirection(Direction::HORIZONTAL);
    EXPECT_EQ(onlyBar(view)->getRotation(), 90);

    view->setScrollBarEnabled(false);
    EXPECT_TRUE(bars(view).empty());
    // A width set while the bars are off is dropped: it reads as 0, and the bar that comes back
    // has 12, not 30.
    view->setScrollBarWidth(30);
    EXPECT_EQ(view->getScrollBarWidth(), 0);
    view->setScrollBarEnabled(true);
    EXPECT_EQ(bars(view).size(), 1u);
    EXPECT_EQ(view->getScrollBarWidth(), 12);
}

TEST_F(ScrollViewBarTest, WidthAndCornerMarginsReshapeTheBar) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    view->setScrollBarWidth(24);
    EXPECT_FLOAT_EQ(view->getScrollBarWidth(), 24);
    EXPECT_NEAR(pieceInView(bar, 0).size.height, 12, 0.01f);  // the caps grow with the width
    EXPECT_NEAR(pieceInView(bar, 1).size.width, 24, 0.01f);

    // The x is the distance from the right edge, giving 200 - 10 = 190, and the y is kept free at
    // both ends of the track.
    view->setScrollBarPositionFromCornerForVertical(Vec2(10, 30));
    EXPECT_EQ(bar->getPositionFromCorner(), Vec2(10, 30));
    view->jumpToBottom();
    // |200 - 60| x 200 / 800 = 35 points from 30 up, 10 points from the right edge.
    EXPECT_TRUE(spans(bodyInView(bar), 30, 65));
    EXPECT_FLOAT_EQ(bar->getPositionX(), 190);
}

TEST_F(ScrollViewBarTest, TheVerticalCornerSettingDoesNothingWithoutAVerticalBar) {
    ScrollView* horizontal = placed(Direction::HORIZONTAL, Size(800, 200));
    ScrollViewBar* bar = onlyBar(horizontal);
    ASSERT_NE(bar, nullptr);
    horizontal->setScrollBarPositionFromCornerForVertical(Vec2(5, 50));
    // The bar keeps its default corner distance of 20 each way.
    EXPECT_EQ(bar->getPositionFromCorner(), Vec2(20, 20));

    ScrollView* barless = placed(Direction::VERTICAL, Size(200, 800));
    barless->setScrollBarEnabled(false);
    barless->setScrollBarPositionFromCornerForVertical(Vec2(5, 50));
    EXPECT_TRUE(bars(barless).empty());
}

TEST_F(ScrollViewBarTest, WithAutoHideOffTheBarStaysShown) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    ScrollViewBar* bar = onlyBar(view);
    ASSERT_NE(bar, nullptr);
    // By now the bar has faded out, so the next call must bring it back at once. The later 30
    // frames are well over the twelve a fade takes, so a fade started by the jump would show.
    for (int i = 0; i < 30; ++i) stepFrame();
    view->setScrollBarAutoHideEnabled(false);
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
    view->jumpToBottom();
    for (int i = 0; i < 30; ++i) stepFrame();
    EXPECT_EQ(bar->getDisplayedOpacity(), 102);
}

}  // namespace
