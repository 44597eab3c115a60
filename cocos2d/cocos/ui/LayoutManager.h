#pragma once

#include "base/Ref.h"
#include "base/Vector.h"
#include "platform/PlatformMacros.h"
#include "ui/Widget.h"

NS_CC_BEGIN

namespace ui {

class LayoutProtocol;
class RelativeLayoutParameter;

// Arranges the children of a container once; a container makes a new one for each arrangement.
class LayoutManager : public Ref {
public:
    ~LayoutManager() override = default;
    virtual void doLayout(LayoutProtocol* layout) = 0;
};

// A row from left to right; each child's linear gravity places it vertically.
class LinearHorizontalLayoutManager : public LayoutManager {
public:
    static LinearHorizontalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// A column from top to bottom; each child's linear gravity places it horizontally.
class LinearVerticalLayoutManager : public LayoutManager {
public:
    static LinearVerticalLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;
};

// Places each child against the container or a named sibling. A child placed against a sibling waits
// for that sibling, so chains resolve in as many passes as there are children.
class RelativeLayoutManager : public LayoutManager {
public:
    static RelativeLayoutManager* create();
    void doLayout(LayoutProtocol* layout) override;

protected:
    Vector<Widget*> getAllWidgets(LayoutProtocol* layout);
    Widget* getRelativeWidget(Widget* widget);
    // False while the sibling this child is placed against has not been placed yet.
    bool calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout);
    void calculateFinalPositionWithRelativeAlign();

    Vector<Widget*> _widgetChildren;
    ssize_t _unlayoutChildCount = 0;
    Widget* _widget = nullptr;
    float _finalPositionX = 0.0f;
    float _finalPositionY = 0.0f;
    RelativeLayoutParameter* _relativeWidgetLP = nullptr;
};

}  // namespace ui

NS_CC_END
