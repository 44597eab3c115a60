#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_STROKER_H

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "2d/Font.h"
#include "base/Data.h"
#include "math/Rect.h"

NS_CC_BEGIN

enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

// A TrueType (or any FreeType-readable) font at one size: glyph bitmaps, outlined and distance-field
// glyphs, kerning and line metrics for the font atlas. Font files are read once and shared by path.
class FontFreeType : public Font {
public:
    // Pixels of distance field around a glyph on each side.
    static const int DistanceMapSpread;
    static const char* _glyphNEHE;
    static const char* _glyphASCII;

    // Reference count 1, not autoreleased; null when the file cannot be read or opened.
    static FontFreeType* create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                const char* customGlyphs, bool distanceFieldEnabled = false, int outline = 0);
    // Releases the faces of every live font: those fonts draw no new letters afterwards.
    static void shutdownFreeType();
    // Counts the shutdowns: a font made under an earlier count has lost its face.
    static unsigned generation() { return s_generation; }

    bool isDistanceFieldEnabled() const { return _distanceFieldEnabled; }
    float getOutlineSize() const { return _outlineSize; }
    FT_Encoding getEncoding() const { return _encoding; }

    // The glyph's coverage (one byte per pixel, or two for an outlined font), or null for a glyph that
    // has none. An outlined glyph's image belongs to the caller; renderCharAt frees it.
    unsigned char* getGlyphBitmap(unsigned long glyphCode, long& outWidth, long& outHeight, Rect& outRect,
                                  int& xAdvance);
    unsigned char* getGlyphBitmapWithOutline(unsigned long glyphCode, FT_BBox& bbox);
    // Copies a glyph image into a page 512 pixels wide at (posX, posY).
    void renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                      long bitmapHeight);

    int* getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const override;
    int getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const;
    int getFontMaxHeight() const override { return _lineHeight; }
    int getFontAscender() const;
    const char* getFontFamily() const;
    FontAtlas* createFontAtlas() override;
    const char* getGlyphCollection() const;

    // Test hook: how many font files are held in memory.
    static size_t cachedFontDataCount() { return s_cacheFontData.size(); }

protected:
    FontFreeType(bool distanceFieldEnabled, int outline);
    ~FontFreeType() override;
    bool createFontObject(const std::string& fontName, float fontSize);

private:
    struct DataRef {
        Data data;
        unsigned int referenceCount = 0;
    };

    static bool initFreeType();
    void releaseFreeTypeObjects();

    FT_Face _fontRef = nullptr;
    FT_Stroker _stroker = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    std::string _fontName;
    bool _distanceFieldEnabled = false;
    float _outlineSize = 0.0f;
    int _lineHeight = 0;
    FontAtlas* _fontAtlas = nullptr;
    GlyphCollection _usedGlyphs = GlyphCollection::ASCII;
    std::string _customGlyphs;
    // The last glyph as 8-bit coverage when FreeType rendered it in another form.
    std::vector<unsigned char> _glyphCoverage;

    static FT_Library _FTlibrary;
    static bool _FTInitialized;
    static std::unordered_map<std::string, DataRef> s_cacheFontData;
    // Fonts still alive when FreeType shuts down give their FreeType objects back first.
    static std::unordered_set<FontFreeType*> s_liveFonts;
    static unsigned s_generation;
};

// Signed distance field of a coverage image: (width + 6) x (height + 6) bytes, 128 on the glyph's edge.
// A malloc'ed buffer the caller frees.
unsigned char* makeDistanceMap(unsigned char* img, long width, long height);

NS_CC_END
