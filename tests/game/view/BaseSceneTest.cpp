// The shop page over the bundle's sprite sheets in the 480 x 320 frame: rows stacked into its scroll
// view, its title bar counters refreshed by events, the buy-coins popup opened once.
#include "game/view/BaseScene.h"

#include <gtest/gtest.h>

#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "BuyCoinEvent.h"
#include "CurrencyManager.h"
#include "EventManager.h"
#include "GetCoins.h"
#include "TitleBar.h"
#include "TitleBarBombRefreshEvent.h"
#include "TitleBarCoinRefreshEvent.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "game/ui/BundleUIFixture.h"
#include "ui/ScrollView.h"

using namespace cocos2d;

namespace {

// Each test gets a fresh page already in the scene. The currency counts live in a singleton that
// outlasts it, so they are put back after every test.
class BaseSceneTest : public BundleUIFixture {
protected:
    void SetUp() override {
        BundleUIFixture::SetUp();
        // Sprite frames can be found by name only once their sheet is loaded, so this comes before
        // the page is created.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("BGAtlas.plist");
        page = BaseScene::create();
        // A fatal failure in SetUp makes the framework skip the test body, so the tests can use
        // page without checking it.
        ASSERT_NE(page, nullptr);
        scene()->addChild(page);
    }
    void TearDown() override {
        CurrencyManager::GetInstance()->Reset();
        // Setting the count can notify a page that shows coins, so it is done while the base
        // fixture is still up.
        CurrencyManager::GetInstance()->setCoinCount(0);
        BundleUIFixture::TearDown();
    }

    // The node is autoreleased: it stays valid without a parent until the pool is next cleared,
    // which lets a test inspect a row after removing it.
    static Node* row(float height) {
        Node* node = Node::create();
        node->setContentSize(Size(400, height));
        return node;
    }
    // Looks among the scene's own children, since the popup is added beside the page and not
    // inside it. Both name and type must match.
    int buyCoinPopups() const {
        int count = 0;
        for (Node* child : scene()->getChildren()) {
            if (child->getName() == BaseScene::kBuyCoinPopupName && dynamic_cast<GetCoins*>(child)) ++count;
        }
        return count;
    }

    BaseScene* page = nullptr;
};

// The content is five screens tall; rows go down from its top, 10 points apart.
TEST_F(BaseSceneTest, StacksRowsFromTheTopOfTheContentDown) {
    Node* first = row(30);
    Node* second = row(20);
    page->AddChildToScrollView(first);
    page->AddChildToScrollView(second);
    EXPECT_FLOAT_EQ(first->getPositionY(), 5 * 320 - 10);
    // A row's y is its top edge: the first sits at 1600 - 10 = 1590, and the second lies below the
    // first one's height of 30 and another gap, at 1550.
    EXPECT_FLOAT_EQ(second->getPositionY(), 1590 - 30 - 10);
    EXPECT_EQ(first->getParent(), page->getScrollView()->getInnerContainer());
    EXPECT_EQ(first->getLocalZOrder(), 1);
}

TEST_F(BaseSceneTest, ARemovedRowsHeightIsNoLongerSubtracted) {
    Node* first = row(30);
    page->AddChildToScrollView(first);
    page->RemoveChildFromScrollView(first);
    EXPECT_EQ(first->getParent(), nullptr);
    Node* next = row(20);
    page->AddChildToScrollView(next);
    // The removal gave back both the row's height and its gap, so the next row takes the very
    // first place.
    EXPECT_FLOAT_EQ(next->getPositionY(), 1590);
    // Removing null must leave the stack alone: the following row still goes 20 + 10 below the one
    // at 1590, to 1560.
    page->RemoveChildFromScrollView(nullptr);
    Node* last = row(20);
    page->AddChildToScrollView(last);
    EXPECT_FLOAT_EQ(last->getPositionY(), 1590 - 20 - 10);
}

TEST_F(BaseSceneTest, ANewScrollSizeRestartsTheStackAtItsTop) {
    page->setScrollViewSize(Size(480, 500));
    Node* first = row(30);
    page->AddChildToScrollView(first);
    // The stack now counts from the new height: 500 - 10 = 490.
    EXPECT_FLOAT_EQ(first->getPositionY(), 490);
    EXPECT_EQ(page->getScrollView()->getInnerContainerSize(), Size(480, 500));
}

TEST_F(BaseSceneTest, LaysOutBackgroundTitleBarAndScrollView) {
    TitleBar* bar = page->getTitleBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), page);
    EXPECT_EQ(bar->getLocalZOrder(), 2);
    EXPECT_FLOAT_EQ(bar->getPositionY(), 320 - bar->getContentSize().height);
    ui::ScrollView* view = page->getScrollView();
    EXPECT_EQ(view->getPosition(), Vec2::ZERO);
    // The view starts at the bottom of the screen and ends where the title bar begins, so the two
    // do not overlap.
    EXPECT_EQ(view->getContentSize(), Size(480, 320 - bar->getBoundingBox().size.height));
    EXPECT_EQ(view->getInnerContainerSize(), Size(480, 1600));
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::VERTICAL);
    // The scribble covers the whole screen: no corner shows the clear colour.
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    for (auto [x, y] : {std::pair{1, 1}, std::pair{478, 1}}) {
        EXPECT_EQ(pixel(frame, x, y)[3], 255) << x << ", " << y;
        EXPECT_GT(pixel(frame, x, y)[0] + pixel(frame, x, y)[1] + pixel(frame, x, y)[2], 0) << x << ", " << y;
    }
}

