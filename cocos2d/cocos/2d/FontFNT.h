#pragma once

#include <string>

#include "2d/Font.h"
#include "math/Vec2.h"

NS_CC_BEGIN

class BMFontConfiguration;

// A bitmap font: a parsed ".fnt" description and its glyph image, made into a one-page atlas.
class FontFNT : public Font {
public:
    // Autoreleased; null when the description cannot be parsed or its image cannot be loaded.
    static FontFNT* create(const std::string& fntFilePath, const Vec2& imageOffset = Vec2::ZERO);
    // Releases every cached configuration.
    static void purgeCachedData();

    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;
    int getOriginalFontSize() const;
    const BMFontConfiguration* getConfiguration() const { return _configuration; }

protected:
    FontFNT(BMFontConfiguration* config, const Vec2& imageOffset);
    ~FontFNT() override;

private:
    int getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const;

    BMFontConfiguration* _configuration;
    Vec2 _imageOffset;
    float _fontSize = 0.0f;
};

NS_CC_END
