#pragma once

#include <string>

#include "2d/Font.h"

NS_CC_BEGIN

class Texture2D;

// An image cut into equal cells, one character per cell in code order from a first character, row by
// row from the top left.
class FontCharMap : public Font {
public:
    // From a property list with "textureFilename", "itemWidth", "itemHeight" and "firstChar".
    static FontCharMap* create(const std::string& plistFile);
    static FontCharMap* create(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static FontCharMap* create(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);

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
