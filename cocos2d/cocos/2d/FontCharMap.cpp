/*
 * Builds fonts from an image of equal cells, where a character's code follows from its cell's
 * position. The property-list and image-file creators load the texture through the director's
 * texture cache and end in the texture creator, which checks the cell size and code range and
 * returns an autoreleased font. createFontAtlas then cuts the same grid into letter definitions
 * and relies on those checks, since it divides by the cell size.
 */
#include "2d/FontCharMap.h"

#include <limits>
#include <new>

#include "2d/FontAtlas.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

NS_CC_BEGIN

namespace {

// A property-list entry read as an integer; false when it is missing or not a number.
bool readInteger(const ValueMap& dict, const char* key, int* out) {
    auto found = dict.find(key);
    if (found == dict.end()) return false;
    const Value::Type type = found->second.getType();
    if (type != Value::Type::INTEGER && type != Value::Type::FLOAT && type != Value::Type::DOUBLE &&
        type != Value::Type::STRING) {
        return false;
    }
    *out = found->second.asInt();
    return true;
}

}  // namespace

bool FontCharMap::parseConfig(const ValueMap& dict, const std::string& plistFile, CharMapConfig* out) {
    auto textureName = dict.find("textureFilename");
    // The chain stops at the first bad key, so after a false return out may already hold some of
    // the numbers; textureFilename is written only on success.
    if (textureName == dict.end() || textureName->second.getType() != Value::Type::STRING ||
        !readInteger(dict, "itemWidth", &out->itemWidth) || !readInteger(dict, "itemHeight", &out->itemHeight) ||
        !readInteger(dict, "firstChar", &out->firstChar)) {
        log("FontCharMap: %s lacks textureFilename, itemWidth, itemHeight or firstChar", plistFile.c_str());
        return false;
    }
    // Cells of no size would divide by zero when the atlas is cut.
    if (out->itemWidth <= 0 || out->itemHeight <= 0) {
        log("FontCharMap: %s has cells of %d x %d", plistFile.c_str(), out->itemWidth, out->itemHeight);
        return false;
    }
    out->textureFilename = textureName->second.asString();
    return true;
}

FontCharMap* FontCharMap::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    if (path.empty()) return nullptr;
    CharMapConfig config;
    if (!parseConfig(files->getValueMapFromFile(path), plistFile, &config)) return nullptr;
    // The image is looked for beside the property list: "fonts/a.plist" gives "fonts/". With no
    // slash, npos + 1 wraps to 0 and the folder is empty.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(folder + config.textureFilename);
    if (!texture) return nullptr;
    return create(texture, config.itemWidth, config.itemHeight, config.firstChar);
}

FontCharMap* FontCharMap::create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap) {
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(charMapFile);
    if (!texture) return nullptr;
    return create(texture, itemWidth, itemHeight, startCharMap);
}

FontCharMap* FontCharMap::create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap) {
    if (!texture || itemWidth <= 0 || itemHeight <= 0) return nullptr;
    // Every cell takes the next character code; codes past the largest int cannot be counted.
    const Size pixels = texture->getContentSizeInPixels();
    // Each division drops a partial column or row, as createFontAtlas does: 100 x 64 pixels in
    // cells of 16 x 32 make 6 * 2 = 12 cells. Counting in long long keeps the sum below from
    // overflowing while it is tested. An image smaller than one cell passes with 0 cells and gives
    // a font without letters.
    const auto cells = static_cast<long long>(pixels.width / static_cast<float>(itemWidth)) *
                       static_cast<long long>(pixels.height / static_cast<float>(itemHeight));
    if (cells > 0 && startCharMap + cells - 1 > std::numeric_limits<int>::max()) {
        log("FontCharMap: %lld cells from character %d pass the largest character code", cells, startCharMap);
        return nullptr;
    }
    auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, startCharMap);
    if (!font) return nullptr;
    font->autorelease();
    return font;
}

int* FontCharMap::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    // A character map has no kerning pairs, so the result is null and outNumLetters is left as it
    // was.
    CC_UNUSED_PARAM(text);
    CC_UNUSED_PARAM(outNumLetters);
    return nullptr;
}

FontAtlas* FontCharMap::createFontAtlas() {
    auto* atlas = new (std::nothrow) FontAtlas(*this);
    if (!atlas) return nullptr;
    atlas->setLineHeight(static_cast<float>(_itemHeight));

    const Size size = _texture->getContentSizeInPixels();
    const int rows = static_cast<int>(size.height / static_cast<float>(_itemHeight));
    const int columns = static_cast<int>(size.width / static_cast<float>(_itemWidth));
    const float scale = Director::getInstance()->getContentScaleFactor();

    FontLetterDefinition def;
    // Cell positions and sizes are divided by the content scale, while xAdvance and the line
    // height stay in pixels. With 32-pixel cells at scale 2, column 3 has U = 96 / 2 = 48 and
    // width 16, but xAdvance 32.
    def.width = static_cast<float>(_itemWidth) / scale;
    def.height = static_cast<float>(_itemHeight) / scale;
    def.validDefinition = true;
    def.xAdvance = _itemWidth;
    // Wider than int because the loop steps once past the last cell, and create lets that cell
    // carry the largest int.
    long long code = _mapStartChar;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            def.U = static_cast<float>(_itemWidth * column) / scale;
            def.V = static_cast<float>(_itemHeight * row) / scale;
            atlas->addLetterDefinition(static_cast<char16_t>(code), def);
            ++code;
        }
    }
    atlas->addTexture(_texture, 0);
    return atlas;
}

NS_CC_END
