#pragma once

#include "base/Types.h"
#include "math/Size.h"

namespace Style {

// How a styled label draws its text. Passed by value.
struct FontStyle {
    const char* fontName;  // without file extension
    float fontSize;        // design points, scaled by the view metrics' font factor
    cocos2d::Color3B fontColor;
    int hAlignment;  // 0 left, 1 centre, 2 right
    unsigned char flag;
    cocos2d::Color3B secondColor;
    float offsetX;
    float offsetY;
    float opacity;             // 0 to 255
    cocos2d::Size dimensions;  // zero: the size of the text
    unsigned char grow;        // add the text's size to the dimensions
    int vAlignment;            // 0 top, 1 centre, 2 bottom
};

// A text style with an icon beside the text.
struct IconStyle : FontStyle {
    const char* iconFrame;  // sprite-frame name
    int iconPosition;       // 0 left of the text, 1 right of it, 2 both centred
    int iconVAlignment;     // 0 top, 1 centre, other values bottom
    float spacing;
};

}  // namespace Style
