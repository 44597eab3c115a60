#pragma once

#include <string>

#include "CurrencyConfig.h"
#include "base/FontDefinition.h"
#include "math/Size.h"

namespace cocos2d {
class Label;
class Sprite;
}  // namespace cocos2d

struct _textProperties;

// The pieces the coin, bomb and colour shop lists build their rows from. Stateless.
class ShopMenuRows {
public:
    // The text of a key in the selected language.
    static std::string Text(const char* key);
    // The entry of a language map for the locale ("en_us"), else for its language ("en"), else the
    // English one: a catalogue keyed by language only would otherwise show every pack nameless.
    static std::string ForLocale(const CurrencyConfig::TextMap& texts, const std::string& locale);
    // The height of a line in the style, whether or not the line has text: a row whose first line is
    // empty keeps its height.
    static float LineHeight(const _textProperties& style);
    // A label in the style's colour, anchored at its bottom-left corner.
    static cocos2d::Label* StyledLabel(const std::string& text, const _textProperties& style,
                                       const cocos2d::Size& box = cocos2d::Size::ZERO,
                                       cocos2d::TextHAlignment alignment = cocos2d::TextHAlignment::LEFT);
    // A sprite-sheet frame; null for an empty name.
    static cocos2d::Sprite* FrameSprite(const std::string& name);
    // A piece of a strip stretched to the size, anchored at its bottom-left corner.
    static cocos2d::Sprite* Stretched(const std::string& frame, float width, float height);
    // A header card's strip: the left cap at its natural width, the background stretched between, the
    // right cap at its natural width.
    static cocos2d::Sprite* HeaderStrip(const std::string& background, const std::string& leftCap,
                                        const std::string& rightCap, float width, float height);
};
