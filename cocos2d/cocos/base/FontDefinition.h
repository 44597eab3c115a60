#pragma once

#include <string>

#include "base/Types.h"
#include "math/Size.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct FontShadow {
    bool shadowEnabled = false;
    Size shadowOffset;
    float shadowBlur = 0.0f;
    float shadowOpacity = 0.0f;
};

struct FontStroke {
    bool strokeEnabled = false;
    Color3B strokeColor = Color3B(0, 0, 0);
    uint8_t strokeAlpha = 255;
    float strokeSize = 0.0f;
};

// What a system-font text bitmap is made from: the label builds it, the texture scales it to pixels and
// the device's text renderer draws it.
struct FontDefinition {
    std::string fontName;
    int fontSize = 0;
    TextHAlignment alignment = TextHAlignment::CENTER;
    TextVAlignment vertAlignment = TextVAlignment::TOP;
    Size dimensions;
    Color3B fontFillColor = Color3B(255, 255, 255);
    uint8_t fontAlpha = 255;
    FontShadow shadow;
    FontStroke stroke;
    bool enableWrap = true;
    // 1 clamp, 2 shrink; other values get no special handling.
    int overflow = 0;
};

NS_CC_END
