#include "ui/Helper.h"

#include <algorithm>

#include "2d/Node.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "ui/LayoutComponent.h"

NS_CC_BEGIN

namespace ui {

bool Helper::s_layoutEnabled = true;

namespace {

struct Span {
    float start, length;
};

Span middleOf(float extent) {
    return {extent / 2, extent > 0 ? 1.0f : 0.0f};
}

// One axis of the centre cell. A centre longer than the image, or lying wholly outside it, collapses
// to one point at the image's middle; otherwise it is cut to the image, so neither border is negative
// and the borders and the centre together span exactly the image.
Span restrictSpan(float start, float length, float extent) {
    if (extent < length) return middleOf(extent);
    const float first = std::clamp(start, 0.0f, extent);
    const float last = std::clamp(start + length, first, extent);
    if (length > 0 && last <= first) return middleOf(extent);
    return {first, last - first};
}

}  // namespace

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    const Span x = restrictSpan(capInsets.origin.x, capInsets.size.width, textureSize.width);
    const Span y = restrictSpan(capInsets.origin.y, capInsets.size.height, textureSize.height);
    return Rect(x.start, y.start, x.length, y.length);
}

Rect Helper::convertBoundingBoxToScreen(Node* node) {
    Director* director = Director::getInstance();
    GLView* view = director->getOpenGLView();
    const Size frame = view->getFrameSize();
    const float scaleX = view->getScaleX(), scaleY = view->getScaleY();
    const Size window = director->getWinSize();
    const Size& size = node->getContentSize();
    const Vec2 leftBottom = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 rightTop = node->convertToWorldSpace(Vec2(size.width, size.height));
    // A window made larger than the frame holds it in its middle, bars beside it.
    const Vec2 origin = view->getFrameOrigin();
    const float left = origin.x + frame.width / 2 + (leftBottom.x - window.width / 2) * scaleX;
    const float top = origin.y + frame.height / 2 - (rightTop.y - window.height / 2) * scaleY;
    return Rect(left, top, (rightTop.x - leftBottom.x) * scaleX, (rightTop.y - leftBottom.y) * scaleY);
}

void Helper::doLayout(Node* rootNode) {
    if (!s_layoutEnabled || !rootNode) return;
    for (Node* child : rootNode->getChildren()) {
        auto* component =
            dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent()) component->refreshLayout();
    }
}

}  // namespace ui

NS_CC_END
