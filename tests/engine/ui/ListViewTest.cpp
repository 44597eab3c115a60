#include "ui/ListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ItemViewFixture.h"
#include "support/GeometryMatchers.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/PoolManager.h"
#include "ui/LayoutParameter.h"

using namespace cocos2d;
using cocos2d::ui::LinearLayoutParameter;
using cocos2d::ui::ListView;
using cocos2d::ui::Margin;
using cocos2d::ui::RelativeLayoutParameter;
using cocos2d::ui::ScrollView;
using cocos2d::ui::Widget;

namespace {

Widget* item(float width, float height) {
    Widget* widget = Widget::create();
    widget->setContentSize(Size(width, height));
    return widget;
}

// A vertical list 100 x 200 points whose bottom-left corner is at window point (100, 50).
class ListViewTest : public ItemViewFixture {
protected:
    ListView* placedList(const std::vector<float>& heights, float margin = 0) {
        ListView* list = ListView::create();
        list->setContentSize(Size(100, 200));
        list->setPosition(Vec2(100, 50));
        list->setItemsMargin(margin);
        for (float height : heights) list->pushBackCustomItem(item(100, height));
        scene()->addChild(list);
        stepFrame();
        return list;
    }

    // The item's top and bottom in the view's own space.
    static std::pair<float, float> itemSpan(ListView* list, ssize_t index) {
        const float y = list->getInnerContainerPosition().y;
        Widget* widget = list->getItem(index);
        return {y + widget->getTopBoundary(), y + widget->getBottomBoundary()};
    }
};

// --- Layout --------------------------------------------------------------------------------------

struct InnerSizeCase {
    std::string name;
    std::vector<float> heights;
    float expectedInnerHeight;
};

class ListInnerSizeTest : public ListViewTest, public ::testing::WithParamInterface<InnerSizeCase> {};

TEST_P(ListInnerSizeTest, TheInnerContainerSpansTheItemsAndTheGapsButNoLessThanTheView) {
    ListView* list = placedList(GetParam().heights, 10);
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, GetParam().expectedInnerHeight));
    // The content shows its top: the first item (with no margin above it) touches the view's top edge.
    if (!GetParam().heights.empty()) {
        EXPECT_FLOAT_EQ(itemSpan(list, 0).first, 200);
    }
}

INSTANTIATE_TEST_SUITE_P(Margin10View200, ListInnerSizeTest,
                         ::testing::Values(InnerSizeCase{"Empty", {}, 200}, InnerSizeCase{"OneTall", {300}, 300},
                                           InnerSizeCase{"ThreeWithTwoGaps", {100, 50, 80}, 250}),
                         [](const ::testing::TestParamInfo<InnerSizeCase>& info) { return info.param.name; });

TEST_F(ListViewTest, ItemsStackTopDownWithTheMarginBetweenThem) {
    ListView* list = placedList({100, 50, 80}, 10);
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -50));
    const std::vector<std::pair<float, float>> expected = {{200, 100}, {90, 40}, {30, -50}};
    for (ssize_t i = 0; i < 3; ++i) EXPECT_EQ(itemSpan(list, i), expected[i]) << "item " << i;
}

TEST_F(ListViewTest, JumpToBottomRightAfterAPushUsesTheNewSize) {
    ListView* list = placedList({100, 100});
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
    list->pushBackCustomItem(item(100, 100));
    list->jumpToBottom();
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 300));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(itemSpan(list, 2).second, 0);
    list->jumpToTop();
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100));
}

TEST_F(ListViewTest, AHorizontalListCentresItemsVerticallyAndGivesOtherParametersALinearOne) {
    ListView* list = ListView::create();
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setContentSize(Size(200, 100));
    list->setItemsMargin(10);
    Widget* bottomGravity = item(50, 20);
    LinearLayoutParameter* linear = LinearLayoutParameter::create();
    linear->setGravity(LinearLayoutParameter::LinearGravity::BOTTOM);
    bottomGravity->setLayoutParameter(linear);
    // A relative parameter is no linear one: the item gets one of its own and keeps the relative one
    // untouched for when it goes back into a relative layout.
    Widget* relative = item(60, 40);
    RelativeLayoutParameter* relativeParameter = RelativeLayoutParameter::create();
    relativeParameter->setAlign(RelativeLayoutParameter::RelativeAlign::PARENT_TOP_LEFT);
    relative->setLayoutParameter(relativeParameter);
    list->pushBackCustomItem(bottomGravity);
    list->pushBackCustomItem(relative);
    scene()->addChild(list);
    stepFrame();

    EXPECT_EQ(list->getInnerContainerSize(), Size(200, 100));
    EXPECT_EQ(bottomGravity->getBoundingBox(), Rect(0, 40, 50, 20));
    EXPECT_EQ(relative->getBoundingBox(), Rect(60, 30, 60, 40));
    EXPECT_NE(dynamic_cast<LinearLayoutParameter*>(relative->getLayoutParameter()), nullptr);
    EXPECT_TRUE(relativeParameter->getMargin().equals(Margin::ZERO));
    EXPECT_EQ(relativeParameter->getAlign(), RelativeLayoutParameter::RelativeAlign::PARENT_TOP_LEFT);
}

