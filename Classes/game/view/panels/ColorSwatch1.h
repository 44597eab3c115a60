#pragma once

#include <string>

#include "2d/Sprite.h"
#include "HSLColor.h"

namespace cocos2d {
class Event;
class Touch;
}  // namespace cocos2d

// One round colour disc of the palette (and of the colour shop's rows, where it only shows a colour).
// A tap picks its colour on release; a touch that moves picks nothing, so dragging scrolls the row.
class ColorSwatch1 : public cocos2d::Sprite {
public:
    static constexpr int kTag = 345;

    static ColorSwatch1* create(bool touchEnabled);

    using cocos2d::Sprite::init;
    bool init(const std::string& frameName, bool touchEnabled);
    void setColor(const cocos2d::Color3B& color) override;
    // Exactly six hexadecimal digits "RRGGBB"; anything else leaves the swatch as it is and is false.
    bool setColor(const std::string& hex);
    static bool parseHex(const std::string& hex, cocos2d::Color3B& out);
    // False in the timed mode's game (and without a gameboard model): there the swatches are silent.
    static bool isColorSwatchVisible();

    const HSLColor& getHSLColor() const { return hslColor; }

private:
    bool onTouchBegan(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchMoved(cocos2d::Touch* touch, cocos2d::Event* event);
    void onTouchEnded(cocos2d::Touch* touch, cocos2d::Event* event);
    bool hits(const cocos2d::Vec2& location) const;
    // The swatch and every node above it are visible.
    bool isShown() const;

    bool touchStarted = false;
    bool touchMoved = false;
    HSLColor hslColor{0, 0, 0};
    cocos2d::Sprite* glossSprite = nullptr;
};
