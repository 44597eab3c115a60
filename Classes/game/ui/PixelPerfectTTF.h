#pragma once

#include "2d/LabelTTF.h"

// The legacy label as its own class: the styled label picks it by default. It draws exactly as the
// legacy label does.
class PixelPerfectTTF : public cocos2d::LabelTTF {
public:
    // Null when the label cannot be initialised.
    static PixelPerfectTTF* create(const char* text, const char* fontName, float fontSize,
                                   const cocos2d::Size& dimensions, cocos2d::TextHAlignment hAlignment,
                                   cocos2d::TextVAlignment vAlignment);

protected:
    PixelPerfectTTF() = default;
};