// --- Items and selection -------------------------------------------------------------------------

// Four touchable items 60 high; the content shows its top, 40 points above the view, so item i spans
// window y 190 - 60 i to 250 - 60 i (the view shows 50 to 250).
class ListSelectionTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        _list = placedList({60, 60, 60, 60});
        for (Widget* widget : _list->getItems()) widget->setTouchEnabled(true);
        _list->addEventListener([this](Ref*, ListView::EventType type) {
            _itemEvents.push_back(static_cast<int>(type));
        });
        _list->getItem(2)->addClickEventListener([this](Ref*) { ++_clicks; });
    }

    ListView* _list = nullptr;
    std::vector<int> _itemEvents;
    int _clicks = 0;
};

TEST_F(ListSelectionTest, ATapOnAnItemSelectsItAndReportsStartThenEnd) {
    drag({Vec2(150, 100)}, 0.1f);
    EXPECT_EQ(_list->getCurSelectedIndex(), 2);
    EXPECT_EQ(_itemEvents, (std::vector<int>{0, 1}));
    EXPECT_EQ(_clicks, 1);
}

TEST_F(ListSelectionTest, ADragPastTheTakeOverScrollsAndEndsWithoutTheEndEventOrAClick) {
    drag({Vec2(150, 100), Vec2(150, 120)}, 0.6f);
    EXPECT_NEAR(_list->getInnerContainerPosition().y, -20, 1e-3);
    EXPECT_EQ(_itemEvents, (std::vector<int>{0}));
    EXPECT_EQ(_clicks, 0);
    EXPECT_EQ(_list->getCurSelectedIndex(), 2);
}

TEST_F(ListSelectionTest, TheSelectedIndexFollowsRemovals) {
    drag({Vec2(150, 100)}, 0.1f);
    ASSERT_EQ(_list->getCurSelectedIndex(), 2);
    Widget* selected = _list->getItem(2);
    _list->removeChild(_list->getItem(3));  // after it: no change
    EXPECT_EQ(_list->getCurSelectedIndex(), 2);
    _list->removeChild(_list->getItem(0));  // before it: one down
    EXPECT_EQ(_list->getCurSelectedIndex(), 1);
    EXPECT_EQ(_list->getItem(1), selected);
    _list->removeChild(selected);
    EXPECT_EQ(_list->getCurSelectedIndex(), -1);
    EXPECT_EQ(_list->getItems().size(), 1);
    EXPECT_EQ(_list->getIndex(selected), -1);

    stepFrame();  // the one item left fills the view: window y 190 to 250
    drag({Vec2(150, 230)}, 0.1f);
    EXPECT_EQ(_list->getCurSelectedIndex(), 0);
    _list->removeAllItems();
    EXPECT_EQ(_list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(_list->getItems().empty());
    EXPECT_EQ(_list->getChildrenCount(), 0);
}

// A removal closes the gap: the next item moves up to the top edge without a margin above it, the
// inner container shrinks, and an emptied list is the view's size again.
TEST_F(ListViewTest, RemovingItemsLaysTheRestOutAgain) {
    ListView* list = placedList({100, 100, 100, 100}, 10);
    ASSERT_EQ(list->getInnerContainerSize(), Size(100, 430));
    list->removeChild(list->getItem(0));
    stepFrame();
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 320));
    EXPECT_FLOAT_EQ(itemSpan(list, 0).first, 200);
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(itemSpan(list, 2).second, 0);

    list->removeAllItems();
    stepFrame();
    EXPECT_EQ(list->getInnerContainerSize(), Size(100, 200));
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, 0));
}

