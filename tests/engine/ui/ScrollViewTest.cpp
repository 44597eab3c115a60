/*
 * Puts a scroll view under simulated touches, position and scroll calls and stepped frames, then
 * checks where its inner container lies and which events it raised. The tests start from the
 * fixture's placed(), which runs a frame and clears the record, so _events and _positions hold
 * what happens afterwards. A position is the offset of the container's lower left corner inside
 * the 200 x 200 view: over a height of 800, y is -600 with the top showing and 0 with the bottom
 * showing, and x falls from 0 as the content goes left. The parameterised suites run one test body
 * over a table of cases, whose expected values follow from that arithmetic.
 */
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ScrollViewFixture.h"
#include "base/ObjectFactory.h"
#include "ui/Button.h"

using namespace cocos2d;
using cocos2d::ui::Button;
using cocos2d::ui::ScrollView;
using Direction = cocos2d::ui::ScrollView::Direction;

namespace {

class ScrollViewTest : public ScrollViewFixture {};

TEST_F(ScrollViewTest, ChildrenGoIntoTheInnerContainerAndTheFactoryKnowsTheType) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    Node* child = Node::create();
    // Added through the view with z-order 3 and tag 7. The checks below show that the view's child
    // functions act on the inner container, not on the view's own node children.
    view->addChild(child, 3, 7);
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_EQ(view->getInnerContainer()->getParent(), view);  // the protected children stay

    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ScrollView");
    ASSERT_NE(info, nullptr);
    // The factory hands back a base pointer, so the cast is what proves that the name is
    // registered with a function making this class.
    auto* made = dynamic_cast<ScrollView*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "ScrollView");
}

TEST_F(ScrollViewTest, TheInnerContainerIsAtLeastTheViewAndStaysPinnedToTheTopLeft) {
    // Smaller than the view on both axes, so the size is raised to 200 x 200 and the rest position
    // 200 - 200 gives 0.
    ScrollView* view = placed(Direction::BOTH, Size(50, 50));
    EXPECT_EQ(view->getInnerContainerSize(), Size(200, 200));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    // With the top-left corner showing, x is 0 and y is the view height less the container height:
    // 200 - 800 = -600.
    view->setInnerContainerSize(Size(300, 800));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    // The right edge shows at x = 200 - 300 = -100 and the bottom edge at y = 0.
    view->jumpToBottomRight();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-100, 0));
    view->setInnerContainerSize(Size(400, 500));  // a resize shows the top-left corner again
    // 200 - 500 = -300; the position jumped to before the resize is given up on both axes.
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -300));
}

// Destinations of the jump operations in a view of direction both over 800 x 800; the corner and
// both-direction forms do nothing in a one-direction view.
struct JumpCase {
    // Ends up in the test's name through the lambda at the end of the table, so it must be unique
    // in its suite and made of letters and digits.
    std::string name;
    Direction direction;
    // A plain function pointer, so the lambdas in the tables cannot capture anything and get the
    // view as their argument.
    void (*jump)(ScrollView*);
    // Where this equals the start (-300, -300), the case says that the view's direction makes it
    // ignore the call.
    Vec2 expected;
};

class ScrollViewJumpTest : public ScrollViewTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ScrollViewJumpTest, MovesTheContentAtOnce) {
    ScrollView* view = placed(GetParam().direction, Size(800, 800));
    // The middle of the range on both axes. An axis the call should leave alone then shows as
    // still -300, which a start at a corner could hide.
    view->setInnerContainerPosition(Vec2(-300, -300));
    GetParam().jump(view);
    EXPECT_EQ(view->getInnerContainerPosition(), GetParam().expected);
}

