#include "game/view/login/AccountPopupLayer.h"

#include <algorithm>

#include "2d/Menu.h"
#include "base/Director.h"
#include "game/ui/Popup.h"
#include "game/view/login/AccountPopups.h"

namespace {

// The lowest and highest world y of what the node draws.
void DrawnSpan(const cocos2d::Node* node, float& low, float& high) {
    if (!node->isVisible()) return;
    const cocos2d::Size size = node->getContentSize();
    if (node->getChildrenCount() == 0 && size.width > 0 && size.height > 0) {
        const cocos2d::Rect box = cocos2d::RectApplyAffineTransform(
            cocos2d::Rect(0, 0, size.width, size.height), node->getNodeToWorldAffineTransform());
        low = std::min(low, box.getMinY());
        high = std::max(high, box.getMaxY());
    }
    for (const cocos2d::Node* child : node->getChildren()) DrawnSpan(child, low, high);
}

}  // namespace

AccountPopupLayer::~AccountPopupLayer() {
    delete _builder;
}

std::string AccountPopupLayer::GetEditText(int tag) const {
    return _builder != nullptr ? _builder->GetEditText(tag) : std::string();
}

void AccountPopupLayer::MakeBuilder(float lowerTopByShare) {
    _builder = new Popup(this, this);
    if (lowerTopByShare <= 0) return;
    const float visibleHeight = cocos2d::Director::getInstance()->getVisibleSize().height;
    _builder->SetBeginTopPos(_builder->GetBeginTopPos() - static_cast<int>(visibleHeight * lowerTopByShare));
}

void AccountPopupLayer::Finish(const std::string& name) {
    _builder->CreatePopup();
    AccountPopups::AddDimmer(this);
    addChild(_builder->GetPopup(), 1, name);
    KeepInWindow(_builder->GetPopup());
}

// A window lower than the dialog's rows and its lowering allow would cut its last rows off: the dialog
// rises until its last row is in, as far as the window's top.
void AccountPopupLayer::KeepInWindow(cocos2d::Node* dialog) {
    if (dialog == nullptr) return;
    float low = 1e9f, high = -1e9f;
    DrawnSpan(dialog, low, high);
    if (low > high) return;
    const cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Rect visible(director->getVisibleOrigin(), director->getVisibleSize());
    if (low >= visible.getMinY()) return;
    const float rise = std::max(0.0f, std::min(visible.getMinY() - low, visible.getMaxY() - high));
    dialog->setPositionY(dialog->getPositionY() + rise);
}
