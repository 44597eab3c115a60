/*
 * Builds a container node from a list of items and positions its children, in child order, in one
 * of five arrangements. Creation puts the node's origin at the middle of the window and adds the
 * items without lining them up, so an align method has to be called afterwards. The layouts walk
 * the children once to measure the total extent and then again to set positions around that
 * origin. The line and grid layouts also set the content size, while the two count-based ones
 * leave it alone.
 */
#include "game/ui/CCUIList.h"

#include <algorithm>

#include "2d/Layer.h"
#include "base/Director.h"
#include "base/Macros.h"
#include "base/__Array.h"

using cocos2d::Node;
using cocos2d::Size;
using cocos2d::Vec2;

namespace {

constexpr float kDefaultPadding = 5;
constexpr int kLineGap = 5;
constexpr int kRowsColumnGap = 10;
constexpr int kRowsItemGap = 10;

Size windowSize() { return cocos2d::Director::getInstance()->getWinSize(); }

}  // namespace

// --- Creation ---

CCUIList* CCUIList::create() { return createWithItems(nullptr); }

// A va_list can only be started inside a variadic function, so the empty create() goes through
// here; with a null first item the list is never read.
CCUIList* CCUIList::createWithItems(Node* first, ...) {
    va_list rest;
    va_start(rest, first);
    CCUIList* list = create(first, rest);
    va_end(rest);
    return list;
}

CCUIList* CCUIList::create(Node* first, va_list rest) {
    auto* list = new CCUIList();
    if (!list->initWithItems(first, rest)) {
        delete list;
        return nullptr;
    }
    list->autorelease();
    return list;
}

void CCUIList::setUpFrame() {
    rowCount = 0;
    // With the anchor ignored for positioning, the position below places the node's lower left
    // corner, not its middle, at the window's centre. Children near (0, 0) therefore appear around
    // the centre of the window.
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    Size window = windowSize();
    setContentSize(window);
    setPosition(window.width / 2, window.height / 2);
}

bool CCUIList::initWithItems(Node* first, va_list rest) {
    if (!init()) return false;
    setUpFrame();
    if (first == nullptr) return true;
    int order = 0;
    addChild(first, order);
    va_list items;
    // Reading goes through a copy, so the caller's list is not advanced and stays the caller's to
    // end. The loop relies on the closing null.
    va_copy(items, rest);
    for (Node* item = va_arg(items, Node*); item != nullptr; item = va_arg(items, Node*)) addChild(item, ++order);
    va_end(items);
    return true;
}

bool CCUIList::initWithArray(cocos2d::__Array* items) {
    if (!init()) return false;
    setUpFrame();
    if (items == nullptr) return true;
    for (ssize_t i = 0; i < items->count(); ++i) {
        auto* item = dynamic_cast<Node*>(items->getObjectAtIndex(i));
        // The first entry that is not a node ends the reading; the items before it stay added and
        // the result is still true.
        if (item == nullptr) break;
        addChild(item, static_cast<int>(i));
    }
    return true;
}

void CCUIList::setItemsTouchEnabled(bool enabled, cocos2d::Touch*, cocos2d::Event*) {
    for (Node* child : _children) {
        // Only direct children that are layers are switched; other children are passed over.
        if (auto* layer = dynamic_cast<cocos2d::Layer*>(child)) layer->setTouchEnabled(enabled);
    }
}

float CCUIList::marginWidth(Node* item) const {
    // Node and CCUIObject are unrelated bases, so the cast has to be dynamic; an item without a
    // margin counts as 0.
    auto* object = dynamic_cast<CCUIObject*>(item);
    return object != nullptr ? object->getMargin().getHorizontal() : 0;
}

// --- Vertical and horizontal ---

void CCUIList::alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }

