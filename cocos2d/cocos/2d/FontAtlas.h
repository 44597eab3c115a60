#pragma once

#include <iconv.h>

#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Font;
class FontFreeType;
class Texture2D;

// Where one character lies in which page of an atlas and how to place it.
struct FontLetterDefinition {
    float U = 0.0f;        // points
    float V = 0.0f;        // points
    float width = 0.0f;    // points
    float height = 0.0f;   // points
    float offsetX = 0.0f;  // pixels from the pen to the cell's left edge
    float offsetY = 0.0f;  // pixels from the line's top to the cell's top
    int textureID = 0;
    bool validDefinition = false;
    int xAdvance = 0;  // pixels
};

// The glyphs of one font at one size in 512 x 512 texture pages. TrueType atlases are filled on demand;
// bitmap-font and char-map atlases are filled once with the font's own texture as page 0.
class FontAtlas : public Ref {
public:
    static const int CacheTextureWidth;
    static const int CacheTextureHeight;
    static const char* const CMD_PURGE_FONTATLAS;
    static const char* const CMD_RESET_FONTATLAS;

    explicit FontAtlas(Font& theFont);
    ~FontAtlas() override;

    void addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition);
    // False without a definition; else copies it and returns whether it is valid.
    bool getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition);
    // Rasterises the characters not yet in a TrueType atlas; true when it added any.
    bool prepareLetterDefinitions(const std::u16string& utf16String);

    const std::unordered_map<ssize_t, Texture2D*>& getTextures() const { return _atlasTextures; }
    void addTexture(Texture2D* texture, int slot);
    Texture2D* getTexture(int slot);
    void releaseTextures();

    float getLineHeight() const { return _lineHeight; }
    void setLineHeight(float newHeight) { _lineHeight = newHeight; }
    const Font* getFont() const { return _font; }
    Font* getFont() { return _font; }

    void scaleFontLetterDefinition(float scale);
    const std::unordered_map<char16_t, FontLetterDefinition>& getLetterDefinitions() const {
        return _letterDefinitions;
    }
    // The shrink loop swaps its copies of the definitions in and out through this.
    std::unordered_map<char16_t, FontLetterDefinition>& letterDefinitions() { return _letterDefinitions; }

    void setAntiAliasTexParameters() { _antialiasEnabled = true; }
    void setAliasTexParameters() { _antialiasEnabled = false; }

protected:
    using CodeMap = std::unordered_map<char16_t, unsigned long>;

    void findNewCharacters(const std::u16string& u16Text, CodeMap& charCodeMap);
    void conversionU16TOGB2312(const std::u16string& u16Text, CodeMap& charCodeMap);
    Texture2D* newPage(const void* data);

    std::unordered_map<ssize_t, Texture2D*> _atlasTextures;
    std::unordered_map<char16_t, FontLetterDefinition> _letterDefinitions;
    float _lineHeight = 0.0f;
    Font* _font = nullptr;
    FontFreeType* _fontFreeType = nullptr;
    iconv_t _iconv = reinterpret_cast<iconv_t>(-1);
    int _currentPage = 0;
    unsigned char* _currentPageData = nullptr;
    int _currentPageDataSize = 0;
    float _currentPageOrigX = 0.0f;
    float _currentPageOrigY = 0.0f;
    int _letterMargin = 0;
    int _letterEdgeExtend = 0;
    int _fontAscender = 0;
    bool _antialiasEnabled = true;
    int _currLineHeight = 0;
};

NS_CC_END
