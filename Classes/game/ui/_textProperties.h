#pragma once

#include <string>
#include <utility>

#include "base/Types.h"
#include "math/Size.h"

// The look of one row text, copied by value into the row builders. The builders take the text itself
// separately; `text` only rides along.
struct _textProperties {
    // Font size and shadow flag are the caller's to set.
    _textProperties() = default;
    _textProperties(std::string fontName, int fontSize, cocos2d::Color3B color)
        : fontName(std::move(fontName)), fontSize(fontSize), color(color), shadowColor(0, 0, 0, 100) {}

    std::string text;
    std::string fontName;
    int fontSize = 0;
    cocos2d::Color3B color = cocos2d::Color3B(0, 0, 0);
    bool shadowEnabled = false;
    cocos2d::Color4B shadowColor = cocos2d::Color4B(0, 0, 0, 0);
    cocos2d::Size dimensions = cocos2d::Size::ZERO;
    int alignment = 0;
};
