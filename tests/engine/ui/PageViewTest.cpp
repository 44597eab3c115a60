/*
 * Drives a PageView with simulated touches, programmed scrolls and layout changes, then checks
 * where the inner container rests, which page is current and what the indicator draws. The fixture
 * builds a pager in the scene and steps one frame so that the layout is done before a test acts.
 * Touch tests set the clock between moves, because the speed at release decides between turning a
 * page and snapping to the nearest one. After a release or a scroll call, time has to run on
 * before the resting place and the current page can be compared. The last group lets a handler
 * remove the pager from the scene in the middle of a page turn.
 */
#include "ui/PageView.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ItemViewFixture.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "support/GeometryMatchers.h"
#include "ui/Layout.h"
#include "ui/LayoutComponent.h"
#include "ui/PageViewIndicator.h"

using namespace cocos2d;
using cocos2d::ui::Layout;
using cocos2d::ui::LayoutComponent;
using cocos2d::ui::ListView;
using cocos2d::ui::PageView;
using cocos2d::ui::PageViewIndicator;
using cocos2d::ui::ScrollView;
using cocos2d::ui::Widget;

namespace {

// A pager 200 x 100 points whose bottom-left corner is at window point (100, 100); page i is centred
// when the inner container is at x = -200 i.
class PageViewTest : public ItemViewFixture {
protected:
    // The pages are plain Layouts with no size set here; the pager gives them its own. The
    // returned pointer is borrowed: the scene keeps the pager alive. No page is current yet when
    // this returns, so getCurrentPageIndex() still gives -1.
    PageView* placedPages(int count, ScrollView::Direction direction = ScrollView::Direction::HORIZONTAL) {
        PageView* view = PageView::create();
        view->setDirection(direction);
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        for (int i = 0; i < count; ++i) view->pushBackCustomItem(Layout::create());
        scene()->addChild(view);
        stepFrame();
        return view;
    }

    // Works for three horizontal pages only: the content can travel 600 - 200 = 400 points, so 50
    // percent is 200 points, one page. Another page count needs another factor. A failing ASSERT
    // leaves this helper, not the calling test.
    void showPage(PageView* view, int page) {
        view->jumpToPercentHorizontal(50.0f * page);
        ASSERT_EQ(view->getCurrentPageIndex(), page);
    }
};

TEST_F(PageViewTest, PagesTakeTheViewsSizeAndLieSideBySide) {
    PageView* view = placedPages(3);
    ASSERT_EQ(view->getItems().size(), 3);
    for (Widget* page : view->getItems()) EXPECT_EQ(page->getContentSize(), Size(200, 100));
    EXPECT_EQ(view->getItem(2)->getBoundingBox(), Rect(400, 0, 200, 100));
    EXPECT_EQ(view->getInnerContainerSize(), Size(600, 100));

    // The pages have to follow a later resize too, and the inner container with them: 3 x 300 =
    // 900 wide.
    view->setContentSize(Size(300, 150));
    stepFrame();
    for (Widget* page : view->getItems()) EXPECT_EQ(page->getContentSize(), Size(300, 150));
    EXPECT_EQ(view->getInnerContainerSize(), Size(900, 150));
}

// --- Releases ------------------------------------------------------------------------------------

struct FlingCase {
    std::string name;
    int startPage;
    // Negative moves the finger left, towards higher page numbers.
    float stepX;  // the finger's travel per move; moves come 0.02 s apart
    int moves;
    int expectedPage;
};

class PageFlingTest : public PageViewTest, public ::testing::WithParamInterface<FlingCase> {};

// LeftFromTheMiddle, for example, goes down at x 280, moves to 250 and 220 and is released at 220:
// 60 points in 0.06 s, or 1000 points per second. That turns page 1 into page 2, which rests at x
// = -400.
TEST_P(PageFlingTest, AFlingTurnsExactlyOnePageWithinTheEnds) {
    const FlingCase& c = GetParam();
    PageView* view = placedPages(3);
    showPage(view, c.startPage);
    // The longest case travels 3 x 50 points to the left, from 280 to 130, and the view spans
    // window x 100 to 300.
    const float startX = c.stepX < 0 ? 280 : 120;  // every move stays inside the view
    std::vector<Vec2> points = {Vec2(startX, 150)};
    for (int i = 1; i <= c.moves; ++i) points.emplace_back(startX + c.stepX * static_cast<float>(i), 150);
    down(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) {
        advanceClock(0.02f);
        move(points[i].x, points[i].y);
    }
    // The release repeats the last point, so it adds time but no distance. This lowers the
    // measured speed, and the two threshold cases count on it.
    advanceClock(0.02f);
    up(points.back().x, points.back().y);
    runFor(1.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), c.expectedPage);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-200.0f * static_cast<float>(c.expectedPage), 0));
}

