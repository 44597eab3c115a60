/*
 * Makes an autoreleased label in two steps, a non-throwing allocation and then the legacy label's
 * initialisation, and answers null when either fails, deleting the half-made label after the
 * second.
 */
#include "game/ui/PixelPerfectTTF.h"

#include <new>

PixelPerfectTTF* PixelPerfectTTF::create(const char* text, const char* fontName, float fontSize,
                                         const cocos2d::Size& dimensions, cocos2d::TextHAlignment hAlignment,
                                         cocos2d::TextVAlignment vAlignment) {
    auto* label = new (std::nothrow) PixelPerfectTTF();
    if (label == nullptr) return nullptr;
    if (!label->initWithString(text, fontName, fontSize, dimensions, hAlignment, vAlignment)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}
