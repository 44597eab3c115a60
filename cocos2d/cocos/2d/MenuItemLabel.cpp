/*
 * Shows a label node as a menu item and answers touches by scaling it. A press stores the resting
 * scale and zooms up, a release zooms back, and an activation drops the animation and restores the
 * scale before the callback runs. Disabling swaps the item's colour, which cascades to the label.
 */
#include "2d/MenuItemLabel.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/LabelProtocol.h"

NS_CC_BEGIN

namespace {

constexpr float kZoomSeconds = 0.1f;
constexpr float kZoomFactor = 1.2f;

}  // namespace

MenuItemLabel* MenuItemLabel::create(Node* label, const Callback& callback) {
    auto* item = new (std::nothrow) MenuItemLabel();
    if (item && item->initWithLabel(label, callback)) {
        item->autorelease();
        return item;
    }
    CC_SAFE_DELETE(item);
    return nullptr;
}

bool MenuItemLabel::initWithLabel(Node* label, const Callback& callback) {
    initItem(callback);
    _originalScale = 1.0f;
    _colorBackup = Color3B(255, 255, 255);
    _disabledColor = Color3B(126, 126, 126);
    setLabel(label);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

// The label is added before the old one goes, so a label given again would be a child twice.
void MenuItemLabel::setLabel(Node* label) {
    if (label == _label) return;
    if (label) {
        label->setAnchorPoint(Vec2(0, 0));
        setContentSize(label->getContentSize());
        addChild(label);
    }
    if (_label) removeChild(_label, true);
    _label = label;
}

void MenuItemLabel::setString(const std::string& text) {
    auto* protocol = dynamic_cast<LabelProtocol*>(_label);
    if (!protocol) return;
    protocol->setString(text);
    setContentSize(_label->getContentSize());
}

void MenuItemLabel::activate() {
    if (!_enabled) return;
    stopAllActions();
    setScale(_originalScale);
    MenuItem::activate();
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    MenuItem::selected();
    // While a zoom is running the current scale is an in-between value, so the stored one is kept.
    // With a resting scale of 1, a second press at 1.1 still aims for 1.2, not 1.32.
    if (Action* running = getActionByTag(kZoomActionTag)) {
        stopAction(running);
    } else {
        _originalScale = getScale();
    }
    Action* zoom = ScaleTo::create(kZoomSeconds, _originalScale * kZoomFactor);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    MenuItem::unselected();
    stopActionByTag(kZoomActionTag);
    Action* zoom = ScaleTo::create(kZoomSeconds, _originalScale);
    zoom->setTag(kZoomActionTag);
    runAction(zoom);
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this return, disabling twice would save the disabled colour as the backup, and
    // enabling could not bring the original back.
    if (_enabled == enabled) return;
    if (!enabled) {
        _colorBackup = getColor();
        setColor(_disabledColor);
    } else {
        setColor(_colorBackup);
    }
    MenuItem::setEnabled(enabled);
}

NS_CC_END