// Both axes run from 200 - 800 = -600 to 0. Vertical percentages count from the top, so 25 gives
// -600 + 150 = -450; horizontal ones count from the left, so 25 gives -150. In the two-axis form x
// is the horizontal percentage: (50, 0) gives (-300, -600).
INSTANTIATE_TEST_SUITE_P(
    Jumps, ScrollViewJumpTest,
    ::testing::Values(JumpCase{"Top", Direction::BOTH, [](ScrollView* v) { v->jumpToTop(); }, Vec2(-300, -600)},
                      JumpCase{"Bottom", Direction::BOTH, [](ScrollView* v) { v->jumpToBottom(); }, Vec2(-300, 0)},
                      JumpCase{"Left", Direction::BOTH, [](ScrollView* v) { v->jumpToLeft(); }, Vec2(0, -300)},
                      JumpCase{"Right", Direction::BOTH, [](ScrollView* v) { v->jumpToRight(); }, Vec2(-600, -300)},
                      JumpCase{"TopRight", Direction::BOTH, [](ScrollView* v) { v->jumpToTopRight(); },
                               Vec2(-600, -600)},
                      JumpCase{"Percent25Vertical", Direction::BOTH,
                               [](ScrollView* v) { v->jumpToPercentVertical(25); }, Vec2(-300, -450)},
                      JumpCase{"Percent25Horizontal", Direction::BOTH,
                               [](ScrollView* v) { v->jumpToPercentHorizontal(25); }, Vec2(-150, -300)},
                      JumpCase{"PercentBoth", Direction::BOTH,
                               [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(50, 0)); }, Vec2(-300, -600)},
                      JumpCase{"TopLeftInAVerticalView", Direction::VERTICAL,
                               [](ScrollView* v) { v->jumpToTopLeft(); }, Vec2(-300, -300)},
                      JumpCase{"PercentBothInAVerticalView", Direction::VERTICAL,
                               [](ScrollView* v) { v->jumpToPercentBothDirection(Vec2(0, 0)); }, Vec2(-300, -300)},
                      JumpCase{"TopInAHorizontalView", Direction::HORIZONTAL,
                               [](ScrollView* v) { v->jumpToTop(); }, Vec2(-300, -300)}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

// Takes the same case type as the jumps, with the calls in its table starting a timed scroll
// instead.
class ScrollViewScrollToTest : public ScrollViewTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(ScrollViewScrollToTest, EasesTheContentToItsDestinationInTheGivenTime) {
    ScrollView* view = placed(GetParam().direction, Size(800, 800));
    view->setInnerContainerPosition(Vec2(-300, -300));
    // Setting the start position raised events of its own; they are dropped so that the record
    // begins with the scroll.
    _events.clear();
    GetParam().jump(view);
    // The helper looks for the ended event after a whole frame, so the last step's move has been
    // made by the time the position is read. If no such event comes, as when the call is ignored,
    // the 2 s limit ends the loop.
    const float elapsed = runUntilAutoScrollEnds(2.0f);
    EXPECT_EQ(view->getInnerContainerPosition(), GetParam().expected);
    // An ignored call has no duration to check, so the time is compared just for cases that move.
    if (GetParam().expected != Vec2(-300, -300)) {
        EXPECT_GT(elapsed, 0.9f);
        EXPECT_LE(elapsed, 1.0f);
    }
}

// The scrolls are given 1 s, which is 60 frames. Percentages count as for the jumps: 75
// horizontally is -450, (100, 100) is the bottom right corner at (-600, 0), and 0 vertically is
// the top at -600.
INSTANTIATE_TEST_SUITE_P(
    Scrolls, ScrollViewScrollToTest,
    ::testing::Values(
        JumpCase{"Top", Direction::BOTH, [](ScrollView* v) { v->scrollToTop(1.0f, true); }, Vec2(-300, -600)},
        JumpCase{"BottomLinear", Direction::BOTH, [](ScrollView* v) { v->scrollToBottom(1.0f, false); },
                 Vec2(-300, 0)},
        JumpCase{"Left", Direction::BOTH, [](ScrollView* v) { v->scrollToLeft(1.0f, true); }, Vec2(0, -300)},
        JumpCase{"Right", Direction::BOTH, [](ScrollView* v) { v->scrollToRight(1.0f, true); }, Vec2(-600, -300)},
        JumpCase{"BottomLeft", Direction::BOTH, [](ScrollView* v) { v->scrollToBottomLeft(1.0f, true); },
                 Vec2(0, 0)},
        JumpCase{"BottomRight", Direction::BOTH, [](ScrollView* v) { v->scrollToBottomRight(1.0f, true); },
                 Vec2(-600, 0)},
        JumpCase{"Percent75Horizontal", Direction::BOTH,
                 [](ScrollView* v) { v->scrollToPercentHorizontal(75, 1.0f, true); }, Vec2(-450, -300)},
        JumpCase{"PercentBoth", Direction::BOTH,
                 [](ScrollView* v) { v->scrollToPercentBothDirection(Vec2(100, 100), 1.0f, true); }, Vec2(-600, 0)},
        JumpCase{"TopRightInAHorizontalView", Direction::HORIZONTAL,
                 [](ScrollView* v) { v->scrollToTopRight(1.0f, true); }, Vec2(-300, -300)},
        JumpCase{"TopInAHorizontalView", Direction::HORIZONTAL, [](ScrollView* v) { v->scrollToTop(1.0f, true); },
                 Vec2(-300, -300)},
        JumpCase{"PercentVerticalInAVerticalView", Direction::VERTICAL,
                 [](ScrollView* v) { v->scrollToPercentVertical(0, 1.0f, true); }, Vec2(-300, -600)}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

TEST_F(ScrollViewTest, TheInnerContainerArrangesTheChildrenAndCloningCopiesTheView) {
    ScrollView* view = placed(Direction::BOTH, Size(800, 800), true);
    view->setLayoutType(cocos2d::ui::Layout::Type::VERTICAL);
    EXPECT_EQ(view->getInnerContainer()->getLayoutType(), cocos2d::ui::Layout::Type::VERTICAL);
    auto* first = cocos2d::ui::Widget::create();
    // A widget that ignores its set size takes that of its renderer, so this has to come before
    // setContentSize. The clone made below needs no such call.
    first->ignoreContentAdaptWithSize(false);
    first->setContentSize(Size(50, 100));
    auto* second = dynamic_cast<cocos2d::ui::Widget*>(first->clone());
    view->addChild(first);
    view->addChild(second);
    stepFrame();
    EXPECT_EQ(first->getBottomBoundary(), 700);  // placed top down in the inner container
    // The stack starts at the container's height: 800 - 100 = 700 for the first child, then 700 -
    // 100 = 600 for this one.
    EXPECT_EQ(second->getBottomBoundary(), 600);

    // Not the position a new view would rest at, (0, -600), so the copy can match it only by
    // taking it over.
    view->setInnerContainerPosition(Vec2(-100, -200));
    auto* copy = dynamic_cast<ScrollView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDirection(), Direction::BOTH);
    EXPECT_TRUE(copy->isBounceEnabled());
    EXPECT_EQ(copy->getInnerContainerSize(), Size(800, 800));
    EXPECT_EQ(copy->getInnerContainerPosition(), Vec2(-100, -200));
    EXPECT_EQ(copy->getChildrenCount(), 2);
    // The copied children hang in the copy's own container rather than in the original's.
    EXPECT_EQ(copy->getChildren().at(0)->getParent(), copy->getInnerContainer());
}

// ---------------------------------------------------------------------------------------------
// Taking a drag over from a child button

struct TakeOverCase {
    std::string name;
    Direction direction;
    // Window points from the press at (200, 160), covered in a single move.
    Vec2 fingerTravel;
    // Whether the view takes the touch from the button, which then loses its highlight and its
    // click.
    bool takesOver;
};

class ScrollViewTakeOverTest : public ScrollViewTest, public ::testing::WithParamInterface<TakeOverCase> {};

TEST_P(ScrollViewTakeOverTest, OnlyTravelAlongTheScrollAxisPastSevenPointsScrolls) {
    const TakeOverCase& c = GetParam();
    ScrollView* view = placed(c.direction, Size(800, 800));
    view->setInnerContainerPosition(Vec2(-300, -300));
    Button* button = Button::create();
    button->ignoreContentAdaptWithSize(false);
    // The button covers window x 120 to 280 and y 80 to 240, so even the longest travel, 30
    // points, ends on it and the release can still count as a click.
    button->setContentSize(Size(160, 160));
    // The window position is view origin plus container offset plus child position: 100 - 300 +
    // 400 = 200 across and 60 - 300 + 400 = 160 up.
    button->setPosition(Vec2(400, 400));  // shows at window (200, 160)
    view->addChild(button);
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    stepFrame();

    down(200, 160);
    EXPECT_TRUE(button->isHighlighted());
    move(200 + c.fingerTravel.x, 160 + c.fingerTravel.y);
    stepFrame();
    Vec2 expected(-300, -300);
    if (c.takesOver) {
        // The press and the single move are the whole drag, so the content shifts by the full
        // travel, the first 7 points included. The part across the scroll axis is then taken out:
        // a vertical view under (30, -8) ends at (-300, -308).
        expected += c.fingerTravel;
        if (c.direction == Direction::VERTICAL) expected.x = -300;
        if (c.direction == Direction::HORIZONTAL) expected.y = -300;
    }
    EXPECT_EQ(button->isHighlighted(), !c.takesOver);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), expected));
    up(200 + c.fingerTravel.x, 160 + c.fingerTravel.y);
    // The take-over cancels the button's press, so the release clicks only where the button kept
    // the touch.
    EXPECT_EQ(clicks, c.takesOver ? 0 : 1);
}

