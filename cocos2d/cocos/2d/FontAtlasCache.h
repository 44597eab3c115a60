#pragma once

#include <string>
#include <unordered_map>

#include "math/Vec2.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class FontAtlas;
class Texture2D;
struct _ttfConfig;

// Shares font atlases between labels. Each atlas is keyed by its font and parameters; the map holds no
// reference of its own: every get hands the caller one, and releaseFontAtlas gives it back.
class FontAtlasCache {
public:
    static FontAtlas* getFontAtlasTTF(const _ttfConfig* config);
    static FontAtlas* getFontAtlasFNT(const std::string& fontFileName, const Vec2& imageOffset = Vec2::ZERO);
    static FontAtlas* getFontAtlasCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                          int startCharMap);
    static FontAtlas* getFontAtlasCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static FontAtlas* getFontAtlasCharMap(const std::string& plistFile);
    static bool releaseFontAtlas(FontAtlas* atlas);

    static size_t size() { return _atlasMap.size(); }

private:
    static FontAtlas* find(const std::string& key);
    static FontAtlas* store(const std::string& key, FontAtlas* atlas);

    static std::unordered_map<std::string, FontAtlas*> _atlasMap;
};

NS_CC_END
