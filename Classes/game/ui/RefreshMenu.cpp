/*
 * Lays out a header of background, arrow, text line and spinner, and offers small switches with
 * which its owner moves it from one state to the next. Layout happens once in init, scaled to the
 * visible screen size, and later calls change only rotation, visibility, actions and text. The
 * sprites and the label are stored as plain pointers while the layer holds them as children. A
 * piece that could not be made stays null, and the switches then skip it.
 */
#include "game/ui/RefreshMenu.h"

#include <new>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "LocalizationManager.h"
#include "base/Director.h"

using cocos2d::Vec2;

namespace {

const cocos2d::Color3B kBackgroundColour(0, 141, 207);

// A frame missing from a damaged bundle gets the shared placeholder, so that the header keeps its layout.
cocos2d::Sprite* refreshMenuSprite(const char* name) { return BundleFrame::SpriteOrPlaceholder(name); }

}  // namespace

RefreshMenu* RefreshMenu::create() {
    auto* menu = new (std::nothrow) RefreshMenu();
    if (menu == nullptr) return nullptr;
    if (!menu->init()) {
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool RefreshMenu::init() {
    if (!cocos2d::Layer::init()) return false;
    const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
    background = refreshMenuSprite("fill_rect.png");
    if (background != nullptr) {
        const cocos2d::Size size = background->getContentSize();
        // Full screen width and half the screen height: on a screen 480 high the background
        // becomes 240 high, whatever the size of its image.
        background->setScale(visible.width / size.width, visible.height / (2 * size.height));
        background->setColor(kBackgroundColour);
        background->setAnchorPoint(Vec2::ZERO);
    }
    // Added before the background, so it is drawn behind it. It is centred on the background's
    // lower left corner and twice the screen's width, so it reaches across the full width. Without
    // its image the header simply goes without it.
    if (cocos2d::Sprite* stretcher = cocos2d::Sprite::create("left_stretcher.png")) {
        stretcher->setPosition(background != nullptr ? background->getPosition() : Vec2::ZERO);
        stretcher->setColor(cocos2d::Color3B(DisplaySettings::ColorSkyBlue));
        stretcher->setScale(2 * visible.width / stretcher->getContentSize().width, 2);
        addChild(stretcher);
    }
    if (background != nullptr) addChild(background);
    arrowRotation = 0;

    // The bounding box includes the scale set above, whereas the content size would still be that
    // of the image. Without a background it is zero, and the positions below collapse to the left
    // edge or near it.
    const cocos2d::Size box = background != nullptr ? background->getBoundingBox().size : cocos2d::Size::ZERO;
    arrow = refreshMenuSprite("arrow.png");
    if (arrow != nullptr) {
        arrow->setAnchorPoint(Vec2(0.5f, 0.5f));
        arrow->setPosition(Vec2(box.width / 5, box.height / 7));
        addChild(arrow);
    }
    // A copy: an unknown key comes back as the very text passed in.
    const std::string pull = LocalizationManager::GetInstance()->GetLanguageString("refresh_slider.pull");
    textLabel = cocos2d::Label::createWithTTF(pull, Fonts::GOTHAM_BLACK, 8);
    if (textLabel != nullptr) {
        const float arrowWidth = arrow != nullptr ? arrow->getContentSize().width : 0;
        // The label is centred in the room to the right of the arrow. With a box 320 wide and an
        // arrow 20 wide, x0 is 64 + 10 = 74 and the label's centre is 74 + 123 = 197; longer text
        // wraps within that room less the margin.
        const float x0 = box.width / 5 + arrowWidth * 0.5f;
        textLabel->setPosition(Vec2(x0 + (box.width - x0) * 0.5f, box.height / 7));
        textLabel->setMaxLineWidth(box.width - x0 - DisplaySettings::DoubleMarginX);
        addChild(textLabel);
    }
    spinner = refreshMenuSprite("loading_spinner.png");
    if (spinner != nullptr) {
        spinner->setPosition(Vec2(box.width / 5, box.height / 5));
        addChild(spinner);
    }
    setContentSize(box);
    return true;
}

void RefreshMenu::RotateArrowUp() {
    if (arrowRotation != 0) return;
    // Recorded even when there is no arrow, so both directions keep following the same state.
    arrowRotation = 180;
    if (arrow != nullptr) arrow->setRotation(180);
}

void RefreshMenu::RotateArrowDown() {
    if (arrowRotation != 180) return;
    if (arrow != nullptr) arrow->setRotation(0);
    arrowRotation = 0;
}

void RefreshMenu::ShowArrow() {
    if (arrow != nullptr) arrow->setVisible(true);
}

void RefreshMenu::HideArrow() {
    if (arrow != nullptr) arrow->setVisible(false);
}

void RefreshMenu::ShowSpinner() {
    if (spinner == nullptr) return;
    spinner->setVisible(true);
    // Half a turn every 0.8 seconds, a full one in 1.6, repeated until the action is stopped.
    spinner->runAction(cocos2d::RepeatForever::create(cocos2d::RotateBy::create(kSpinnerTurnSeconds, 180)));
}

void RefreshMenu::HideSpinner() {
    if (spinner == nullptr) return;
    spinner->setVisible(false);
    // Hiding alone would leave the endless action running. The spinner keeps the angle it has
    // reached and turns on from there next time.
    spinner->stopAllActions();
}

void RefreshMenu::SetText(const char* text) {
    if (textLabel != nullptr && text != nullptr) textLabel->setString(text);
}