// Exactly 7 points is not enough; the travel must be greater. One-direction views measure their
// own axis, so (30, -8) counts as 8 vertically. With both directions the length counts: (5, -5) is
// about 7.07 and takes over, (4, 4) is about 5.66 and does not.
INSTANTIATE_TEST_SUITE_P(
    Travel, ScrollViewTakeOverTest,
    ::testing::Values(TakeOverCase{"VerticalSixUp", Direction::VERTICAL, Vec2(0, 6), false},
                      TakeOverCase{"VerticalSevenDown", Direction::VERTICAL, Vec2(0, -7), false},
                      TakeOverCase{"VerticalEightUp", Direction::VERTICAL, Vec2(0, 8), true},
                      TakeOverCase{"VerticalSidewaysThirty", Direction::VERTICAL, Vec2(30, 0), false},
                      TakeOverCase{"VerticalDiagonal", Direction::VERTICAL, Vec2(30, -8), true},
                      TakeOverCase{"HorizontalEightLeft", Direction::HORIZONTAL, Vec2(-8, 0), true},
                      TakeOverCase{"HorizontalUpThirty", Direction::HORIZONTAL, Vec2(0, 30), false},
                      TakeOverCase{"BothFiveByFive", Direction::BOTH, Vec2(5, -5), true},
                      TakeOverCase{"BothFourByFour", Direction::BOTH, Vec2(4, 4), false},
                      TakeOverCase{"NoneTwenty", Direction::NONE, Vec2(0, 20), false}),
    [](const ::testing::TestParamInfo<TakeOverCase>& info) { return info.param.name; });

