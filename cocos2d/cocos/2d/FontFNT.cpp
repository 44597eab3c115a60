/*
 * Turns a parsed bitmap-font description and its image into a font, and then into an atlas. create
 * loads both, and the font keeps a reference to the configuration for its whole life, because
 * createFontAtlas and the kerning lookups read from it. Glyph rectangles are divided by the
 * content scale as they are copied into letter definitions.
 */
#include "2d/FontFNT.h"

#include <cfloat>
#include <cmath>
#include <new>

#include "2d/BMFontConfiguration.h"
#include "2d/FontAtlas.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

FontFNT* FontFNT::create(const std::string& fntFilePath, const Vec2& imageOffset) {
    BMFontConfiguration* config = FNTConfigLoadFile(fntFilePath);
    if (!config) return nullptr;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(config->atlasName);
    if (!texture) return nullptr;
    auto* font = new (std::nothrow) FontFNT(config, imageOffset);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

void FontFNT::purgeCachedData() {
    FNTConfigRemoveCache();
}

FontFNT::FontFNT(BMFontConfiguration* config, const Vec2& imageOffset)
    : _configuration(config),
      _imageOffset(imageOffset / Director::getInstance()->getContentScaleFactor()),
      _fontSize(static_cast<float>(config->fontSize)) {
    // Paired with the release in the destructor, so the configuration outlives purgeCachedData
    // while a font still uses it.
    _configuration->retain();
}

FontFNT::~FontFNT() {
    _configuration->release();
}

int FontFNT::getOriginalFontSize() const {
    return _configuration->fontSize;
}

int FontFNT::getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const {
    auto found = _configuration->kerningDictionary.find(BMFontConfiguration::kerningKey(firstChar, secondChar));
    return found == _configuration->kerningDictionary.end() ? 0 : found->second;
}

int* FontFNT::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) return nullptr;
    // Zeroed, and entry 0 stays 0 because no letter comes before the first; for "AVA", entry 1 is
    // the A-V pair and entry 2 is V-A. The caller owns the array.
    int* sizes = new (std::nothrow) int[outNumLetters]();
    if (!sizes) return nullptr;
    for (int i = 1; i < outNumLetters; ++i) sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    return sizes;
}

FontAtlas* FontFNT::createFontAtlas() {
    if (_configuration->fontDefs.empty() || !_configuration->characterSet || _configuration->characterSet->empty() ||
        _configuration->commonHeight == 0) {
        return nullptr;
    }
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;
    const float configSize = static_cast<float>(_configuration->fontSize);
    // _fontSize is copied from the configuration, so the ratio comes out as 1; the test also
    // avoids 0 / 0 for a font of size 0.
    const float ratio = std::fabs(_fontSize - configSize) < FLT_EPSILON ? 1.0f : _fontSize / configSize;
    atlas->setLineHeight(static_cast<float>(_configuration->commonHeight) * ratio);

    const float scale = Director::getInstance()->getContentScaleFactor();
    for (const auto& glyph : _configuration->fontDefs) {
        // Letters are keyed by char16_t: code 65601 would be cut to 65 and land on the letter A.
        if (glyph.charID >= 65536) continue;
        const Rect rect(glyph.rect.origin / scale, glyph.rect.size / scale);
        FontLetterDefinition def;
        // With a glyph at x 100, an image offset of 10 pixels and scale 2, U is 50 + 5 = 55. The
        // glyph's own offsets and advance are copied below without scaling.
        def.U = rect.origin.x + _imageOffset.x;
        def.V = rect.origin.y + _imageOffset.y;
        def.width = rect.size.width;
        def.height = rect.size.height;
        def.offsetX = glyph.xOffset;
        def.offsetY = glyph.yOffset;
        def.xAdvance = glyph.xAdvance;
        def.textureID = 0;
        def.validDefinition = true;
        atlas->addLetterDefinition(static_cast<char16_t>(glyph.charID), def);
    }

    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(_configuration->atlasName);
    if (!texture) {
        atlas->release();
        return nullptr;
    }
    atlas->addTexture(texture, 0);
    return atlas;
}

NS_CC_END