void CCUIList::alignItemsVerticallyWithPadding(float padding) {
    // Starting at minus one padding leaves gaps only between items: two items 40 high with padding
    // 5 give -5 + 45 + 45 = 85.
    float height = -padding;
    for (Node* item : _children) height += item->getContentSize().height * item->getScaleY() + padding;

    float width = 0;
    // y is the top edge of the next item and moves down. With a list anchor of 0.5 and a height of
    // 85 it starts at 42.5, so two 40 high items anchored at their middle land at 22.5 and -22.5.
    float y = height * _anchorPoint.y;
    for (Node* item : _children) {
        float scaled = item->getContentSize().height * item->getScaleY();
        width = std::max(width, item->getContentSize().width);
        item->setPosition(0, y - scaled * item->getAnchorPoint().y);
        y -= scaled + padding;
    }
    setContentSize(Size(width, height));
}

void CCUIList::alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }

void CCUIList::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    // Margins count towards the width here, unlike in the vertical layout, which does not read
    // them.
    for (Node* item : _children) width += item->getContentSize().width * item->getScaleX() + padding + marginWidth(item);

    float height = 0;
    float x = -(width * _anchorPoint.x);
    for (Node* item : _children) {
        auto* object = dynamic_cast<CCUIObject*>(item);
        float scaled = item->getContentSize().width * item->getScaleX();
        // The left margin is added before placing and the right one after. Two items 100 wide, the
        // second with a left margin of 10, at padding 5 make a width of 215; with all anchors at
        // 0.5 they sit at -57.5 and 57.5.
        if (object != nullptr) x += object->getMargin().left;
        height = std::max(height, item->getContentSize().height);
        item->setPosition(x + scaled * item->getAnchorPoint().x, 0);
        x += scaled + padding;
        if (object != nullptr) x += object->getMargin().right;
    }
    setContentSize(Size(width, height));
}

// --- Grid ---

// Rows run downward from the bottom of the content box; the content height counts the first row and
// one row below it, as the screens that were laid out with it expect.
void CCUIList::alignItemsInGridWithPadding(unsigned columns, float padding) {
    // Checked first because the column count is a divisor below.
    if (columns == 0) {
        CCLOGERROR("CCUIList: a grid needs at least one column");
        return;
    }
    const auto count = static_cast<unsigned>(_children.size());
    float width = -padding;
    // The width comes from the first row alone; the smaller of the two counts keeps the index
    // inside a list shorter than one row.
    for (unsigned i = 0; i < std::min(columns, count); ++i) {
        Node* item = _children.at(i);
        width += item->getContentSize().width * item->getScaleX() + padding + marginWidth(item);
    }

    float height = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Rows past the second count like the second: items 50 high give a height of 50 for one
        // row and 100 for two or more.
        unsigned countedRow = i / columns == 0 ? 0 : 1;
        height = std::max(height, static_cast<float>(countedRow + 1) * _children.at(i)->getContentSize().height);
    }

    float x = 0;
    for (unsigned i = 0; i < count; ++i) {
        Node* item = _children.at(i);
        unsigned row = i / columns;
        if (i % columns == 0) x = -(width * _anchorPoint.x);
        const Size& size = item->getContentSize();
        float scaled = size.width * item->getScaleX();
        // For unscaled items 50 high in three rows, with a height of 100 and a list anchor of 0.5,
        // y is -25, -75 and -125. The padding separates columns only.
        float y = -(height * _anchorPoint.y) - static_cast<float>(row) * size.height * item->getScaleY() +
                  size.height * 0.5f;
        item->setPosition(x + scaled * item->getAnchorPoint().x, y);
        x += scaled + padding;
        if (auto* object = dynamic_cast<CCUIObject*>(item)) x += object->getMargin().left;
        // Overwritten by each item, so it ends as the unscaled height of the last one; an empty
        // list keeps the former value.
        rowHeight = size.height;
    }
    // Rounds up, so a part-filled last row counts: 7 items in 3 columns give 9 / 3 = 3 rows.
    rowCount = count == 0 ? 0 : (count + columns - 1) / columns;
    setContentSize(Size(width, height));
}

// --- Columns and rows of given counts ---