TEST_F(ScrollViewTest, AfterTheTakeOverTheContentFollowsTheFingerWithoutAClick) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    Button* button = buttonIn(view);
    int clicks = 0;
    button->addClickEventListener([&](Ref*) { ++clicks; });
    stepFrame();
    down(200, 160);
    move(200, 166);  // below the threshold: the first 6 points are the button's
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    // 14 points from the press, which is past the threshold, but the content moves by the 8 points
    // since the last move: -600 + 8 = -592. The first 6 are not made up for.
    move(200, 174);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -592)));
    move(200, 190);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -576)));
    stepFrame(1.0f);  // a slow release: no coasting
    up(200, 190);
    stepFrame();
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -576)));
}

TEST_F(ScrollViewTest, TheInnermostOfNestedViewsKeepsTheDrag) {
    ScrollView* outer = placed(Direction::VERTICAL, Size(200, 800));
    ScrollView* nested = ScrollView::create();
    nested->setContentSize(Size(160, 160));
    // The nested content rests at 160 - 640 = -480, which the window positions and the expected
    // values below build on.
    nested->setInnerContainerSize(Size(160, 640));
    nested->setPosition(Vec2(20, 620));  // window (120, 80) to (280, 240)
    outer->addChild(nested);
    Button* button = buttonIn(nested);
    // buttonIn sizes and places its button for a 200 x 200 view, so both are set anew for the
    // smaller one. At y 560 it shows at window 80 - 480 + 560 = 160.
    button->setContentSize(Size(100, 100));
    button->setPosition(Vec2(80, 560));  // window (200, 160)
    stepFrame();

    down(200, 160);
    // The first move of 10 points passes the threshold and already shifts the content; the second
    // adds 10 more, which gives the 20 checked below.
    move(200, 170);
    move(200, 180);
    EXPECT_TRUE(near(nested->getInnerContainerPosition(), Vec2(0, -480 + 20)));
    EXPECT_EQ(outer->getInnerContainerPosition(), Vec2(0, -600));
    // The recording listener sits on the outer view, so an empty record means that the outer view
    // raised nothing during the drag.
    EXPECT_TRUE(_events.empty());
}

