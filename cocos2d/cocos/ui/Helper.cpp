#include "ui/Helper.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "platform/GLView.h"
#include "ui/LayoutComponent.h"

NS_CC_BEGIN

namespace ui {

bool Helper::s_layoutEnabled = true;

Rect Helper::restrictCapInsetRect(const Rect& capInsets, const Size& textureSize) {
    float x = capInsets.origin.x, y = capInsets.origin.y;
    float width = capInsets.size.width, height = capInsets.size.height;
    if (textureSize.width < width) {
        x = textureSize.width / 2;
        width = textureSize.width > 0 ? 1 : 0;
    }
    if (textureSize.height < height) {
        y = textureSize.height / 2;
        height = textureSize.height > 0 ? 1 : 0;
    }
    return Rect(x, y, width, height);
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
    const float left = frame.width / 2 + (leftBottom.x - window.width / 2) * scaleX;
    const float top = frame.height / 2 - (rightTop.y - window.height / 2) * scaleY;
    return Rect(left, top, (rightTop.x - leftBottom.x) * scaleX, (rightTop.y - leftBottom.y) * scaleY);
}

void Helper::doLayout(Node* rootNode) {
    if (!s_layoutEnabled || !rootNode) return;
    for (Node* child : rootNode->getChildren()) {
        auto* component = dynamic_cast<LayoutComponent*>(child->getComponent(LayoutComponent::kComponentName));
        if (component && child->getParent()) component->refreshLayout();
    }
}

}  // namespace ui

NS_CC_END
