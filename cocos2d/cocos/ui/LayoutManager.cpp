/*
 * Turns the layout parameters of a container's children into positions: in a row, in a column, or
 * tied to the container or a sibling. The linear managers walk the children once, carrying a
 * running boundary from one child to the next. The relative manager gathers its children, then
 * makes repeated passes that work out a base position, add the margin and set the result, passing
 * the values through members. Children without a parameter of the matching kind are skipped and
 * take up no room.
 */
#include "ui/LayoutManager.h"

#include "ui/Layout.h"
#include "ui/LayoutParameter.h"
#include "ui/Widget.h"

NS_CC_BEGIN

namespace ui {

namespace {

template <typename T>
T* autoreleased(T* object) {
    object->autorelease();
    return object;
}

using Gravity = LinearLayoutParameter::LinearGravity;
using Align = RelativeLayoutParameter::RelativeAlign;

RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
    return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter());
}

}  // namespace

LinearHorizontalLayoutManager* LinearHorizontalLayoutManager::create() {
    return autoreleased(new LinearHorizontalLayoutManager());
}

void LinearHorizontalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> container = layout->getLayoutElements();
    float leftBoundary = 0.0f;
    for (Node* node : container) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter());
        if (!parameter) continue;
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        // The anchor point is what gets positioned, so its share of the width is added to the
        // boundary. With a boundary of 0, a width of 40, anchor 0.5 and a left margin of 10, x
        // becomes 20 and then 30.
        float x = leftBoundary + anchor.x * size.width;
        float y;
        switch (parameter->getGravity()) {
            case Gravity::BOTTOM:
                y = anchor.y * size.height;
                break;
            case Gravity::CENTER_VERTICAL:
                y = layoutSize.height / 2 - (0.5f - anchor.y) * size.height;
                break;
            default:
                y = layoutSize.height - (1 - anchor.y) * size.height;
                break;
        }
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // Read after setPosition, because the boundary follows the child's new position. In the
        // example above the right edge lies at 50, and a right margin of 5 starts the next child
        // at 55.
        leftBoundary = child->getRightBoundary() + margin.right;
    }
}

LinearVerticalLayoutManager* LinearVerticalLayoutManager::create() {
    return autoreleased(new LinearVerticalLayoutManager());
}

void LinearVerticalLayoutManager::doLayout(LayoutProtocol* layout) {
    const Size layoutSize = layout->getLayoutContentSize();
    const Vector<Node*> container = layout->getLayoutElements();
    float topBoundary = layoutSize.height;
    for (Node* child : container) {
        // A column asks only for the parameter protocol, so a node that is not a Widget can take
        // part, whereas the row requires a Widget.
        auto* carrier = dynamic_cast<LayoutParameterProtocol*>(child);
        if (!carrier) continue;
        auto* parameter = dynamic_cast<LinearLayoutParameter*>(carrier->getLayoutParameter());
        if (!parameter) continue;
        const Vec2 anchor = child->getAnchorPoint();
        const Size size = child->getContentSize();
        float x;
        switch (parameter->getGravity()) {
            case Gravity::RIGHT:
                x = layoutSize.width - (1 - anchor.x) * size.width;
                break;
            case Gravity::CENTER_HORIZONTAL:
                x = layoutSize.width / 2 - (0.5f - anchor.x) * size.width;
                break;
            default:
                x = anchor.x * size.width;
                break;
        }
        float y = topBoundary - (1 - anchor.y) * size.height;
        const Margin& margin = parameter->getMargin();
        x += margin.left;
        y -= margin.top;
        child->setPosition(Vec2(x, y));
        // With a height of 100, a child 20 high, anchor 0.5, top margin 5 and bottom margin 3, y
        // is 85 and the boundary for the next child is 72.
        topBoundary = y - anchor.y * size.height - margin.bottom;
    }
}

RelativeLayoutManager* RelativeLayoutManager::create() { return autoreleased(new RelativeLayoutManager()); }

// The placed mark lives in the parameter and may still be set from an earlier layout, so it is
// cleared here. The count ends equal to the number of children returned and limits the passes in
// doLayout.
Vector<Widget*> RelativeLayoutManager::getAllWidgets(LayoutProtocol* layout) {
    Vector<Widget*> widgets;
    _unlayoutChildCount = 0;
    for (Node* node : layout->getLayoutElements()) {
        auto* child = dynamic_cast<Widget*>(node);
        if (!child) continue;
        // A child whose current parameter was replaced with another kind has no relative place:
        // it stays where it is.
        RelativeLayoutParameter* parameter = relativeParameterOf(child);
        if (!parameter) continue;
        parameter->_put = false;
        ++_unlayoutChildCount;
        widgets.pushBack(child);
    }
    return widgets;
}

void RelativeLayoutManager::doLayout(LayoutProtocol* layout) {
    _widgetChildren = getAllWidgets(layout);
    while (_unlayoutChildCount > 0) {
        for (Widget* child : _widgetChildren) {
            _widget = child;
            RelativeLayoutParameter* parameter = relativeParameterOf(child);
            if (!parameter || parameter->_put) continue;
            if (!calculateFinalPositionWithRelativeWidget(layout)) continue;
            calculateFinalPositionWithRelativeAlign();
            _widget->setPosition(Vec2(_finalPositionX, _finalPositionY));
            parameter->_put = true;
        }
        // A pass is used up whether or not it placed anything, so children that wait for each
        // other in a ring end the loop unplaced and keep their old position. If C follows B and B
        // follows A, and they are listed C, B, A, the passes place A, then B, then C.
        --_unlayoutChildCount;
    }
    _widgetChildren.clear();
    _widget = nullptr;
    _relativeWidgetLP = nullptr;
}