TEST_F(ScrollViewTest, ANestedViewWithTouchOffHandsTheDragUp) {
    ScrollView* outer = placed(Direction::VERTICAL, Size(200, 800));
    ScrollView* nested = ScrollView::create();
    nested->setContentSize(Size(160, 160));
    nested->setInnerContainerSize(Size(160, 640));
    nested->setPosition(Vec2(20, 620));
    // The button inside can still be pressed, but the drag passes over this view to the next
    // scroll view up, which moves by the 10 points: -600 + 10 = -590.
    nested->setTouchEnabled(false);
    outer->addChild(nested);
    Button* button = buttonIn(nested);
    button->setContentSize(Size(100, 100));
    button->setPosition(Vec2(80, 560));
    stepFrame();

    down(200, 160);
    move(200, 170);
    EXPECT_EQ(nested->getInnerContainerPosition(), Vec2(0, -480));
    EXPECT_TRUE(near(outer->getInnerContainerPosition(), Vec2(0, -590)));
}

TEST_F(ScrollViewTest, DistancesAreMeasuredInInchesOfTheScreen) {
    // The vector (3, 4) has length 5, and dividing by the dots per inch gives inches at view scale
    // 1.
    EXPECT_FLOAT_EQ(convertDistanceFromPointToInch(Vec2(3, 4)), 5.0f / 160);
    // The threshold of 7/160 inch now takes 14 points. TearDown clears the override, so it does
    // not reach later tests.
    Device::setDPIForTesting(320);
    EXPECT_FLOAT_EQ(convertDistanceFromPointToInch(Vec2(3, 4)), 5.0f / 320);
    // At twice the density 8 points are too short a way for a take-over.
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    Button* button = buttonIn(view);
    stepFrame();
    down(200, 160);
    move(200, 168);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    // 15 points from the press but 7 from the last move: the threshold is held against the whole
    // way from the press.
    move(200, 175);
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ScrollViewTest, MovesThatLeaveTheViewAreIgnored) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    down(200, 160);
    // There is no button here, so the view has the touch from the press on and follows all 90
    // points: -600 + 90 = -510.
    move(200, 250);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -510)));
    move(200, 280);  // outside the view, which ends at window y 260
    move(200, 300);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -510)));
    move(200, 240);  // from outside: the previous point misses too
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -510)));
    // Both this point and the one before lie inside again, so the step of -10 counts. The content
    // does not catch up with the finger: it is 80 points from its start, the finger 70.
    move(200, 230);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -520)));
}

// ---------------------------------------------------------------------------------------------
// Inertia

// A drag of five moves of 10 points, the given milliseconds apart, then a release on the spot after
// the same time.
struct InertiaCase {
    std::string name;
    // The gap before each move and before the release, stepped on the frame clock that also times
    // the touches.
    int millisecondsApart;
    bool coasts;
};

class ScrollViewInertiaTest : public ScrollViewTest, public ::testing::WithParamInterface<InertiaCase> {};

TEST_P(ScrollViewInertiaTest, CoastsOnlyWhenTheGatheredMovesSpanLessThanHalfASecond) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 4000));
    const float apart = static_cast<float>(GetParam().millisecondsApart) / 1000.0f;
    down(200, 100);
    for (int i = 1; i <= 5; ++i) {
        // The clock has to advance before the touch is sent, since the gap is measured when the
        // move arrives.
        stepFrame(apart);
        move(200, 100 + 10 * i);
    }
    stepFrame(apart);
    up(200, 150);
    const Vec2 released = view->getInnerContainerPosition();
    // A height of 4000 rests at 200 - 4000 = -3800, and the five moves add 50. The room above
    // keeps a coast clear of the bottom edge.
    EXPECT_TRUE(near(released, Vec2(0, -3800 + 50)));
    stepFrame();
    stepFrame();
    // The position was read right after the release, so a difference two frames later can come
    // only from coasting.
    EXPECT_EQ(view->getInnerContainerPosition() != released, GetParam().coasts);
}

