#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "game/ui/CCUIControl.h"

namespace cocos2d {
class __Array;
}

// A control that lines its children up: vertically, horizontally, in a grid, or in rows or columns of
// given counts. The items are the children in child order. Layouts whose counts do not fit the items
// are refused with a log line and change nothing.
class CCUIList : public CCUIControl {
public:
    static CCUIList* create();
    // The items after the first are a null-terminated list.
    static CCUIList* create(cocos2d::Node* first, va_list rest);

    virtual bool initWithItems(cocos2d::Node* first, va_list rest);
    virtual bool initWithArray(cocos2d::__Array* items);
    virtual void alignItemsVertically();
    virtual void alignItemsVerticallyWithPadding(float padding);
    virtual void alignItemsHorizontally();
    virtual void alignItemsHorizontallyWithPadding(float padding);
    virtual void alignItemsInGridWithPadding(unsigned columns, float padding);
    // Counts of items per row, top row first, ended by 0. A literal 0 straight after the first count
    // is taken for a va_list by overloading: end a one-count list with a variable holding 0.
    virtual void alignItemsInColumns(unsigned columns, ...);
    virtual void alignItemsInColumns(unsigned columns, va_list rest);
    // Counts of items per column, left column first, ended by 0.
    virtual void alignItemsInRows(unsigned rows, ...);
    virtual void alignItemsInRows(unsigned rows, va_list rest);
    virtual void setItemsTouchEnabled(bool enabled, cocos2d::Touch* touch, cocos2d::Event* event);

    uint32_t getRowCount() const { return rowCount; }
    float getRowHeight() const { return rowHeight; }

protected:
    CCUIList() = default;
    ~CCUIList() override = default;

    uint32_t rowCount = 0;
    float rowHeight = 0;

private:
    static CCUIList* createWithItems(cocos2d::Node* first, ...);
    void setUpFrame();
    float marginWidth(cocos2d::Node* item) const;
    // The counts up to the ending 0, or empty with a log line when they do not add up to the items.
    std::vector<unsigned> countsFor(const char* layout, unsigned first, va_list rest) const;
};