TEST_F(ListViewTest, OnlyWidgetsAreItems) {
    ListView* list = placedList({50});
    list->addChild(Node::create());
    list->addChild(item(100, 50), 0, "named");
    EXPECT_EQ(list->getItems().size(), 2);
    EXPECT_EQ(list->getChildrenCount(), 3);
    EXPECT_EQ(list->getItem(2), nullptr);
    EXPECT_EQ(list->getItem(-1), nullptr);
    EXPECT_EQ(list->getIndex(nullptr), -1);
}

// --- Finding and scrolling to items --------------------------------------------------------------

TEST_F(ListViewTest, TheClosestItemIsFoundAndATieGoesToTheFirst) {
    ListView* list = placedList({50, 50, 50, 50, 50, 50, 50});  // centres at y 325, 275, ..., 25
    const Vec2 centre(0.5f, 0.5f);
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 300), centre), list->getItem(0));  // between 0 and 1
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 301), centre), list->getItem(0));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 299), centre), list->getItem(1));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 130), centre), list->getItem(4));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, -500), centre), list->getItem(6));
    EXPECT_EQ(list->getClosestItemToPosition(Vec2(50, 900), centre), list->getItem(0));
    // The view shows the top 200 points (y 150 to 350): its centre is at 250, where items 1 and 2 meet.
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(1));

    ListView* empty = placedList({});
    EXPECT_EQ(empty->getClosestItemToPosition(Vec2::ZERO, centre), nullptr);
}

TEST_F(ListViewTest, ScrollToItemBringsTheItemsTopLeftToTheViewsTopLeftInOneSecond) {
    ListView* list = placedList({50, 50, 50, 50, 50, 50, 50, 50, 50, 50});
    std::vector<int> ended;
    list->addEventListener([&](Ref*, ScrollView::EventType type) {
        if (type == ScrollView::EventType::AUTOSCROLL_ENDED) ended.push_back(1);
    });
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -300));
    list->scrollToItem(4, Vec2(0, 1), Vec2(0, 1));
    runFor(0.95f);
    EXPECT_TRUE(ended.empty());
    EXPECT_NE(list->getInnerContainerPosition(), Vec2(0, -100));
    runFor(0.05f);
    EXPECT_EQ(ended.size(), 1u);
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100));
    EXPECT_FLOAT_EQ(itemSpan(list, 4).first, 200);

    list->scrollToItem(10, Vec2(0, 1), Vec2(0, 1));  // no such item
    runFor(1);
    EXPECT_EQ(list->getInnerContainerPosition(), Vec2(0, -100));
}

// --- Magnetic snapping ---------------------------------------------------------------------------

// Twenty items 50 high in a list that snaps an item's centre to the view's centre (y 100).
class MagneticListTest : public ListViewTest {
protected:
    void SetUp() override {
        ListViewTest::SetUp();
        _list = placedList(std::vector<float>(20, 50));
        _list->setMagneticType(ListView::MagneticType::CENTER);
        runFor(1);
    }

    // The distance from the view's centre to the nearest item centre.
    float offCentre() const {
        float best = 1e9f;
        for (Widget* widget : _list->getItems()) {
            const float centre = _list->getInnerContainerPosition().y + widget->getBoundingBox().getMidY();
            best = std::min(best, std::abs(centre - 100));
        }
        return best;
    }

    ListView* _list = nullptr;
};

TEST_F(MagneticListTest, TurningMagneticSnapsAndTheFirstItemCanBeCentredPastTheEdge) {
    // Showing the top (at -800), the view's centre lay on item 1 (item 0 75 away, item 1 25).
    EXPECT_EQ(_list->getInnerContainerPosition(), Vec2(0, -825));
    // A slow drag down by 40 points (no inertia): the release snaps item 0's centre to the view's
    // centre in 1.0 s, although that leaves 75 points of empty view above the content.
    drag({Vec2(150, 150), Vec2(150, 110)}, 0.6f);
    EXPECT_NEAR(_list->getInnerContainerPosition().y, -865, 1e-3);
    runFor(1);
    EXPECT_EQ(_list->getInnerContainerPosition(), Vec2(0, -875));
    runFor(1);
    EXPECT_EQ(_list->getInnerContainerPosition(), Vec2(0, -875));
}

TEST_F(MagneticListTest, AFlingEndsWithAnItemExactlyAtTheCentre) {
    const float before = _list->getInnerContainerPosition().y;
    drag({Vec2(150, 100), Vec2(150, 120), Vec2(150, 140), Vec2(150, 160)}, 0.02f);
    runFor(5);
    EXPECT_GT(_list->getInnerContainerPosition().y - before, 200);  // it coasted well past the finger
    EXPECT_NEAR(offCentre(), 0, 1e-3);
}