// Five gathered gaps of 99 ms span 495 ms, just under the half second. Five of 100 ms span exactly
// 500, which is already too long.
INSTANTIATE_TEST_SUITE_P(Spans, ScrollViewInertiaTest,
                         ::testing::Values(InertiaCase{"FiveTimes99ms", 99, true},
                                           InertiaCase{"FiveTimes100ms", 100, false},
                                           InertiaCase{"FiveTimes150ms", 150, false}),
                         [](const ::testing::TestParamInfo<InertiaCase>& info) { return info.param.name; });

TEST_F(ScrollViewTest, APressAndReleaseWithoutMovesDoesNotCoast) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    down(200, 160);
    // Some time passes between press and release, so what is missing for a coast is movement, not
    // time.
    stepFrame(0.05f);
    up(200, 160);
    for (int i = 0; i < 10; ++i) stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    EXPECT_TRUE(_events.empty());
}

TEST_F(ScrollViewTest, AFlingAtAThousandPointsPerSecondTravels700PointsInAbout376Seconds) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 4000));
    down(200, 100);
    for (int i = 1; i <= 8; ++i) {
        // 10 points every 10 ms makes 1000 points per second. The eight moves take the content to
        // -3800 + 80 = -3720, and 700 more end at -3020, far from the bottom edge at 0.
        stepFrame(0.01f);
        move(200, 100 + 10 * i);
    }
    up(200, 180);
    const float releasedY = view->getInnerContainerPosition().y;
    ASSERT_NEAR(releasedY, -3800 + 80, 0.001f);

    for (int i = 0; i < 180; ++i) stepFrame();  // 3 s: still short of the end
    // The curve flattens out towards its end: after 3 s less than 1 of the 700 points is left, yet
    // the scroll has not ended.
    EXPECT_LT(view->getInnerContainerPosition().y - releasedY, 699.9f);
    EXPECT_GT(view->getInnerContainerPosition().y - releasedY, 699.0f);
    EXPECT_FALSE(hasEvent(ScrollView::EventType::AUTOSCROLL_ENDED));
    // The helper counts from zero, so the 180 frames already run are added.
    const float elapsed = 3.0f + runUntilAutoScrollEnds();
    EXPECT_GT(elapsed, 3.5f);
    EXPECT_LE(elapsed, 3.77f);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().y - releasedY, 700.0f);
}

TEST_F(ScrollViewTest, APressStopsACoastingContent) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 4000));
    // The motion is a scroll started by code, which a press stops just as it does a fling.
    view->scrollToBottom(2.0f, true);
    stepFrame();
    stepFrame();
    down(200, 160);
    // Read after the press, so the next frame must add nothing to it.
    const Vec2 pressed = view->getInnerContainerPosition();
    stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), pressed);
}

// ---------------------------------------------------------------------------------------------
// Edges and bounce

// One drag of the finger towards an edge of a both-direction view over 800 x 800.
struct EdgeCase {
    std::string name;
    bool bounce;
    // The container's position before the drag, which on each axis may lie from -600 to 0 without
    // being past an edge.
    Vec2 start;
    Vec2 fingerTravel;
    // Without bounce the sum is held at the edge: -580 - 50 = -630 becomes -600. A bouncing view
    // that starts at the edge takes the 10 points in full, to -610.
    Vec2 end;
    // EventType values in the order raised. When two edges are passed at once, the vertical one
    // comes first in both groups: 5, 7, 9, 4, 0, 2. A drag that moves nothing raises no event, not
    // even scrolling.
    std::vector<int> events;
};

class ScrollViewEdgeTest : public ScrollViewTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ScrollViewEdgeTest, ADragTowardsAnEdgeStopsOrFollowsAndReportsIt) {
    const EdgeCase& c = GetParam();
    ScrollView* view = placed(Direction::BOTH, Size(800, 800), c.bounce);
    view->setInnerContainerPosition(c.start);
    // Placing the content at the start raised its own events, which the exact comparison below
    // must not see.
    _events.clear();
    down(200, 160);
    move(200 + c.fingerTravel.x, 160 + c.fingerTravel.y);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), c.end));
    EXPECT_EQ(_events, c.events);
}