// At the ends there is no page to turn to, so LeftFromTheLast and RightFromTheFirst settle back
// where they began.
INSTANTIATE_TEST_SUITE_P(
    ThreePages, PageFlingTest,
    ::testing::Values(FlingCase{"LeftFromTheMiddle", 1, -30, 2, 2}, FlingCase{"RightFromTheMiddle", 1, 30, 2, 0},
                      FlingCase{"LeftFromTheLast", 2, -30, 2, 2}, FlingCase{"RightFromTheFirst", 0, 30, 2, 0},
                      // The content already shows more of the next page, which becomes the current one:
                      // the fling points back at its resting place and settles there.
                      FlingCase{"FarLeftFromTheFirst", 0, -50, 3, 1},
                      // Three moves and the still release over 0.08 s: 42 points are 525 points per
                      // second, a fling; 36 points are 450, a slow release that snaps back.
                      FlingCase{"JustOverTheThreshold", 1, -14, 3, 2},
                      FlingCase{"JustUnderTheThreshold", 1, -12, 3, 1}),
    [](const ::testing::TestParamInfo<FlingCase>& info) { return info.param.name; });

struct SlowDragCase {
    std::string name;
    // How far the finger goes to the left, in points; the content follows it one to one.
    float distance;
    int expectedPage;
};

class PageSlowDragTest : public PageViewTest, public ::testing::WithParamInterface<SlowDragCase> {};

// From page 0, a drag of 90 leaves that page 90 points off centre and page 1 110 off, so page 0
// wins; 110 reverses the two. At 100 both are equally far and the lower index wins.
TEST_P(PageSlowDragTest, ASlowReleaseSnapsToTheNearerPage) {
    PageView* view = placedPages(3);
    drag({Vec2(250, 150), Vec2(250 - GetParam().distance, 150)}, 0.3f);  // 0.6 s in all: no inertia
    // Checked before any time passes, so this is the place where the finger left the content, not
    // yet the snapped one.
    EXPECT_NEAR(view->getInnerContainerPosition().x, -GetParam().distance, 1e-3);
    runFor(1);
    EXPECT_EQ(view->getCurrentPageIndex(), GetParam().expectedPage);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-200.0f * static_cast<float>(GetParam().expectedPage), 0));
}

INSTANTIATE_TEST_SUITE_P(FromTheFirstPage, PageSlowDragTest,
                         ::testing::Values(SlowDragCase{"BackToTheFirst", 90, 0},
                                           SlowDragCase{"ATieGoesToTheFirst", 100, 0},
                                           SlowDragCase{"OnToTheSecond", 110, 1}),
                         [](const ::testing::TestParamInfo<SlowDragCase>& info) { return info.param.name; });

// 30 points in 0.01 s is 3000 points per second, far above the fling threshold, yet no page may
// turn. The release must still snap, which is what makes page 0 current after the initial -1.
TEST_F(PageViewTest, AFastReleaseBeforeTheContentEverMovedSnapsLikeASlowOne) {
    PageView* view = placedPages(3);
    ASSERT_EQ(view->getCurrentPageIndex(), -1);
    // The only move (30 points in 0.01 s) comes with the end of the touch: the content never moved.
    down(250, 150);
    advanceClock(0.01f);
    up(220, 150);
    runFor(1.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(PageViewTest, AOneSecondPageTurnEndsAtThreeQuartersOfASecondOnTheExactPlace) {
    PageView* view = placedPages(3);
    int ended = 0;
    view->addEventListener([&](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::AUTOSCROLL_ENDED) ++ended;
    });
    // Both anchors are the middle: the page's centre goes to the view's centre, which puts the
    // container at x = -200 for page 1.
    view->scrollToItem(1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    runFor(0.7f);
    EXPECT_EQ(ended, 0);
    EXPECT_GT(view->getInnerContainerPosition().x, -200);
    // This brings the total to 0.75 s. The end event must come exactly once by then, with the
    // container on the exact place rather than near it.
    runFor(0.05f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(-200, 0));
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
}

// The inner container is 3 x 100 = 300 high in a view of 100, so the first page shows at y = 100 -
// 300 = -200, and each further page adds 100.
TEST_F(PageViewTest, AVerticalPagerTurnsDownwardsWhenFlungUpAndItsDotsRunTopToBottom) {
    PageView* view = placedPages(3, ScrollView::Direction::VERTICAL);
    view->setIndicatorEnabled(true);
    // The indicator lies at a tenth of the width and half of the height: (0.1 x 200, 0.5 x 100).
    EXPECT_EQ(view->getIndicator()->getPosition(), Vec2(20, 50));
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -200));  // the first page, at the top
    // 40 points upwards in 0.06 s, the still release included, is about 667 points per second: a
    // fling.
    drag({Vec2(200, 120), Vec2(200, 140), Vec2(200, 160)}, 0.02f);
    runFor(1.5f);
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(view->getInnerContainerPosition(), Vec2(0, -100));

    const Vector<Sprite*>& dots = view->getIndicator()->getIndexNodes();
    ASSERT_EQ(dots.size(), 3);
    // Dots of 8 points with gaps of 8 are 16 apart from centre to centre. The first page's dot is
    // the topmost, at 16, and the last is at -16.
    EXPECT_EQ(dots.at(0)->getPosition(), Vec2(4, 16));
    EXPECT_EQ(dots.at(2)->getPosition(), Vec2(4, -16));
    EXPECT_EQ(view->getIndicator()->getCurrentIndexNode()->getPosition(), Vec2(4, 0));
}

