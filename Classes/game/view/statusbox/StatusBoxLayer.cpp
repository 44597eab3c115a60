/*
 * Draws a status box as a layer three times the size of its background art, with an icon stacked
 * over a message. Setting the data throws away the previous icon and label, builds new ones and
 * centres the pair vertically. The opacity overrides pass a fade on to each part.
 */
#include "game/view/statusbox/StatusBoxLayer.h"

#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "BundleFrame.h"
#include "Helpers/FileManager.h"
#include "ViewMetrics.h"
#include "base/Log.h"
#include "game/ui/StyleSheet.h"
#include "game/ui/StyledLabelTTF.h"
#include "ui/Scale9Sprite.h"

using cocos2d::Size;

namespace {

constexpr const char* kBackgroundFrame = "UIAtlas/StatusBox-Bg.png";

// A damaged bundle without the box's art gets the shared placeholder, its caps shrunk to fit: the icon
// and the text still show in the middle of the window, and the controller always has a box to show and
// dismiss.
cocos2d::ui::Scale9Sprite* makeBackground() {
    const float s = ViewMetrics::scaleFactor;
    BundleFrame::FrameOrPlaceholder(kBackgroundFrame);
    // The rectangle is the stretchable middle, given in scaled pixels: a scale factor of 2 makes
    // it 2 by 2 at (42, 110), and the caps around it keep their size.
    if (auto* background = cocos2d::ui::Scale9Sprite::createWithSpriteFrameName(
            kBackgroundFrame, cocos2d::Rect(21 * s, 55 * s, s, s)))
        return background;
    return cocos2d::ui::Scale9Sprite::create();
}

}  // namespace

StatusBoxLayer* StatusBoxLayer::create() {
    auto* box = new StatusBoxLayer();
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool StatusBoxLayer::init() {
    if (!Layer::init()) return false;
    // A layer ignores its anchor for positioning by default. Turning that off makes setPosition
    // place the box's middle.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(cocos2d::Vec2(0.5f, 0.5f));
    background = makeBackground();
    const Size natural = background->getContentSize();
    // The box has a fixed size whatever the message: art of 100 by 60 gives 300 by 180.
    background->setContentSize(Size(natural.width * 3, natural.height * 3));
    const Size size = background->getContentSize();
    background->setPosition(size.width * 0.5f, size.height * 0.5f);
    addChild(background);
    setContentSize(size);
    return true;
}

void StatusBoxLayer::setStatusBoxData(const std::string& icon, const std::string& text) {
    iconName = icon;
    message = text;
    displayStatusBoxData();
}

// The pointers are not owning, so they are nulled together with the removal. The next display may
// create only one of the two, and its layout tests both.
void StatusBoxLayer::removeContent() {
    if (messageLabel && messageLabel->getParent() == this) removeChild(messageLabel, true);
    if (iconSprite && iconSprite->getParent() == this) removeChild(iconSprite, true);
    messageLabel = nullptr;
    iconSprite = nullptr;
}

void StatusBoxLayer::displayStatusBoxData() {
    removeContent();
    const Size size = getContentSize();
    const cocos2d::Vec2 centre(size.width * 0.5f, size.height * 0.5f);
    float total = 0;
    // A text without an icon is centred like a text whose icon could not be found.
    if (!message.empty()) {
        messageLabel = StyledLabelTTF::create(message.c_str(), StyleSheet::statusBoxMessage, false);
        addChild(messageLabel);
        messageLabel->setPosition(centre);
        total += messageLabel->getContentSize().height;
    }
    if (!iconName.empty()) {
        // An image file wins over a sprite frame of the same name. The cache is asked before the
        // sprite is made, since creating one from an unknown frame name asserts in debug builds.
        if (FileManager::checkFileExist(iconName.c_str())) {
            iconSprite = cocos2d::Sprite::create(iconName);
        } else if (cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(iconName)) {
            iconSprite = cocos2d::Sprite::createWithSpriteFrameName(iconName);
        }
        if (iconSprite) {
            addChild(iconSprite);
            iconSprite->setPosition(centre);
            total += iconSprite->getContentSize().height;
        } else {
            cocos2d::log("StatusBoxLayer: no image or sprite frame '%s'; the text shows alone",
                         iconName.c_str());
        }
    }
    // Equal margins are left above and below. In a box 180 high, an icon of 60 and a label of 20
    // total 80, so bottom is 50; the icon is centred at 100 and the label at 60, touching at 70.
    // With one part alone, the same sums put it in the middle.
    const float bottom = size.height * 0.5f - total * 0.5f;
    if (iconSprite)
        iconSprite->setPositionY(size.height - iconSprite->getContentSize().height * 0.5f - bottom);
    if (messageLabel) messageLabel->setPositionY(bottom + messageLabel->getContentSize().height * 0.5f);
}

// The controller's fade actions arrive here frame by frame; an absent icon or label is skipped.
void StatusBoxLayer::setOpacity(uint8_t opacity) {
    if (background) background->setOpacity(opacity);
    if (iconSprite) iconSprite->setOpacity(opacity);
    if (messageLabel) messageLabel->setOpacity(opacity);
}

// The background stands for the whole box, and a fade takes its starting value from here.
uint8_t StatusBoxLayer::getOpacity() const {
    return background ? background->getOpacity() : 0;
}

const cocos2d::Color3B& StatusBoxLayer::getColor() const {
    return background ? background->getColor() : cocos2d::Color3B::WHITE;
}
