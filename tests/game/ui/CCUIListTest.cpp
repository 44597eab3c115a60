/*
 * Checks where a CCUIList puts its child nodes when they are stacked, set side by side, laid in a
 * grid or split into rows and columns of given counts, and that a refused layout changes nothing.
 * A test makes nodes with item(), gathers them with listOf(), runs an align call and compares
 * positions and content size with numbers worked out by hand. Positions are item centres in the
 * list's own space, with y growing upward. The nodes are autoreleased and go when TearDown clears
 * the pool.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "2d/Layer.h"
#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/__Array.h"
#include "game/ui/CCUIControl.h"
#include "game/ui/CCUIList.h"
#include "support/EngineGLTest.h"

using cocos2d::Node;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

// A bare Node has its anchor at the lower left; with it in the middle, the positions compared in
// the tests are centres.
Node* item(float width, float height) {
    Node* node = Node::create();
    node->setContentSize(Size(width, height));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    return node;
}

// An item that carries a margin, as the kit's own controls do.
class MarginItem : public CCUIControl {
public:
    static MarginItem* create(float width, float height, float left, float right) {
        auto* node = new MarginItem();
        node->init();
        node->ignoreAnchorPointForPosition(false);
        node->setContentSize(Size(width, height));
        CCUIMargin m;
        m.left = left;
        m.right = right;
        node->setMargin(m);
        node->autorelease();
        return node;
    }
};

// The array form is reached by subclassing, as the screens do.
class ArrayList : public CCUIList {
public:
    static ArrayList* create(cocos2d::__Array* items) {
        auto* list = new ArrayList();
        EXPECT_TRUE(list->initWithArray(items));
        list->autorelease();
        return list;
    }
};

// The arguments must be Node pointers closed by nullptr, since nothing else tells the list where
// they stop.
CCUIList* listOf(Node* first, ...) {
    va_list rest;
    va_start(rest, first);
    CCUIList* list = CCUIList::create(first, rest);
    va_end(rest);
    return list;
}

// The list runs under a director, whose 480 x 320 window sets its frame and the column and row layouts.
class CCUIListTest : public cctest::EngineGLTest {
protected:
    // Nodes held only by the autorelease pool are destroyed here, before the base class tears down
    // what they ran under.
    void TearDown() override {
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
        cctest::EngineGLTest::TearDown();
    }

    static void expectAt(Node* node, float x, float y) {
        EXPECT_FLOAT_EQ(node->getPositionX(), x);
        EXPECT_FLOAT_EQ(node->getPositionY(), y);
    }
};

TEST_F(CCUIListTest, StartsAsAWindowSizedFrameWithTheItemsInOrder) {
    Node *a = item(1, 1), *b = item(1, 1), *c = item(1, 1);
    CCUIList* list = listOf(a, b, c, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getContentSize(), Size(480, 320));
    EXPECT_EQ(list->getPosition(), Vec2(240, 160));
    EXPECT_TRUE(list->isIgnoreAnchorPointForPosition());
    EXPECT_EQ(list->getRowCount(), 0u);
    ASSERT_EQ(list->getChildrenCount(), 3);
    EXPECT_EQ(list->getChildren().at(2), c);
    EXPECT_EQ(c->getLocalZOrder(), 2);
    EXPECT_EQ(CCUIList::create()->getChildrenCount(), 0);
}

TEST_F(CCUIListTest, FromAnArrayTheItemsComeInArrayOrder) {
    Node *a = item(1, 1), *b = item(1, 1);
    cocos2d::__Array* items = cocos2d::__Array::create();
    items->addObject(a);
    items->addObject(b);
    CCUIList* list = ArrayList::create(items);
    EXPECT_EQ(list->getContentSize(), Size(480, 320));
    ASSERT_EQ(list->getChildrenCount(), 2);
    EXPECT_EQ(list->getChildren().at(0), a);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    list->alignItemsVerticallyWithPadding(5);
    expectAt(a, 0, 3);
    expectAt(b, 0, -3);
}

// The stack is 20 + 5 + 30 + 5 + 40 = 100 high and starts at y 50, so the centres are 50 - 10 =
// 40, 50 - 25 - 15 = 10 and 50 - 60 - 20 = -30. The widest item gives the width.
TEST_F(CCUIListTest, VerticalStacksFromTheTopAroundTheAnchor) {
    Node *a = item(60, 20), *b = item(80, 30), *c = item(70, 40);
    CCUIList* list = listOf(a, b, c, nullptr);
    list->alignItemsVerticallyWithPadding(5);
    expectAt(a, 0, 40);
    expectAt(b, 0, 10);
    expectAt(c, 0, -30);
    EXPECT_EQ(list->getContentSize(), Size(80, 100));
}

// Padding counts once less than there are items, so with none the height is 0 - 5. Code that reads
// the size of an empty list must expect this.
TEST_F(CCUIListTest, AnEmptyListHasANegativePaddingHeight) {
    CCUIList* list = CCUIList::create();
    list->alignItemsVerticallyWithPadding(5);
    EXPECT_EQ(list->getContentSize(), Size(0, -5));
    list->alignItemsVertically();
    EXPECT_EQ(list->getContentSize(), Size(0, -5));
}

// Along the stack b counts 10 x 2 = 20, so the height is 30 and b is centred at 15 - 10 - 10 = -5.
// Across it the size stays 10, although b is drawn 20 wide.
TEST_F(CCUIListTest, ScaleTakesSpaceButTheCrossSizeIsUnscaled) {
    Node *a = item(10, 10), *b = item(10, 10);
    b->setScale(2);
    CCUIList* list = listOf(a, b, nullptr);
    list->alignItemsVerticallyWithPadding(0);
    EXPECT_EQ(list->getContentSize(), Size(10, 30));
    expectAt(a, 0, 10);
    expectAt(b, 0, -5);

    list->alignItemsHorizontallyWithPadding(0);
    EXPECT_EQ(list->getContentSize(), Size(30, 10));
    expectAt(a, -10, 0);
    expectAt(b, 5, 0);
}

// The width is 10 + 3 + 20 + 7 + 10 = 50, starting at -25. So a ends at -15, b runs from -12 to 8
// and c starts at 15.
TEST_F(CCUIListTest, HorizontalKeepsEachItemsMarginFreeOnBothSides) {
    Node* a = item(10, 5);
    MarginItem* b = MarginItem::create(20, 5, 3, 7);
    Node* c = item(10, 5);
    CCUIList* list = listOf(a, b, c, nullptr);
    list->alignItemsHorizontallyWithPadding(0);
    EXPECT_EQ(list->getContentSize(), Size(50, 5));
    float aRight = a->getPositionX() + 5, bLeft = b->getPositionX() - 10;
    float bRight = b->getPositionX() + 10, cLeft = c->getPositionX() - 5;
    EXPECT_FLOAT_EQ(bLeft - aRight, 3);
    EXPECT_FLOAT_EQ(cLeft - bRight, 7);
    EXPECT_FLOAT_EQ(a->getPositionX() - 5, -25);
}

TEST_F(CCUIListTest, ColourOpacityAndTouchReachEveryItem) {
    Node* a = item(1, 1);
    cocos2d::Layer* layer = cocos2d::Layer::create();
    CCUIList* list = listOf(a, layer, nullptr);
    list->setColor(cocos2d::Color3B(1, 2, 3));
    list->setOpacity(77);
    EXPECT_EQ(a->getColor(), cocos2d::Color3B(1, 2, 3));
    EXPECT_EQ(layer->getColor(), cocos2d::Color3B(1, 2, 3));
    EXPECT_EQ(a->getOpacity(), 77);

    list->setItemsTouchEnabled(true, nullptr, nullptr);
    EXPECT_TRUE(layer->isTouchEnabled());
    list->setItemsTouchEnabled(false, nullptr, nullptr);
    EXPECT_FALSE(layer->isTouchEnabled());
}

// Two columns of 10 with 2 between them are 22 wide, so the centres are -11 + 5 = -6 and 6. The
// padding does not go between rows: two rows of 10 give height 20. The first row is centred at -10
// + 5 = -5 and the second lies 10 lower.
TEST_F(CCUIListTest, GridRunsRowsDownwardFromTheBottomOfItsBox) {
    Node *a = item(10, 10), *b = item(10, 10), *c = item(10, 10);
    CCUIList* list = listOf(a, b, c, nullptr);
    list->alignItemsInGridWithPadding(2, 2);
    expectAt(a, -6, -5);
    expectAt(b, 6, -5);
    expectAt(c, -6, -15);
    EXPECT_EQ(list->getRowCount(), 2u);
    EXPECT_FLOAT_EQ(list->getRowHeight(), 10);
    EXPECT_EQ(list->getContentSize(), Size(22, 20));

    list->alignItemsInGridWithPadding(5, 2);  // more columns than items: one row of the three
    expectAt(a, -12, 0);
    expectAt(c, 12, 0);
    EXPECT_EQ(list->getRowCount(), 1u);
    EXPECT_EQ(list->getContentSize(), Size(34, 10));

    CCUIList* empty = CCUIList::create();
    empty->alignItemsInGridWithPadding(3, 2);
    EXPECT_EQ(empty->getRowCount(), 0u);
}

// A row of two splits the 480 wide window into three steps of 160, so its items stand at 160 - 240
// = -80 and 320 - 240 = 80. Row heights are cut to whole units, 31.7 to 31: the block is 31 + 5 +
// 10 = 46 high, starts at 23, and its second row starts at 23 - 31 - 5 = -13.
TEST_F(CCUIListTest, ColumnsOfGivenCountsSpreadEachRowOverTheWindow) {
    Node *a = item(5, 20), *b = item(5, 31.7f), *c = item(5, 10);
    CCUIList* list = listOf(a, b, c, nullptr);
    list->alignItemsInColumns(2, 1, 0);
    expectAt(a, -80, 13);
    expectAt(b, 80, 23 - 31.7f / 2);
    expectAt(c, 0, -18);
}

// Column widths are cut to whole units, 40.5 to 40. The block is 40 + 10 + 50 = 100 wide and
// starts at x -50, so the first column is centred at -30. That column is 20 + 5 + 30 = 55 high,
// and 55 less half the window height gives -105 for its first item.
TEST_F(CCUIListTest, RowsOfGivenCountsStackEachColumnDownward) {
    Node *a = item(40.5f, 20), *b = item(30, 30), *c = item(50, 10);
    CCUIList* list = listOf(a, b, c, nullptr);
    list->alignItemsInRows(2, 1, 0);
    expectAt(a, -30, -105);
    expectAt(b, -30, -135);
    expectAt(c, 20, -150);
}

// A literal 0 as the second argument would choose the va_list overloads.
const unsigned kEnd = 0;

struct RefusedLayout {
    std::string name;
    void (*align)(CCUIList*);
    std::string logLine;
};

class CCUIListRefusal : public CCUIListTest, public ::testing::WithParamInterface<RefusedLayout> {};

// The items start at (7, 9) so that a move by a refused layout would show. Row count and size must
// also stay those of a fresh list, so the check has to come before any change.
TEST_P(CCUIListRefusal, LeavesTheItemsWhereTheyWereAndSaysWhy) {
    Node *a = item(10, 10), *b = item(10, 10), *c = item(10, 10);
    CCUIList* list = listOf(a, b, c, nullptr);
    for (Node* n : {a, b, c}) n->setPosition(7, 9);

    testing::internal::CaptureStdout();
    GetParam().align(list);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(GetParam().logLine), std::string::npos) << log;
    for (Node* n : {a, b, c}) EXPECT_EQ(n->getPosition(), Vec2(7, 9));
    EXPECT_EQ(list->getRowCount(), 0u);
    EXPECT_EQ(list->getContentSize(), Size(480, 320));
}

// Counts must add up to exactly 3. In the last case the first count already covers the three
// items, yet the extra 1 still gets the layout refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CCUIListRefusal,
    ::testing::Values(
        RefusedLayout{"grid_of_no_columns", [](CCUIList* l) { l->alignItemsInGridWithPadding(0, 5); },
                      "CCUIList: a grid needs at least one column"},
        RefusedLayout{"columns_too_few", [](CCUIList* l) { l->alignItemsInColumns(2, kEnd); },
                      "CCUIList: column counts add up to 2, the list holds 3 items"},
        RefusedLayout{"columns_too_many", [](CCUIList* l) { l->alignItemsInColumns(2, 2, 0); },
                      "CCUIList: column counts add up to 4, the list holds 3 items"},
        RefusedLayout{"columns_none", [](CCUIList* l) { l->alignItemsInColumns(0); },
                      "CCUIList: column counts add up to 0, the list holds 3 items"},
        RefusedLayout{"rows_too_many", [](CCUIList* l) { l->alignItemsInRows(3, 1, 0); },
                      "CCUIList: row counts add up to 4, the list holds 3 items"}),
    [](const ::testing::TestParamInfo<RefusedLayout>& info) { return info.param.name; });

}  // namespace
