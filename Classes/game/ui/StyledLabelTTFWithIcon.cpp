/*
 * Extends the styled label with an optional icon sprite and arranges the pair. Setup, a new text
 * and a new icon all end in relayout, which computes the joint box and then places both items
 * inside it. Visibility and opacity go to the icon as well as to the text. The stored icon style
 * supplies side, spacing and vertical alignment to each layout, so it must be set before the first
 * one.
 */
#include "game/ui/StyledLabelTTFWithIcon.h"

#include <algorithm>
#include <new>

#include "2d/LabelTTF.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"

using cocos2d::Size;
using cocos2d::Vec2;

StyledLabelTTFWithIcon* StyledLabelTTFWithIcon::create(const char* text, Style::IconStyle style) {
    auto* label = new (std::nothrow) StyledLabelTTFWithIcon();
    if (label == nullptr) return nullptr;
    if (!label->initWithString(text, style)) {
        // The object is not in the autorelease pool yet, so a failed one is deleted directly.
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool StyledLabelTTFWithIcon::initWithString(const char* text, Style::IconStyle iconStyle) {
    if (!StyledLabelTTF::initWithString(text, iconStyle, true)) return false;
    style = iconStyle;
    addIcon(style.iconFrame != nullptr ? style.iconFrame : "");
    relayout();
    return true;
}

// A frame missing from the bundle gets the shared placeholder, so that the text keeps the place the
// layout gives it beside its icon. No name is no icon.
void StyledLabelTTFWithIcon::addIcon(const std::string& frameName) {
    if (frameName.empty()) return;
    icon = BundleFrame::SpriteOrPlaceholder(frameName);
    addChild(icon);
}

void StyledLabelTTFWithIcon::relayout() {
    // The size goes first, because positionItems reads it back through getContentSize.
    setContentSize(calculateSize());
    positionItems();
}

Size StyledLabelTTFWithIcon::calculateSize() const {
    if (m_label == nullptr || icon == nullptr) return Size::ZERO;
    const Size text = m_label->getContentSize();
    const Size image = icon->getContentSize();
    float width = 0;
    // Side by side, the widths add up: a text of 40 by 10, an icon of 12 by 12 and a spacing of 3
    // give 55 by 12.
    if (style.iconPosition == 0 || style.iconPosition == 1) {
        width = text.width + image.width + style.spacing;
    } else if (style.iconPosition == 2) {
        width = std::max(text.width, image.width);
    }
    return Size(width, std::max(text.height, image.height));
}

void StyledLabelTTFWithIcon::positionItems() {
    if (m_label == nullptr || icon == nullptr) return;
    const Size box = getContentSize();
    const Size text = m_label->getContentSize();
    const Size image = icon->getContentSize();
    float iconY = 0, textY = 0;
    // 0 aligns both items at the top, 1 centres them, and other values leave them at the bottom.
    // In a box 12 high, a text 10 high gets y 2, 1 or 0.
    if (style.iconVAlignment == 0) {
        iconY = box.height - image.height;
        textY = box.height - text.height;
    } else if (style.iconVAlignment == 1) {
        iconY = (box.height - image.height) / 2;
        textY = (box.height - text.height) / 2;
    }
    float iconX = 0, textX = 0;
    if (style.iconPosition == 0) {
        textX = image.width + style.spacing;
    } else if (style.iconPosition == 2) {
        iconX = textX = box.width / 2;
    } else {
        iconX = text.width + style.spacing;
    }
    icon->setPosition(Vec2(iconX, iconY));
    m_label->setPosition(Vec2(textX, textY));
}

void StyledLabelTTFWithIcon::setScale(float scale) { StyledLabelTTF::setScale(scale); }

void StyledLabelTTFWithIcon::setAnchorPoint(const Vec2& anchorPoint) {
    StyledLabelTTF::setAnchorPoint(anchorPoint);
    if (icon != nullptr) icon->setAnchorPoint(Vec2::ZERO);
}

void StyledLabelTTFWithIcon::setVisible(bool visible) {
    StyledLabelTTF::setVisible(visible);
    if (icon != nullptr) icon->setVisible(visible);
}

void StyledLabelTTFWithIcon::setOpacity(uint8_t opacity) {
    StyledLabelTTF::setOpacity(opacity);
    if (icon != nullptr) icon->setOpacity(opacity);
}

// Forwards to the pointer overload, so an override of that one sees texts set through either.
void StyledLabelTTFWithIcon::setString(const std::string& text) { setString(text.c_str()); }

void StyledLabelTTFWithIcon::setString(const char* text) {
    StyledLabelTTF::setString(text != nullptr ? text : "");
    // The base call has just set the content size from the text alone, so the layout has to run
    // again.
    relayout();
}

void StyledLabelTTFWithIcon::setIcon(std::string frameName) {
    if (icon != nullptr && icon->getParent() != nullptr) icon->removeFromParentAndCleanup(true);
    // The old sprite may be gone once its parent lets go of it. With an empty name addIcon returns
    // early, and this null is what remains.
    icon = nullptr;
    addIcon(frameName);
    relayout();
}
