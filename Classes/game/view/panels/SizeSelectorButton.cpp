/*
 * Draws a size button as two layers: a frame texture that is swapped to show the selected or
 * unselected state, and a fixed icon child chosen once from the index. The button does not track
 * its own state, so the owning column must unmark the others.
 */
#include "game/view/panels/SizeSelectorButton.h"

#include <new>
#include <string>

#include "2d/Sprite.h"

namespace {
const char* const kSelectedFrame = "frame_pensize_selected.png";
const char* const kUnselectedFrame = "frame_pensize_unselected.png";
}  // namespace

SizeSelectorButton* SizeSelectorButton::createButton(int index) {
    auto* button = new (std::nothrow) SizeSelectorButton();
    if (!button) return nullptr;
    button->init(index);
    button->autorelease();
    return button;
}

bool SizeSelectorButton::init(int index) {
    if (!cocos2d::ui::Button::init()) return false;
    loadTextureNormal(kUnselectedFrame, TextureResType::PLIST);
    setTouchEnabled(true);
    sizeIndex = index;
    // The icon's name is composed, so the asset manifest lists the four frames itself.
    const std::string iconName = "pensize_" + std::to_string(index + 1) + ".png";
    // File names count from 1 while indexes count from 0: index 0 loads pensize_1.png and index 3
    // loads pensize_4.png. A missing icon leaves a working button with just its frame.
    cocos2d::Sprite* icon = cocos2d::Sprite::createWithSpriteFrameName(iconName);
    if (icon) {
        icon->setPosition(cocos2d::Vec2(getContentSize().width / 2, getContentSize().height / 2));
        addChild(icon, 2);
    }
    return true;
}

void SizeSelectorButton::setButtonSelected() {
    loadTextureNormal(kSelectedFrame, TextureResType::PLIST);
}

void SizeSelectorButton::setButtonUnSelected() {
    loadTextureNormal(kUnselectedFrame, TextureResType::PLIST);
}
