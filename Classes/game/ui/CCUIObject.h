#pragma once

#include "game/ui/CCUIMargin.h"
#include "game/ui/CCUIPadding.h"

// A margin and a padding that any node of the layout kit carries; lists read the margin of their
// items when they line them up.
class CCUIObject {
public:
    virtual ~CCUIObject() = default;

    virtual CCUIMargin getMargin() { return margin; }
    virtual void setMargin(CCUIMargin value) { margin = value; }
    virtual CCUIPadding getPadding() { return padding; }
    virtual void setPadding(CCUIPadding value) { padding = value; }

protected:
    CCUIMargin margin;
    CCUIPadding padding;
};