// Hiding the bomb counter's buttons still keeps the count current.
TEST_F(BaseSceneTest, BombRefreshEventsUpdateTheCounterOnceItIsShownEvenHidden) {
    // Even with false this call is needed: it makes the page follow bomb refresh events, and
    // without it the label would not change.
    page->showBombs(false);
    CurrencyManager::GetInstance()->setBombCount(4);
    EXPECT_EQ(page->getTitleBar()->getBombLabel()->getString(), "4");
}

TEST_F(BaseSceneTest, CoinRefreshEventsUpdateTheCounterOnlyOnceItIsShown) {
    TitleBar* bar = page->getTitleBar();
    // Called on the bar directly, this gives a coin label without making the page listen, so the
    // marker text set next survives the change to 12.
    bar->ShowCoins(true);
    bar->getCoinLabel()->setString("stale");
    CurrencyManager::GetInstance()->setCoinCount(12);
    EXPECT_EQ(bar->getCoinLabel()->getString(), "stale");
    page->showCoins(true);
    // The count changes again after showCoins, so the 13 can only come from a refresh event and
    // not from the call that showed the counter.
    CurrencyManager::GetInstance()->setCoinCount(13);
    EXPECT_EQ(bar->getCoinLabel()->getString(), "13");
}

TEST_F(BaseSceneTest, TwoBuyCoinEventsInARowShowOnePopup) {
    BuyCoinEvent event;
    page->showBuyCoinsPopup(&event);
    // The first popup is still in the scene, so the second call must not add another.
    page->showBuyCoinsPopup(&event);
    EXPECT_EQ(buyCoinPopups(), 1);
    EXPECT_EQ(scene()->getChildByName(BaseScene::kBuyCoinPopupName)->getLocalZOrder(), 6);
}

// A page that is gone hears no more refresh events.
TEST_F(BaseSceneTest, ADestroyedPageStopsListening) {
    BaseScene* other = BaseScene::create();
    ASSERT_NE(other, nullptr);
    other->showBombs(true);
    other->showCoins(true);
    // This page was never added to a parent, so the autorelease pool holds its last reference and
    // clearing it destroys the page. The fixture's own page survives because the scene retains it.
    PoolManager::getInstance()->getCurrentPool()->clear();
    TitleBarBombRefreshEvent bombs(5, true);
    TitleBarCoinRefreshEvent coins;
    // There is nothing to compare afterwards: a listener left behind would be called on the
    // destroyed page, so the test passes by getting through both events.
    EventManager::GetInstance()->FireEvent(&bombs);
    EventManager::GetInstance()->FireEvent(&coins);
}

}  // namespace
