/*
 * Keeps a node docked inside its parent by converting between geometry and stored margins or
 * percentages. The percent setters resize the node at once and then re-measure its margins, while
 * refreshLayout() goes the other way, deriving size and position from the stored values and
 * passing the change down to the children. Both directions need an owner that has a parent.
 */
#include "ui/LayoutComponent.h"

#include <algorithm>
#include <typeinfo>

#include "2d/Node.h"
#include "ui/Helper.h"
#include "ui/PageView.h"

NS_CC_BEGIN

namespace ui {

// Nodes look components up by name, so init() must give every instance this same key.
const std::string LayoutComponent::kComponentName = "__ui_layout";

LayoutComponent* LayoutComponent::create() {
    auto* component = new LayoutComponent();
    if (component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

bool LayoutComponent::init() {
    if (!Component::init()) return false;
    _name = kComponentName;
    return true;
}

// Sets the flags alone; the node keeps its size until a percent setter or refreshLayout() runs.
void LayoutComponent::setUsingPercentContentSize(bool use) { _usingPercentWidth = _usingPercentHeight = use; }

void LayoutComponent::setPercentContentSize(const Vec2& percent) {
    setPercentWidth(percent.x);
    setPercentHeight(percent.y);
}

void LayoutComponent::setPercentWidth(float percentWidth) {
    // Stored before the guard, so a value set while the node is detached is still there for a
    // later refreshLayout(). It is a fraction: 0.5 means half the parent.
    _percentWidth = percentWidth;
    if (!_usingPercentWidth || !_owner || !_owner->getParent()) return;
    Size size = _owner->getContentSize();
    size.width = _owner->getParent()->getContentSize().width * _percentWidth;
    _owner->setContentSize(size);
    // Must follow the resize, since the margins are measured from the new width.
    refreshHorizontalMargin();
}

void LayoutComponent::setPercentHeight(float percentHeight) {
    _percentHeight = percentHeight;
    if (!_usingPercentHeight || !_owner || !_owner->getParent()) return;
    Size size = _owner->getContentSize();
    size.height = _owner->getParent()->getContentSize().height * _percentHeight;
    _owner->setContentSize(size);
    refreshVerticalMargin();
}

void LayoutComponent::refreshHorizontalMargin() {
    if (!_owner || !_owner->getParent()) return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    // Margins run from the parent's sides to the node's unscaled box and go negative when it
    // sticks out. With parent width 400, x 200, anchor 0.5 and width 200, left is 200 - 100 = 100
    // and right is 400 - 300 = 100.
    _leftMargin = position.x - anchor.x * size.width;
    _rightMargin = _owner->getParent()->getContentSize().width - (position.x + (1 - anchor.x) * size.width);
}

void LayoutComponent::refreshVerticalMargin() {
    if (!_owner || !_owner->getParent()) return;
    const Vec2& position = _owner->getPosition();
    const Vec2& anchor = _owner->getAnchorPoint();
    const Size& size = _owner->getContentSize();
    _bottomMargin = position.y - anchor.y * size.height;
    _topMargin = _owner->getParent()->getContentSize().height - (position.y + (1 - anchor.y) * size.height);
}

namespace {

// One axis of the docking rules; the vertical axis reads bottom for "near" and top for "far".
struct Axis {
    // 0 is undocked, 1 holds the near margin, 2 the far margin, 3 is placed between both sides.
    // Both edge enums are cast to these numbers, so their order matters.
    int edge;
    float parentLength;
    float anchor;
    float nearMargin;
    float farMargin;
    // For edge 3 this fills the space between the margins; for the other edges it takes the
    // percent length.
    bool stretch;
    bool usePercentLength;
    float percentLength;
    bool usePositionPercent;
    float positionPercent;
    // Leaves docked axes (1 to 3) untouched; an undocked axis skips stretching but still follows
    // its percent flags.
    bool percentOnly;
};

// Length is settled before any position that depends on it. A case that assigns neither leaves the
// caller's values as they were.
void dock(const Axis& axis, float& length, float& position) {
    const float percentLength = axis.parentLength * axis.percentLength;
    switch (axis.edge) {
        case 0:
            if (axis.stretch && !axis.percentOnly) {
                length = percentLength;
                position = axis.nearMargin + axis.anchor * length;
            } else {
                // Places the anchor point itself, so length plays no part: 400 * 0.25 = 100.
                if (axis.usePositionPercent) position = axis.parentLength * axis.positionPercent;
                if (axis.usePercentLength) length = percentLength;
            }
            break;
        case 1:
            if (axis.percentOnly) break;
            if (axis.usePercentLength || axis.stretch) length = percentLength;
            position = axis.nearMargin + axis.anchor * length;
            break;
        case 2:
            if (axis.percentOnly) break;
            if (axis.usePercentLength || axis.stretch) length = percentLength;
            // Parent 400, far margin 20, anchor 0.5 and length 100 give 400 - (20 + 50) = 330, so
            // the far side ends at 380.
            position = axis.parentLength - (axis.farMargin + (1 - axis.anchor) * length);
            break;
        case 3:
            if (axis.percentOnly) break;
            if (axis.stretch) {
                // Parent 400 with margins 30 and 50 leaves 320, and anchor 0.5 puts the position
                // at 190. Margins wider than the parent give 0 rather than a negative length.
                length = std::max(0.0f, axis.parentLength - axis.nearMargin - axis.farMargin);
                position = axis.nearMargin + axis.anchor * length;
            } else {
                if (axis.usePercentLength) length = percentLength;
                position = axis.parentLength * axis.positionPercent;
            }
            break;
        default:
            break;
    }
}

}  // namespace

void LayoutComponent::refreshLayout() {
    if (!_actived || !_owner || !_owner->getParent()) return;
    const Size parentSize = _owner->getParent()->getContentSize();
    const Vec2 anchor = _owner->getAnchorPoint();
    Size size = _owner->getContentSize();
    Vec2 position = _owner->getPosition();

    // Values follow the field order of Axis; two swapped floats or two swapped bools would still
    // compile. Results go to local copies, so the node changes only after both axes are done.
    dock({static_cast<int>(_horizontalEdge), parentSize.width, anchor.x, _leftMargin, _rightMargin,
          _isStretchWidthEnabled, _usingPercentWidth, _percentWidth, _usingPositionPercentX, _positionPercentX,
          _isPercentOnly},
         size.width, position.x);
    dock({static_cast<int>(_verticalEdge), parentSize.height, anchor.y, _bottomMargin, _topMargin,
          _isStretchHeightEnabled, _usingPercentHeight, _percentHeight, _usingPositionPercentY, _positionPercentY,
          _isPercentOnly},
         size.height, position.y);

    _owner->setPosition(position);
    _owner->setContentSize(size);
    // Comes last because the children dock against the content size just set.
    redockChildren();
}

void LayoutComponent::redockChildren() {
    // A page view's docked nodes sit on its pages, which take the view's size only when it lays them
    // out. The rule holds for the page view itself, not for its subclasses.
    if (typeid(*_owner) == typeid(PageView)) {
        // The cast is valid because typeid matched the exact class; the comparison needs a
        // non-null owner, which refreshLayout() has checked.
        auto* pageView = static_cast<PageView*>(_owner);
        pageView->forceDoLayout();
        for (Widget* page : pageView->getItems()) Helper::doLayout(page);
        return;
    }
    Helper::doLayout(_owner);
}

}  // namespace ui

NS_CC_END