// The first sibling in child order with the wanted name wins. Its parameter is left in
// _relativeWidgetLP for the placed check; an empty name or no match leaves that null. The widget
// must have a relative parameter, which doLayout has checked.
Widget* RelativeLayoutManager::getRelativeWidget(Widget* widget) {
    _relativeWidgetLP = nullptr;
    RelativeLayoutParameter* parameter = relativeParameterOf(widget);
    const std::string& name = parameter->getRelativeToWidgetName();
    if (name.empty()) return nullptr;
    for (Widget* sibling : _widgetChildren) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter && siblingParameter->getRelativeName() == name) {
            _relativeWidgetLP = siblingParameter;
            return sibling;
        }
    }
    return nullptr;
}

bool RelativeLayoutManager::calculateFinalPositionWithRelativeWidget(LayoutProtocol* layout) {
    const Vec2 a = _widget->getAnchorPoint();
    const Size size = _widget->getContentSize();
    const float w = size.width, h = size.height;
    const Size layoutSize = layout->getLayoutContentSize();
    const float W = layoutSize.width, H = layoutSize.height;
    _finalPositionX = 0.0f;
    _finalPositionY = 0.0f;

    Widget* relative = getRelativeWidget(_widget);
    // The numbers below are the RelativeAlign values in declaration order: 0 to 9 refer to the
    // container, 10 to 21 to a sibling.
    const int align = static_cast<int>(relativeParameterOf(_widget)->getAlign());
    if (align >= 10 && align <= 21 && relative) {
        if (_relativeWidgetLP && !_relativeWidgetLP->_put) return false;
    }
    // Without a matching sibling the position stays at (0, 0) and counts as found, so the child is
    // placed there plus its margin.
    if (align >= 10 && !relative) return true;

    const float left = align >= 10 ? relative->getLeftBoundary() : 0.0f;
    const float right = align >= 10 ? relative->getRightBoundary() : 0.0f;
    const float top = align >= 10 ? relative->getTopBoundary() : 0.0f;
    const float bottom = align >= 10 ? relative->getBottomBoundary() : 0.0f;
    const float rw = align >= 10 ? relative->getContentSize().width : 0.0f;
    const float rh = align >= 10 ? relative->getContentSize().height : 0.0f;

    // Anchor positions that bring the child flush with an edge of the container or centre it. For
    // a container 200 wide and a child 40 wide with anchor 0.5, the three x values are 20, 100 and
    // 180.
    const float parentLeft = a.x * w, parentCenterX = W / 2 - (0.5f - a.x) * w, parentRight = W - (1 - a.x) * w;
    const float parentTop = H - (1 - a.y) * h, parentCenterY = H / 2 - (0.5f - a.y) * h, parentBottom = a.y * h;
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (align) {
        case 0: case 1: x = parentLeft; y = parentTop; break;
        case 2: x = parentCenterX; y = parentTop; break;
        case 3: x = parentRight; y = parentTop; break;
        case 4: x = parentLeft; y = parentCenterY; break;
        case 5: x = parentCenterX; y = parentCenterY; break;
        case 6: x = parentRight; y = parentCenterY; break;
        case 7: x = parentLeft; y = parentBottom; break;
        case 8: x = parentCenterX; y = parentBottom; break;
        case 9: x = parentRight; y = parentBottom; break;
        case 10: x = left + a.x * w; y = top + a.y * h; break;
        case 11: x = left + rw / 2 + a.x * w - w / 2; y = top + a.y * h; break;
        case 12: x = right - (1 - a.x) * w; y = top + a.y * h; break;
        case 13: x = left - (1 - a.x) * w; y = top - (1 - a.y) * h; break;
        case 14: x = left - (1 - a.x) * w; y = bottom + rh / 2 + a.y * h - h / 2; break;
        case 15: x = left - (1 - a.x) * w; y = bottom + a.y * h; break;
        case 16: x = right + a.x * w; y = top - (1 - a.y) * h; break;
        case 17: x = right + a.x * w; y = bottom + rh / 2 + a.y * h - h / 2; break;
        case 18: x = right + a.x * w; y = bottom + a.y * h; break;
        case 19: x = left + a.x * w; y = bottom - (1 - a.y) * h; break;
        case 20: x = left + rw / 2 + a.x * w - w / 2; y = bottom - (1 - a.y) * h; break;
        case 21: x = right - (1 - a.x) * w; y = bottom - (1 - a.y) * h; break;
        default: break;
    }
    return true;
}

// Adjusts the position left by calculateFinalPositionWithRelativeWidget, so it must run after it.
// Margins push the child away from what it is aligned to: a child to the right of its sibling
// moves right by its left margin, one above moves up by its bottom margin. A centred axis gets no
// margin, so 5 falls to default.
void RelativeLayoutManager::calculateFinalPositionWithRelativeAlign() {
    RelativeLayoutParameter* parameter = relativeParameterOf(_widget);
    const Margin& m = parameter->getMargin();
    float& x = _finalPositionX;
    float& y = _finalPositionY;
    switch (static_cast<int>(parameter->getAlign())) {
        case 0: case 1: case 16: x += m.left; y -= m.top; break;
        case 2: case 20: y -= m.top; break;
        case 3: case 13: x -= m.right; y -= m.top; break;
        case 4: case 17: x += m.left; break;
        case 6: case 14: x -= m.right; break;
        case 7: case 18: x += m.left; y += m.bottom; break;
        case 8: case 11: y += m.bottom; break;
        case 9: case 15: x -= m.right; y += m.bottom; break;
        case 10: x += m.left; y += m.bottom; break;
        case 12: x -= m.right; y += m.bottom; break;
        case 19: x += m.left; y -= m.top; break;
        case 21: x -= m.right; y -= m.top; break;
        default: break;
    }
}

}  // namespace ui

NS_CC_END