// --- Factory and cloning -------------------------------------------------------------------------

TEST_F(ListViewTest, TheFactoryMakesListsAndAClonedListCarriesItsItems) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ListView");
    ASSERT_NE(info, nullptr);
    auto* made = dynamic_cast<ListView*>(info->_fun());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "ListView");
    EXPECT_EQ(made->getDirection(), ScrollView::Direction::VERTICAL);

    ListView* list = placedList({100, 50, 80}, 10);
    int events = 0;
    list->addEventListener([&](Ref*, ListView::EventType) { ++events; });
    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getItemsMargin(), 10);
    ASSERT_EQ(copy->getItems().size(), 3);
    EXPECT_NE(copy->getItem(0), list->getItem(0));
    EXPECT_EQ(copy->getItem(1)->getContentSize(), Size(100, 50));
    scene()->addChild(copy);
    stepFrame();
    EXPECT_EQ(copy->getInnerContainerSize(), Size(100, 250));
    EXPECT_EQ(copy->getChildrenCount(), 3);
}

}  // namespace

namespace {

// --- A handler may take the list apart -----------------------------------------------------------

// The scene is the only owner of the list and the list the only owner of its items: whatever a handler
// removes is freed at once unless the touch that is still being handled keeps it.
struct SelfRemovalCase {
    std::string name;
    bool fromScrolling;         // from the scroll event, else from the item events
    ListView::EventType item;   // the item event that acts (when not from scrolling)
    bool removeList;            // take the list out of the scene, else empty it
};

class ListSelfRemovalTest : public ListViewTest, public ::testing::WithParamInterface<SelfRemovalCase> {};

TEST_P(ListSelfRemovalTest, TheTouchEndsSafelyAndTheListIsGone) {
    const SelfRemovalCase& c = GetParam();
    ListView* list = placedList({60, 60, 60, 60});
    for (Widget* widget : list->getItems()) widget->setTouchEnabled(true);
    int acted = 0;
    auto act = [&acted, list, c]() {
        if (acted++) return;
        if (c.removeList) {
            list->removeFromParent();
        } else {
            list->removeAllItems();
        }
    };
    if (c.fromScrolling) {
        list->addEventListener([act](Ref*, ScrollView::EventType type) {
            if (type == ScrollView::EventType::SCROLLING) act();
        });
    } else {
        list->addEventListener([act, c](Ref*, ListView::EventType type) {
            if (type == c.item) act();
        });
    }
    PoolManager::getInstance()->getCurrentPool()->clear();
    ASSERT_EQ(list->getReferenceCount(), 1u);
    ASSERT_EQ(list->getItem(2)->getReferenceCount(), 2u);  // the list's items and its inner container
    const ssize_t sceneChildren = scene()->getChildrenCount();

    if (c.fromScrolling) {
        drag({Vec2(150, 100), Vec2(150, 120), Vec2(150, 140)}, 0.1f);
    } else {
        drag({Vec2(150, 100)}, 0.1f);
    }
    stepFrame();
    EXPECT_EQ(acted, 1);
    if (c.removeList) {
        EXPECT_EQ(scene()->getChildrenCount(), sceneChildren - 1);
    } else {
        EXPECT_TRUE(list->getItems().empty());
        EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    SceneAsOnlyOwner, ListSelfRemovalTest,
    ::testing::Values(
        SelfRemovalCase{"EmptiedOnItemStart", false, ListView::EventType::ON_SELECTED_ITEM_START, false},
        SelfRemovalCase{"EmptiedOnItemEnd", false, ListView::EventType::ON_SELECTED_ITEM_END, false},
        SelfRemovalCase{"EmptiedWhileScrolling", true, ListView::EventType::ON_SELECTED_ITEM_START, false},
        SelfRemovalCase{"LeavesOnItemStart", false, ListView::EventType::ON_SELECTED_ITEM_START, true},
        SelfRemovalCase{"LeavesOnItemEnd", false, ListView::EventType::ON_SELECTED_ITEM_END, true},
        SelfRemovalCase{"LeavesWhileScrolling", true, ListView::EventType::ON_SELECTED_ITEM_START, true}),
    [](const ::testing::TestParamInfo<SelfRemovalCase>& info) { return info.param.name; });

}  // namespace