// Without bounce the content stops exactly at the edge: moved (9), scrolling (4), then the edge
// (0 top, 1 bottom, 2 left, 3 right). With bounce it goes past, and every position past an edge
// reports that edge's bounce event (5 to 8) before the move (9).
INSTANTIATE_TEST_SUITE_P(
    Edges, ScrollViewEdgeTest,
    ::testing::Values(EdgeCase{"StopsAtTop", false, Vec2(0, -580), Vec2(0, -50), Vec2(0, -600), {9, 4, 0}},
                      EdgeCase{"StopsAtBottom", false, Vec2(0, -20), Vec2(0, 50), Vec2(0, 0), {9, 4, 1}},
                      EdgeCase{"StopsAtLeft", false, Vec2(-20, -300), Vec2(50, 0), Vec2(0, -300), {9, 4, 2}},
                      EdgeCase{"StopsAtRight", false, Vec2(-580, -300), Vec2(-50, 0), Vec2(-600, -300), {9, 4, 3}},
                      EdgeCase{"AtTheEdgeNothingMoves", false, Vec2(0, -600), Vec2(0, -50), Vec2(0, -600), {}},
                      EdgeCase{"BouncesPastTop", true, Vec2(0, -600), Vec2(0, -10), Vec2(0, -610), {5, 9, 4, 0}},
                      EdgeCase{"BouncesPastBottom", true, Vec2(0, 0), Vec2(0, 10), Vec2(0, 10), {6, 9, 4, 1}},
                      EdgeCase{"BouncesPastLeft", true, Vec2(0, -300), Vec2(10, 0), Vec2(10, -300), {7, 9, 4, 2}},
                      EdgeCase{"BouncesPastRight", true, Vec2(-600, -300), Vec2(-10, 0), Vec2(-610, -300),
                               {8, 9, 4, 3}},
                      EdgeCase{"BouncesPastTopAndLeft", true, Vec2(0, -600), Vec2(10, -10), Vec2(10, -610),
                               {5, 7, 9, 4, 0, 2}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return info.param.name; });

TEST_F(ScrollViewTest, WithBounceTheContentFollowsAtHalfSpeedPastTheEdgeAndSpringsBackWithinASecond) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800), true);
    down(200, 160);
    move(200, 150);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -610)));
    // This move starts with the content already past the edge, so its 10 points count half: -610 -
    // 5 = -615. The one before started at the edge and counted in full.
    move(200, 140);
    EXPECT_TRUE(near(view->getInnerContainerPosition(), Vec2(0, -615)));
    stepFrame(0.1f);
    up(200, 140);
    _events.clear();

    for (int i = 0; i < 30; ++i) stepFrame();
    // Eased: after half the time far more than half the way back (a linear return would be 7.5 short).
    EXPECT_GT(view->getInnerContainerPosition().y, -601.0f);
    // After 0.5 s the return is still under way, which leaves the second half for the ended event.
    EXPECT_LT(view->getInnerContainerPosition().y, -600.0f);
    EXPECT_LE(runUntilAutoScrollEnds(), 0.5f);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
    // Further frames show that the content stays at the edge and does not swing past it.
    for (int i = 0; i < 10; ++i) stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -600));
}

TEST_F(ScrollViewTest, AnAutoScrollPastAnEdgeBrakesWithItsClockTwentyTimesFaster) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800), true);
    // 130 percent is -600 + 1.3 * 600 = 180, and the linear curve makes the position after a frame
    // easy to compute.
    view->scrollToPercentVertical(130, 1.0f, false);  // 780 points down to 180 past the bottom edge
    // At 600 / 780 s the content crosses the edge: frame 47 is the first past it, at 11 points.
    for (int i = 0; i < 47; ++i) stepFrame();
    ASSERT_NEAR(view->getInnerContainerPosition().y, 11.0f, 0.05f);
    EXPECT_FALSE(hasEvent(ScrollView::EventType::AUTOSCROLL_ENDED));
    // The next frame brakes: 1/60 s counts 1/3 s, which ends the curve, and the content moves only
    // 5 % of the way left (169 points).
    stepFrame();
    // 47/60 s plus the braked frame's 20/60 s is more than the 1 s given, so the scroll ends in
    // frame 48, after 0.8 s of real time.
    EXPECT_TRUE(hasEvent(ScrollView::EventType::AUTOSCROLL_ENDED));
    EXPECT_NEAR(view->getInnerContainerPosition().y, 11.0f + 169.0f * 0.05f, 0.05f);
    // Then it springs back.
    _events.clear();
    // The record was cleared, so this waits for the second ended event, that of the return to the
    // edge.
    runUntilAutoScrollEnds();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, AnAutoScrollStartedPastAnEdgeBrakesFromWhereTheContentIs) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800), true);
    view->setInnerContainerPosition(Vec2(0, 30));
    // The destination is y 180, so 150 points remain from the start at 30. The content is past the
    // edge from the outset, and braking applies from the first frame.
    view->scrollToPercentVertical(130, 1.0f, false);  // further out on the same side
    stepFrame();
    // 1/60 s braked is 1/3 of the way (150 points) unbraked, of which 5 % is taken.
    EXPECT_NEAR(view->getInnerContainerPosition().y, 30.0f + 150.0f / 3 * 0.05f, 0.01f);
}