// --- Indicator -----------------------------------------------------------------------------------

bool isGrey(const uint8_t* p) { return p[0] == p[1] && p[1] == p[2] && p[0] > 100 && p[0] < 160; }
// Demands full brightness in all three channels, so a pixel blended with the background does not
// pass. Neither this nor isGrey looks at alpha.
bool isWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

TEST_F(PageViewTest, TheIndicatorShowsADotPerPageWithTheCurrentOneWhite) {
    PageView* view = placedPages(3);
    view->setIndicatorEnabled(true);
    // At (0.5, 0.1) of the view: window (200, 110); 8-point dots 8 apart centred on it.
    stepFrame();
    cctest::RgbaImage frame = readFrame();
    // The dot centres are 16 points apart around x 200, and 4 points, half a dot, above the
    // indicator's y of 110. The white marker covers the dot of the current page.
    EXPECT_TRUE(isWhite(pixel(frame, 184, 114)));
    EXPECT_TRUE(isGrey(pixel(frame, 200, 114)));
    EXPECT_TRUE(isGrey(pixel(frame, 216, 114)));

    view->scrollToItem(2, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    runFor(1);
    frame = readFrame();
    EXPECT_TRUE(isGrey(pixel(frame, 184, 114)));
    EXPECT_TRUE(isWhite(pixel(frame, 216, 114)));

    // The dot count must follow the removal at once, without a frame in between.
    view->removeChild(view->getItem(0));
    EXPECT_EQ(view->getIndicator()->getIndexNodes().size(), 2);
    view->setIndicatorEnabled(false);
    EXPECT_EQ(view->getIndicator(), nullptr);
    stepFrame();
    frame = readFrame();
    // Two dots would be centred on x 192 and 208, so this samples the place of the first one.
    EXPECT_FALSE(isGrey(pixel(frame, 192, 114)));
}

// Settings made before a reset must also hold for the dots it creates: two dots exist when scale,
// gap and colour are set, and reset(3) then asks for a third.
TEST_F(PageViewTest, IndicatorSettingsReachEveryDot) {
    PageViewIndicator* indicator = PageViewIndicator::create();
    indicator->reset(2);
    EXPECT_TRUE(indicator->getCurrentIndexNode()->isVisible());
    indicator->indicate(1);
    indicator->setIndexNodesScale(0.5f);  // 16-point dots
    // The distance between centres is now 16 + 4 = 20, hence the dots at -20, 0 and 20 below.
    indicator->setSpaceBetweenIndexNodes(4);
    indicator->setIndexNodesColor(Color3B(10, 20, 30));
    indicator->reset(3);
    const Vector<Sprite*>& dots = indicator->getIndexNodes();
    ASSERT_EQ(dots.size(), 3);
    EXPECT_EQ(dots.at(0)->getPosition(), Vec2(-20, 8));
    EXPECT_EQ(dots.at(2)->getPosition(), Vec2(20, 8));
    for (Sprite* dot : dots) {
        EXPECT_EQ(dot->getScale(), 0.5f);
        EXPECT_EQ(dot->getColor(), Color3B(10, 20, 30));
    }
    indicator->indicate(3);  // no such page: the marker stays
    indicator->indicate(-1);
    // Two dots of the initial size lay at x -8 and 8, and indicate(1) put the marker on the
    // second. Neither the new settings nor reset(3) move it; only indicate() with a valid index
    // does.
    EXPECT_EQ(indicator->getCurrentIndexNode()->getPosition(), Vec2(8, 4));  // where dot 1 was before

    // A texture that cannot be loaded must not cost any dots.
    indicator->setIndexNodesTexture("no-such-image.png", Widget::TextureResType::LOCAL);
    EXPECT_EQ(indicator->getIndexNodes().size(), 3);
    indicator->reset(0);
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
}

// --- Layout component, factory, cloning ----------------------------------------------------------

TEST_F(PageViewTest, TheLayoutComponentResizesThePagesAndReDocksWhatIsOnThemAtOnce) {
    // The chain under test has three levels: the parent sizes the pager by percentage, the pager
    // sizes its page, and the page's new width moves the docked child.
    Layout* parent = Layout::create();
    parent->setContentSize(Size(400, 200));
    scene()->addChild(parent);
    PageView* view = PageView::create();
    view->setContentSize(Size(200, 100));
    view->pushBackCustomItem(Layout::create());
    parent->addChild(view);
    Widget* docked = Widget::create();
    docked->setContentSize(Size(20, 20));
    view->getItem(0)->addChild(docked);
    LayoutComponent* dock = docked->getOrCreateLayoutComponent();
    dock->setHorizontalEdge(LayoutComponent::HorizontalEdge::Right);
    dock->setRightMargin(10);
    stepFrame();

    LayoutComponent* sizing = view->getOrCreateLayoutComponent();
    sizing->setUsingPercentContentSize(true);
    sizing->setPercentContentSize(Vec2(0.75f, 0.5f));
    // No frame is stepped after this call, so all three levels must be up to date when it returns.
    // The pager becomes 0.75 x 400 = 300 wide and 0.5 x 200 = 100 high.
    sizing->refreshLayout();
    EXPECT_EQ(view->getContentSize(), Size(300, 100));
    EXPECT_EQ(view->getItem(0)->getContentSize(), Size(300, 100));
    EXPECT_EQ(docked->getPositionX(), 280);  // 300 - 10 - half of 20
}

TEST_F(PageViewTest, TheFactoryMakesPagersAndAClonedPagerKeepsItsPagesAndCallbacks) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("PageView");
    ASSERT_NE(info, nullptr);
    auto* made = dynamic_cast<PageView*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "PageView");
    EXPECT_EQ(made->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(made->getMagneticType(), ListView::MagneticType::CENTER);
    EXPECT_FALSE(made->isScrollBarEnabled());
    EXPECT_EQ(made->getCurrentPageIndex(), -1);

    PageView* view = placedPages(2);
    int generic = 0;
    // Registered before clone(), on the original alone. Later only the copy is scrolled, so a
    // count above zero shows that the callback went along with the clone.
    view->addCCSEventListener([&](Ref*, int) { ++generic; });
    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItems().size(), 2);
    copy->setPosition(Vec2(100, 100));
    scene()->addChild(copy);
    stepFrame();
    copy->scrollToItem(1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    runFor(1);
    EXPECT_EQ(copy->getCurrentPageIndex(), 1);
    EXPECT_GT(generic, 0);
}

}  // namespace

