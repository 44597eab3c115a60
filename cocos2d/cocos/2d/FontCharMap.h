#pragma once

#include <string>

#include "2d/Font.h"
#include "base/Value.h"

NS_CC_BEGIN

class Texture2D;

// What a char-map property list says.
struct CharMapConfig {
    std::string textureFilename;
    int itemWidth = 0;
    int itemHeight = 0;
    int firstChar = 0;
};

// An image cut into equal cells, one character per cell in code order from a first character, row by
// row from the top left.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

    // False (with a logged reason) when a key is missing or the cells have no size.
    static bool parseConfig(const ValueMap& dict, const std::string& plistFile, CharMapConfig* out);

    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    FontAtlas* createFontAtlas() override;

protected:
    FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
        : _texture(texture), _mapStartChar(startCharMap), _itemWidth(itemWidth), _itemHeight(itemHeight) {}

private:
    Texture2D* _texture;
    int _mapStartChar;
    int _itemWidth;
    int _itemHeight;
};

NS_CC_END
