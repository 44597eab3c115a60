/*
 * Draws one palette colour as a tinted sprite under a gloss image and turns a tap on it into
 * events. A colour given as text is parsed and then set like any other, which also refreshes the
 * HSL value used for sorting. The touch handlers form a chain: the beginning claims the touch, a
 * movement spoils it, and the end fires the events if the tap is still valid. One event carries
 * the drawing tool's 16-bit colour, the other the full colour and the swatch itself.
 */
#include "game/view/panels/ColorSwatch1.h"

#include <cctype>
#include <new>

#include "EventManager.h"
#include "SoundManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "base/Touch.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/drawingtools/ToolColorChangeEvent.h"
#include "game/view/panels/PalletteColorChangeEvent.h"

namespace {

constexpr size_t kHexLength = 6;

// Gives 0 to 15, or -1 for any other character; both 'F' and 'f' give 15. The cast to unsigned
// char is needed because tolower is undefined for negative values, which bytes outside ASCII can
// have.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// Packs red into the top 5 bits, green into the middle 6 and blue into the low 5. F6DE3F becomes
// 0xF000 + 0x06E0 + 0x0007 = 0xF6E7. The dropped low bits are lost, so near colours can give the
// same value.
unsigned toRgb565(const cocos2d::Color3B& c) {
    return ((c.r & 0xF8u) << 8) | ((c.g >> 2u) << 5) | (c.b >> 3u);
}

}  // namespace

ColorSwatch1* ColorSwatch1::create(bool touchEnabled) {
    auto* swatch = new (std::nothrow) ColorSwatch1();
    if (swatch && swatch->init("colorswatch_small.png", touchEnabled)) {
        swatch->autorelease();
        return swatch;
    }
    delete swatch;
    return nullptr;
}

bool ColorSwatch1::init(const std::string& frameName, bool touchEnabled) {
    if (!initWithSpriteFrameName(frameName)) return false;
    glossSprite = cocos2d::Sprite::createWithSpriteFrameName("colorswatch_small_gloss.png");
    if (!glossSprite) return false;
    glossSprite->setAnchorPoint(cocos2d::Vec2::ZERO);
    addChild(glossSprite);
    // A swatch that only shows a colour gets no listener and so never takes part in touches.
    if (!touchEnabled) return true;
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](cocos2d::Touch* t, cocos2d::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](cocos2d::Touch* t, cocos2d::Event* e) { onTouchEnded(t, e); };
    // Scene graph priority ties the listener to this node and removes it when the node is
    // destroyed, so the captured this cannot outlive the swatch. The listener does not swallow
    // touches by default, which lets the scroll view see the same drag.
    cocos2d::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                   this);
    return true;
}

// Both setColor overloads end here, which keeps hslColor in step with the colour on screen.
// Setting the sprite's colour by another way would leave the sort order stale.
void ColorSwatch1::setColor(const cocos2d::Color3B& color) {
    cocos2d::Sprite::setColor(color);
    hslColor = HSLColor(color.r, color.g, color.b);
}

// Writes out only after all six digits have passed. "F6DE3F" gives 15 * 16 + 6 = 246, 13 * 16 + 14
// = 222 and 3 * 16 + 15 = 63.
bool ColorSwatch1::parseHex(const std::string& hex, cocos2d::Color3B& out) {
    if (hex.size() != kHexLength) return false;
    int value[kHexLength];
    for (size_t i = 0; i < kHexLength; ++i) {
        value[i] = hexDigit(hex[i]);
        if (value[i] < 0) return false;
    }
    out = cocos2d::Color3B(static_cast<uint8_t>(value[0] * 16 + value[1]),
                           static_cast<uint8_t>(value[2] * 16 + value[3]),
                           static_cast<uint8_t>(value[4] * 16 + value[5]));
    return true;
}

bool ColorSwatch1::setColor(const std::string& hex) {
    cocos2d::Color3B color;
    if (!parseHex(hex, color)) return false;
    setColor(color);
    return true;
}

// Decides only about the sounds: the touch handlers still pick a colour when this is false.
bool ColorSwatch1::isColorSwatchVisible() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return false;
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    return model && model->getState() != GameboardModel::STATE_BLITZQUIZ;
}

// Takes the swatch's position as its lower left corner, which holds for an anchor point of zero as
// the palette sets it. The conversion through the parent follows the scrolled row.
bool ColorSwatch1::hits(const cocos2d::Vec2& location) const {
    const cocos2d::Vec2 origin = getParent()->convertToWorldSpace(getPosition());
    return cocos2d::Rect(origin, getBoundingBox().size).containsPoint(location);
}

// A node's isVisible tells only its own flag, which stays true under a hidden panel, hence the
// walk up to the root.
bool ColorSwatch1::isShown() const {
    for (const cocos2d::Node* node = this; node; node = node->getParent()) {
        if (!node->isVisible()) return false;
    }
    return true;
}

bool ColorSwatch1::onTouchBegan(cocos2d::Touch* touch, cocos2d::Event*) {
    // Boards that keep the palette hidden (guessing, replay) still have its swatches in the tree: a
    // swatch nobody can see must neither pick a colour nor make a sound.
    if (!isShown()) return false;
    // Any touch on the palette closes the size columns, on a swatch or not.
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::HideSizePanel);
    if (!hits(touch->getLocation())) return false;
    if (isColorSwatchVisible()) SoundManager::GetInstance()->PlaySound(SoundTrackButtonPressed);
    touchStarted = true;
    // Cleared for each new touch, or one drag would block later taps on this swatch.
    touchMoved = false;
    return true;
}

void ColorSwatch1::onTouchMoved(cocos2d::Touch* touch, cocos2d::Event*) {
    // Moves reported at an unchanged location don't count, so a finger held still remains a tap.
    if (touch->getLocation() != touch->getPreviousLocation() && touchStarted) touchMoved = true;
}

void ColorSwatch1::onTouchEnded(cocos2d::Touch* touch, cocos2d::Event*) {
    // The location is tested again because the finger may be released away from the swatch.
    if (!touchStarted || touchMoved || !hits(touch->getLocation())) return;
    if (isColorSwatchVisible()) SoundManager::GetInstance()->PlaySound(SoundTrackButtonReleased);
    const cocos2d::Color3B color = getColor();
    // Both events live on the stack and are passed by address, so a handler must copy what it
    // needs and not keep the pointer.
    ToolColorChangeEvent toolEvent(toRgb565(color));
    EventManager::GetInstance()->FireEvent(&toolEvent);
    PalletteColorChangeEvent paletteEvent(color, this);
    EventManager::GetInstance()->FireEvent(&paletteEvent);
}