namespace {

// The scene is the pager's only owner. An event of a page turn may take the pager out of the scene:
// the frame finishes safely and the pager is gone.
class PageViewRemovedOnEventTest : public PageViewTest,
                                   public ::testing::WithParamInterface<ScrollView::EventType> {};

// After the removal the view pointer may dangle, so the final checks look only at the counter and
// the scene.
TEST_P(PageViewRemovedOnEventTest, TheFrameEndsSafelyAndThePagerIsGone) {
    PageView* view = placedPages(3);
    view->setIndicatorEnabled(true);
    int removals = 0;
    // The qualified call picks ScrollView's overload, the one that takes scroll events.
    view->ScrollView::addEventListener([view, &removals](Ref*, ScrollView::EventType event) {
        // Other events return before the counter is touched. The first match finds 0 and goes on
        // to remove the pager; a second would return here, but leave the counter at 2 and fail the
        // check below.
        if (event != GetParam() || removals++ > 0) return;
        view->removeFromParent();
    });
    // The autorelease pool still holds a reference from create(). Without this the pager would
    // outlive its removal and the test would prove nothing.
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(view->getReferenceCount(), 1u);
    const ssize_t sceneChildren = scene()->getChildrenCount();
    view->scrollToItem(2, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    // Steps on well past the removal, so that later frames also run without the pager.
    for (int i = 0; i < 120; ++i) stepFrame();
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
}

INSTANTIATE_TEST_SUITE_P(SceneAsOnlyOwner, PageViewRemovedOnEventTest,
                         ::testing::Values(ScrollView::EventType::CONTAINER_MOVED,
                                           ScrollView::EventType::AUTOSCROLL_ENDED),
                         [](const ::testing::TestParamInfo<ScrollView::EventType>& info) {
                             // The parameter is a bare enum value, so the readable suffix for the
                             // test name is spelled out here.
                             return std::string(info.param == ScrollView::EventType::CONTAINER_MOVED
                                                    ? "ContainerMoved"
                                                    : "AutoScrollEnded");
                         });

}  // namespace