TEST_F(ScrollViewTest, WithoutBounceAnAutoScrollStopsAtTheEdge) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    view->scrollToPercentVertical(130, 1.0f, false);
    // The edge lies 600 of the 780 points along and is reached in frame 47, at about 0.78 s. The
    // scroll ends there instead of using up its full second.
    const float elapsed = runUntilAutoScrollEnds();
    EXPECT_LT(elapsed, 0.8f);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

// A time of zero, below zero or not a number jumps: the first frame puts the content at the destination
// and ends the scroll, with bounce on too.
class ScrollViewNoTimeTest : public ScrollViewTest, public ::testing::WithParamInterface<std::pair<std::string, float>> {};

TEST_P(ScrollViewNoTimeTest, TheFirstFrameReachesTheDestinationAndEnds) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800), true);
    // The pair's second half is the time and its first half the test's name.
    view->scrollToBottom(GetParam().second, true);
    stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    ASSERT_FALSE(_events.empty());
    // 10 is the auto-scroll-ended event. It must come once: a second one would mean that another
    // scroll or a bounce had followed.
    EXPECT_EQ(std::count(_events.begin(), _events.end(), 10), 1);
    for (int i = 0; i < 5; ++i) stepFrame();
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_EQ(std::count(_events.begin(), _events.end(), 10), 1);
}

// Not a number fails every ordered comparison, so a plain test for a time at or below zero would
// let it through; it needs its own case.
INSTANTIATE_TEST_SUITE_P(Times, ScrollViewNoTimeTest,
                         ::testing::Values(std::pair<std::string, float>{"Zero", 0.0f},
                                           std::pair<std::string, float>{"Negative", -1.0f},
                                           std::pair<std::string, float>{"NotANumber", NAN}),
                         [](const auto& info) { return info.param.first; });

// ---------------------------------------------------------------------------------------------
// Events

TEST_F(ScrollViewTest, SettingTheSamePositionAgainRaisesNothing) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    int generic = 0;
    // This listener gets the event as a plain int and runs after the typed one, whose recorded
    // entry is therefore already there.
    view->addCCSEventListener([&](Ref*, int event) {
        EXPECT_EQ(event, 9);
        EXPECT_EQ(_events.size(), 1u);  // the typed callback came first
        ++generic;
    });
    // The content already rests at (0, -600), so nothing changes and neither listener is called.
    view->setInnerContainerPosition(Vec2(0, -600));
    EXPECT_TRUE(_events.empty());
    view->setInnerContainerPosition(Vec2(0, -500));
    EXPECT_EQ(_events, std::vector<int>{9});
    EXPECT_EQ(generic, 1);
}

TEST_F(ScrollViewTest, TheEndedEventComesBeforeTheLastStepsMove) {
    ScrollView* view = placed(Direction::VERTICAL, Size(200, 800));
    view->scrollToBottom(0.5f, true);
    runUntilAutoScrollEnds();
    // At least one earlier event has to stand before the final pair, so the scroll did not end at
    // its first step.
    ASSERT_GE(_events.size(), 3u);
    const size_t n = _events.size();
    EXPECT_EQ(_events[n - 2], 10);
    // The helper stops after the frame that raised 10, and that frame also made the last move, so
    // 9 closes the record.
    EXPECT_EQ(_events[n - 1], 9);
    EXPECT_NE(_positions[n - 2], Vec2(0, 0));  // one step short when the ended event arrives
    EXPECT_EQ(_positions[n - 1], Vec2(0, 0));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

}  // namespace
