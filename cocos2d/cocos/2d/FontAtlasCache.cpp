#include "2d/FontAtlasCache.h"

#include "2d/FontAtlas.h"
#include "2d/FontCharMap.h"
#include "2d/FontFNT.h"
#include "2d/FontFreeType.h"
#include "2d/TTFConfig.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

std::unordered_map<std::string, FontAtlas*> FontAtlasCache::_atlasMap;

// Keys are the whole formatted text, so long font paths that share a beginning never collide.

FontAtlas* FontAtlasCache::find(const std::string& key) {
    auto found = _atlasMap.find(key);
    if (found == _atlasMap.end()) return nullptr;
    found->second->retain();
    return found->second;
}

FontAtlas* FontAtlasCache::store(const std::string& key, FontAtlas* atlas) {
    if (atlas) _atlasMap[key] = atlas;
    return atlas;
}

FontAtlas* FontAtlasCache::getFontAtlasTTF(const _ttfConfig* config) {
    const bool useDistanceField = config->distanceFieldEnabled && config->outlineSize <= 0;
    // The font is rasterised at size x content scale: an atlas made before the window picked its scale
    // would draw every later label of the font at the old scale's size. An atlas still held by a label
    // that outlived a FreeType shutdown (a director's end) has lost its face and draws no new letters:
    // labels made afterwards get an atlas of their own.
    const float contentScale = Director::getInstance()->getContentScaleFactor();
    const std::string key =
        (useDistanceField ? "df " : "") +
        StringUtils::format("%.2f %d x%.3f g%u ", config->fontSize, config->outlineSize, contentScale,
                            FontFreeType::generation()) +
        config->fontFilePath;
    if (FontAtlas* cached = find(key)) return cached;
    FontFreeType* font = FontFreeType::create(config->fontFilePath, config->fontSize, config->glyphs,
                                              config->customGlyphs, useDistanceField, config->outlineSize);
    if (!font) return nullptr;
    FontAtlas* atlas = font->createFontAtlas();
    return store(key, atlas);
}

FontAtlas* FontAtlasCache::getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset) {
    const std::string key = StringUtils::format("%.2f %.2f ", imageOffset.x, imageOffset.y) + fontFileName;
    if (FontAtlas* cached = find(key)) return cached;
    FontFNT* font = FontFNT::create(fontFileName, imageOffset);
    if (!font) return nullptr;
    return store(key, font->createFontAtlas());
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& plistFile) {
    if (FontAtlas* cached = find(plistFile)) return cached;
    FontCharMap* font = FontCharMap::create(plistFile);
    if (!font) return nullptr;
    return store(plistFile, font->createFontAtlas());
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    const std::string key =
        StringUtils::format("name:%u_%d_%d_%d", texture ? texture->getName() : 0u, itemWidth, itemHeight, startCharMap);
    if (FontAtlas* cached = find(key)) return cached;
    FontCharMap* font = FontCharMap::create(texture, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    return store(key, font->createFontAtlas());
}

FontAtlas* FontAtlasCache::getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                               int startCharMap) {
    const std::string key = StringUtils::format("%d %d %d ", itemWidth, itemHeight, startCharMap) + charMapFile;
    if (FontAtlas* cached = find(key)) return cached;
    FontCharMap* font = FontCharMap::create(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    return store(key, font->createFontAtlas());
}

bool FontAtlasCache::releaseFontAtlas(FontAtlas* atlas) {
    if (!atlas) return false;
    for (auto it = _atlasMap.begin(); it != _atlasMap.end(); ++it) {
        if (it->second != atlas) continue;
        if (atlas->getReferenceCount() == 1) _atlasMap.erase(it);
        atlas->release();
        return true;
    }
    return false;
}

NS_CC_END