std::vector<unsigned> CCUIList::countsFor(const char* layout, unsigned first, va_list rest) const {
    std::vector<unsigned> counts;
    if (first != 0) {
        counts.push_back(first);
        va_list more;
        va_copy(more, rest);
        for (unsigned n = va_arg(more, unsigned); n != 0; n = va_arg(more, unsigned)) counts.push_back(n);
        va_end(more);
    }
    size_t total = 0;
    for (unsigned n : counts) total += n;
    // The layouts index children by running through these counts without a bounds check of their
    // own, so the sum must match exactly. A first count of 0 on an empty list passes but also
    // returns no counts, and the callers then do nothing.
    if (total != static_cast<size_t>(_children.size())) {
        CCLOGERROR("CCUIList: %s counts add up to %zu, the list holds %zd items", layout, total, _children.size());
        return {};
    }
    return counts;
}

void CCUIList::alignItemsInColumns(unsigned columns, ...) {
    va_list rest;
    va_start(rest, columns);
    alignItemsInColumns(columns, rest);
    va_end(rest);
}

void CCUIList::alignItemsInColumns(unsigned columns, va_list rest) {
    std::vector<unsigned> rows = countsFor("column", columns, rest);
    if (rows.empty()) return;

    std::vector<int> rowHeights;
    // Heights are cut to whole points, and the negative start drops the gap after the last row:
    // two rows 40 high give 85.
    int height = -kLineGap;
    size_t index = 0;
    for (unsigned itemsInRow : rows) {
        float tallest = 0;
        for (unsigned k = 0; k < itemsInRow; ++k) tallest = std::max(tallest, _children.at(index++)->getContentSize().height);
        rowHeights.push_back(static_cast<int>(tallest));
        height += rowHeights.back() + kLineGap;
    }

    Size window = windowSize();
    float y = static_cast<float>(height / 2);
    index = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Dividing by one more than the item count spaces the positions evenly with equal room at
        // both ends. In a window 480 wide, two items get a step of 160 and land at -80 and 80,
        // while a single item lands at 0.
        float step = window.width / static_cast<float>(rows[r] + 1);
        for (unsigned k = 0; k < rows[r]; ++k) {
            Node* item = _children.at(index++);
            // y is the top of the row, so items of different heights share an upper edge when
            // anchored at their middle. Scale and margins are not read.
            item->setPosition(step * static_cast<float>(k + 1) - window.width / 2, y - item->getContentSize().height / 2);
        }
        y -= static_cast<float>(rowHeights[r] + kLineGap);
    }
}

void CCUIList::alignItemsInRows(unsigned rows, ...) {
    va_list rest;
    va_start(rest, rows);
    alignItemsInRows(rows, rest);
    va_end(rest);
}

void CCUIList::alignItemsInRows(unsigned rows, va_list rest) {
    std::vector<unsigned> columns = countsFor("row", rows, rest);
    if (columns.empty()) return;

    std::vector<int> columnWidths, columnHeights;
    int width = -kRowsColumnGap;
    size_t index = 0;
    for (unsigned itemsInColumn : columns) {
        float widest = 0;
        // Each column keeps its own height, because its items start from that height rather than
        // from a shared top line.
        int columnHeight = -kLineGap;
        for (unsigned k = 0; k < itemsInColumn; ++k) {
            const Size& size = _children.at(index++)->getContentSize();
            widest = std::max(widest, size.width);
            columnHeight += static_cast<int>(size.height + kLineGap);
        }
        columnWidths.push_back(static_cast<int>(widest));
        columnHeights.push_back(columnHeight);
        width += columnWidths.back() + kRowsColumnGap;
    }

    Size window = windowSize();
    float x = static_cast<float>(-(width / 2));
    index = 0;
    for (size_t c = 0; c < columns.size(); ++c) {
        // The first item goes at the column's height above minus half the window height: two items
        // 40 high give 85, which in a window 320 high is y = -75.
        float y = static_cast<float>(columnHeights[c]);
        for (unsigned k = 0; k < columns[c]; ++k) {
            Node* item = _children.at(index++);
            item->setPosition(x + static_cast<float>(columnWidths[c] / 2), y - window.height / 2);
            y -= item->getContentSize().height + kRowsItemGap;
        }
        x += static_cast<float>(columnWidths[c] + kLineGap);
    }
}
