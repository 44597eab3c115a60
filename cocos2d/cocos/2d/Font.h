#pragma once

#include <string>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class FontAtlas;

// The three kinds of font a label draws from: TrueType files, bitmap fonts and char maps.
class Font : public Ref {
public:
    virtual FontAtlas* createFontAtlas() = 0;
    // Entry i is the kerning to apply before unit i, in atlas pixels; a new[] array or null.
    virtual int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const = 0;
    virtual int getFontMaxHeight() const { return 0; }
};

NS_CC_END
