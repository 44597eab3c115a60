/*
 * Loads scalable fonts through FreeType and turns single characters into pixels for an atlas page.
 * All fonts share one library handle, a counted cache of font file bytes and a set of live fonts,
 * which lets a shutdown release every face while font objects still exist. create opens the face
 * and createFontAtlas passes the font to its atlas; after that, getGlyphBitmap produces a glyph
 * and renderCharAt copies it into the page. Both must agree on the pixel layout, one byte per
 * pixel or two with an outline, and on who frees the bitmap.
 */
#include "2d/FontFreeType.h"

#include FT_GLYPH_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "2d/FontAtlas.h"
#include "2d/GlyphCoverage.h"
#include "base/Director.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"

NS_CC_BEGIN

const int FontFreeType::DistanceMapSpread = 3;
const char* FontFreeType::_glyphNEHE =
    "!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~ ";
const char* FontFreeType::_glyphASCII =
    "\"!#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~"
    "¡¢£¤¥¦§¨©ª«¬\u00ad®¯°±²³´µ¶·¸¹º»¼½¾¿ÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏÐÑÒÓÔÕÖ×ØÙÚÛÜÝÞßàáâãäåæçèéêëìíîïðñòóôõö÷øùúûüýþ ";

FT_Library FontFreeType::_FTlibrary = nullptr;
bool FontFreeType::_FTInitialized = false;
// File bytes by font name. FreeType does not copy the memory a face is opened from, so an entry
// must stay until the faces reading it are done.
std::unordered_map<std::string, FontFreeType::DataRef> FontFreeType::s_cacheFontData;
std::unordered_set<FontFreeType*> FontFreeType::s_liveFonts;
// Goes up at each shutdown and is part of the TTF key in FontAtlasCache, so atlases whose face was
// released are not found for new labels.
unsigned FontFreeType::s_generation = 0;

namespace {

// Width of an atlas page in pixels, used by renderCharAt as the row stride; the destination buffer
// must have exactly this width.
constexpr int kPageWidth = 512;

float contentScaleFactor() {
    return Director::getInstance()->getContentScaleFactor();
}

}  // namespace

FontFreeType* FontFreeType::create(const std::string& fontName, float fontSize, GlyphCollection glyphs,
                                   const char* customGlyphs, bool distanceFieldEnabled, int outline) {
    // The font is not autoreleased: its first reference is the one createFontAtlas gives up.
    auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
    if (!font) return nullptr;
    font->_usedGlyphs = glyphs;
    if (glyphs == GlyphCollection::CUSTOM && customGlyphs) font->_customGlyphs = customGlyphs;
    if (!font->createFontObject(fontName, fontSize)) {
        // The destructor also undoes what a half-finished createFontObject did, including its
        // entry in the byte cache.
        delete font;
        return nullptr;
    }
    return font;
}

bool FontFreeType::initFreeType() {
    if (_FTInitialized) return true;
    if (FT_Init_FreeType(&_FTlibrary) != 0) return false;
    _FTInitialized = true;
    return true;
}

void FontFreeType::shutdownFreeType() {
    if (!_FTInitialized) return;
    // Faces and strokers go before the library that made them, and the file bytes go last because
    // open faces read from them. The fonts themselves live on with null handles, which is why
    // methods that use the face test _fontRef first.
    for (FontFreeType* font : s_liveFonts) font->releaseFreeTypeObjects();
    FT_Done_FreeType(_FTlibrary);
    _FTlibrary = nullptr;
    s_cacheFontData.clear();
    _FTInitialized = false;
    ++s_generation;
}

FontFreeType::FontFreeType(bool distanceFieldEnabled, int outline) : _distanceFieldEnabled(distanceFieldEnabled) {
    s_liveFonts.insert(this);
    if (outline <= 0) return;
    // The outline grows with the content scale, and the stroker takes its radius in 1/64 pixel: an
    // outline of 2 at scale 2 is 4 pixels, passed as 256. If no stroker can be made, the font
    // still loads but its glyphs come back without a bitmap.
    _outlineSize = static_cast<float>(outline) * contentScaleFactor();
    if (!initFreeType()) return;
    if (FT_Stroker_New(_FTlibrary, &_stroker) != 0) {
        _stroker = nullptr;
        return;
    }
    FT_Stroker_Set(_stroker, static_cast<FT_Fixed>(_outlineSize * 64), FT_STROKER_LINECAP_ROUND,
                   FT_STROKER_LINEJOIN_ROUND, 0);
}

void FontFreeType::releaseFreeTypeObjects() {
    if (_stroker) FT_Stroker_Done(_stroker);
    if (_fontRef) FT_Done_Face(_fontRef);
    _stroker = nullptr;
    _fontRef = nullptr;
}

FontFreeType::~FontFreeType() {
    // Must leave the set before the object is gone, or a later shutdown would call into a dead
    // font.
    s_liveFonts.erase(this);
    // After a shutdown the handles are already null. Otherwise the face has to close before its
    // bytes can be erased below.
    if (_FTInitialized) releaseFreeTypeObjects();
    auto entry = s_cacheFontData.find(_fontName);
    if (entry != s_cacheFontData.end() && --entry->second.referenceCount == 0) s_cacheFontData.erase(entry);
}

bool FontFreeType::createFontObject(const std::string& fontName, float fontSize) {
    // Set before anything can fail, because the destructor finds the cache entry by this name.
    _fontName = fontName;
    auto cached = s_cacheFontData.find(fontName);
    if (cached != s_cacheFontData.end()) {
        cached->second.referenceCount += 1;
    } else {
        DataRef& entry = s_cacheFontData[fontName];
        entry.referenceCount = 1;
        entry.data = FileUtils::getInstance()->getDataFromFile(fontName);
        if (entry.data.isNull()) return false;
    }
    if (!initFreeType()) return false;

    const Data& bytes = s_cacheFontData[fontName].data;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(_FTlibrary, bytes.getBytes(), static_cast<FT_Long>(bytes.getSize()), 0, &face) != 0)
        return false;
    // A font without a Unicode table, such as some symbol fonts, falls back to its first character
    // map with a known encoding, which is kept in _encoding.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        int found = -1;
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (face->charmaps[i]->encoding != FT_ENCODING_NONE) {
                found = i;
                break;
            }
        }
        if (found < 0 || FT_Select_Charmap(face, face->charmaps[found]->encoding) != 0) {
            FT_Done_Face(face);
            return false;
        }
        _encoding = face->charmaps[found]->encoding;
    }
    // FreeType sizes are in 1/64 point, and at 72 dpi a point is a pixel: size 24 at content scale
    // 2 gives 64 * 24 * 2 = 3072, which is 48 pixels.
    const auto size = static_cast<FT_F26Dot6>(64.0f * fontSize * contentScaleFactor());
    if (FT_Set_Char_Size(face, size, size, 72, 72) != 0) {
        FT_Done_Face(face);
        return false;
    }
    _fontRef = face;
    // Metrics are in 1/64 pixel too, so shifting by 6 leaves whole pixels: 3584 becomes 56.
    _lineHeight = static_cast<int>(_fontRef->size->metrics.height >> 6);
    return true;
}

FontAtlas* FontFreeType::createFontAtlas() {
    // A repeated call returns the same atlas and must not reach release() again, since the
    // creator's reference is given up only once.
    if (_fontAtlas) return _fontAtlas;
    _fontAtlas = new (std::nothrow) FontAtlas(*this);
    // DYNAMIC has no glyph list, and getGlyphCollection returns null for it, so nothing is
    // prepared up front.
    if (_fontAtlas && _usedGlyphs != GlyphCollection::DYNAMIC) {
        std::u16string utf16;
        if (StringUtils::UTF8ToUTF16(getGlyphCollection(), utf16)) _fontAtlas->prepareLetterDefinitions(utf16);
    }
    // The atlas holds the font from now on.
    release();
    return _fontAtlas;
}

const char* FontFreeType::getGlyphCollection() const {
    switch (_usedGlyphs) {
        case GlyphCollection::NEHE: return _glyphNEHE;
        case GlyphCollection::ASCII: return _glyphASCII;
        case GlyphCollection::CUSTOM: return _customGlyphs.c_str();
        default: return nullptr;
    }
}

int* FontFreeType::getHorizontalKerningForTextUTF16(const std::u16string& text, int& outNumLetters) const {
    if (!_fontRef) return nullptr;
    outNumLetters = static_cast<int>(text.length());
    if (outNumLetters == 0) return nullptr;
    // Zeroed, so a font without kerning data yields an array of zeros. Entry i is the adjustment
    // between letters i - 1 and i, and the caller owns the array.
    int* sizes = new (std::nothrow) int[outNumLetters]();
    if (!sizes) return nullptr;
    if (FT_HAS_KERNING(_fontRef)) {
        for (int i = 1; i < outNumLetters; ++i) sizes[i] = getHorizontalKerningForChars(text[i - 1], text[i]);
    }
    return sizes;
}

int FontFreeType::getHorizontalKerningForChars(char16_t firstChar, char16_t secondChar) const {
    const FT_UInt first = FT_Get_Char_Index(_fontRef, firstChar);
    // Index 0 is FreeType's missing glyph, which has no pairs to look up.
    if (!first) return 0;
    const FT_UInt second = FT_Get_Char_Index(_fontRef, secondChar);
    if (!second) return 0;
    FT_Vector kerning;
    if (FT_Get_Kerning(_fontRef, first, second, FT_KERNING_DEFAULT, &kerning) != 0) return 0;
    return static_cast<int>(kerning.x >> 6);
}

int FontFreeType::getFontAscender() const {
    return _fontRef ? static_cast<int>(_fontRef->size->metrics.ascender >> 6) : 0;
}

const char* FontFreeType::getFontFamily() const {
    return _fontRef ? _fontRef->family_name : nullptr;
}

unsigned char* FontFreeType::getGlyphBitmap(unsigned long glyphCode, long& outWidth, long& outHeight, Rect& outRect,
                                            int& xAdvance) {
    // Without an outline, the returned pixels are not the caller's to free and are good only until
    // the next glyph is loaded. With an outline they are a new array, which renderCharAt deletes.
    outRect.size = Size::ZERO;
    xAdvance = 0;
    if (!_fontRef) return nullptr;
    FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
    // Hinting fits shapes to the pixel grid of one size, while a distance field is meant to be
    // drawn at many.
    if (_distanceFieldEnabled) flags |= FT_LOAD_NO_HINTING;
    if (FT_Load_Char(_fontRef, glyphCode, flags) != 0) return nullptr;

    const FT_GlyphSlot slot = _fontRef->glyph;
    outRect.origin.x = static_cast<float>(slot->metrics.horiBearingX >> 6);
    // FreeType measures upwards from the baseline and outRect downwards, so a glyph whose top is
    // 20 pixels above the baseline gets y = -20.
    outRect.origin.y = static_cast<float>(-(slot->metrics.horiBearingY >> 6));
    outRect.size.width = static_cast<float>(slot->metrics.width >> 6);
    outRect.size.height = static_cast<float>(slot->metrics.height >> 6);
    xAdvance = static_cast<int>(slot->metrics.horiAdvance >> 6);
    outWidth = slot->bitmap.width;
    outHeight = slot->bitmap.rows;
    unsigned char* glyph =
        const_cast<unsigned char*>(GlyphCoverage::of(_FTlibrary, slot->bitmap, _glyphCoverage));
    // With no pixels to show, zero sizes make the copies below do nothing; xAdvance is kept so
    // that the pen still moves.
    if (!glyph) outWidth = outHeight = 0;
    if (_outlineSize <= 0) return glyph;

    // Outlined: byte 0 of each pixel the outline, byte 1 the glyph, over the union of both boxes.
    const long glyphWidth = outWidth;
    const long glyphHeight = outHeight;
    const size_t glyphBytes = static_cast<size_t>(glyphWidth * glyphHeight);
    // The outline pass loads the character into the same glyph slot again, which overwrites the
    // bitmap, so the pixels are saved first.
    auto* copy = new (std::nothrow) unsigned char[glyphBytes ? glyphBytes : 1];
    if (!copy) return nullptr;
    if (glyphBytes) memcpy(copy, glyph, glyphBytes);

    FT_BBox box;
    unsigned char* outline = getGlyphBitmapWithOutline(glyphCode, box);
    if (!outline) {
        delete[] copy;
        outRect.size = Size::ZERO;
        xAdvance = 0;
        return nullptr;
    }
    // Both boxes are compared in whole pixels with y upwards. A 10 x 20 glyph with left 2 and top
    // 20 spans x 2 to 12 and y 0 to 20; a 4-pixel outline spans -2 to 16 and -4 to 24. The union
    // then starts at left -2 and top 24 and measures 18 x 28, with the glyph placed 4 pixels in
    // and 4 down.
    const long glyphMinX = static_cast<long>(outRect.origin.x);
    const long glyphMaxX = glyphMinX + glyphWidth;
    const long glyphMaxY = static_cast<long>(-outRect.origin.y);
    const long glyphMinY = -glyphHeight - static_cast<long>(outRect.origin.y);
    const long outlineMinX = box.xMin >> 6;
    const long outlineMaxX = box.xMax >> 6;
    const long outlineMinY = box.yMin >> 6;
    const long outlineMaxY = box.yMax >> 6;
    const long outlineWidth = outlineMaxX - outlineMinX;
    const long outlineHeight = outlineMaxY - outlineMinY;

    const long blendLeft = std::min(glyphMinX, outlineMinX);
    const long blendTop = std::max(glyphMaxY, outlineMaxY);
    const long blendWidth = std::max(glyphMaxX, outlineMaxX) - blendLeft;
    const long blendHeight = blendTop - std::min(glyphMinY, outlineMinY);
    // A glyph with nothing to draw, such as a space, can end here; unlike the outline failure
    // above, this keeps xAdvance.
    if (blendWidth <= 0 || blendHeight <= 0) {
        delete[] copy;
        delete[] outline;
        return nullptr;
    }
    // Starts as zeros because the two boxes need not fill the union, and pixels outside either one
    // must read as empty.
    auto* blend = new (std::nothrow) unsigned char[static_cast<size_t>(blendWidth * blendHeight * 2)]();
    if (blend) {
        const long outlineX = outlineMinX - blendLeft;
        // Rows are stored from the top down, so vertical offsets are measured from the top of the
        // union.
        const long outlineY = blendTop - outlineMaxY;
        for (long y = 0; y < outlineHeight; ++y) {
            for (long x = 0; x < outlineWidth; ++x) {
                blend[((outlineY + y) * blendWidth + outlineX + x) * 2] = outline[y * outlineWidth + x];
            }
        }
        const long glyphX = glyphMinX - blendLeft;
        const long glyphY = blendTop - glyphMaxY;
        for (long y = 0; y < glyphHeight; ++y) {
            for (long x = 0; x < glyphWidth; ++x) {
                blend[((glyphY + y) * blendWidth + glyphX + x) * 2 + 1] = copy[y * glyphWidth + x];
            }
        }
        outRect.origin.x = static_cast<float>(blendLeft);
        // Adding the outline size moves y back by the border above the glyph: in the example -24 +
        // 4 = -20, the plain glyph's top. x keeps the widened left edge, -2.
        outRect.origin.y = static_cast<float>(-blendTop) + _outlineSize;
        outRect.size.width = static_cast<float>(blendWidth);
        outRect.size.height = static_cast<float>(blendHeight);
        outWidth = blendWidth;
        outHeight = blendHeight;
    }
    delete[] outline;
    delete[] copy;
    return blend;
}

unsigned char* FontFreeType::getGlyphBitmapWithOutline(unsigned long glyphCode, FT_BBox& bbox) {
    // Embedded bitmaps are refused because the stroker works on curves; a glyph that exists only
    // as a bitmap fails the format test below.
    if (!_stroker || FT_Load_Char(_fontRef, glyphCode, FT_LOAD_NO_BITMAP) != 0) return nullptr;
    if (_fontRef->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return nullptr;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(_fontRef->glyph, &glyph) != 0) return nullptr;
    // Keeps the outer border only and, with the last argument set, destroys the source glyph and
    // stores the stroked one in its place.
    FT_Glyph_StrokeBorder(&glyph, _stroker, 0, 1);
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        FT_Done_Glyph(glyph);
        return nullptr;
    }
    FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
    // Grid fitting widens the box to whole pixels, still in 1/64 units: x from -70 to 200 becomes
    // -128 to 256, so the width is 384 >> 6 = 6.
    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bbox);
    const long width = (bbox.xMax - bbox.xMin) >> 6;
    const long rows = (bbox.yMax - bbox.yMin) >> 6;
    // An empty outline still gets a one-byte buffer, because getGlyphBitmap takes null as a
    // failure.
    auto* buffer = new (std::nothrow) unsigned char[static_cast<size_t>(std::max(1L, width * rows))]();
    if (buffer && width > 0 && rows > 0) {
        FT_Bitmap bitmap;
        memset(&bitmap, 0, sizeof(bitmap));
        bitmap.buffer = buffer;
        bitmap.width = static_cast<unsigned>(width);
        bitmap.rows = static_cast<unsigned>(rows);
        // A positive pitch puts the top row first, the order in which getGlyphBitmap reads the
        // buffer.
        bitmap.pitch = static_cast<int>(width);
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        bitmap.num_grays = 256;
        FT_Raster_Params params;
        memset(&params, 0, sizeof(params));
        params.source = outline;
        params.target = &bitmap;
        params.flags = FT_RASTER_FLAG_AA;
        // Rendering starts at the bitmap's lower left corner, so the shape is moved to the origin.
        // bbox itself is unchanged and tells the caller where the shape belonged.
        FT_Outline_Translate(outline, -bbox.xMin, -bbox.yMin);
        FT_Outline_Render(_FTlibrary, outline, &params);
    }
    FT_Done_Glyph(glyph);
    return buffer;
}

void FontFreeType::renderCharAt(unsigned char* dest, int posX, int posY, unsigned char* bitmap, long bitmapWidth,
                                long bitmapHeight) {
    // The map has a margin of DistanceMapSpread on each side, so a 10 x 20 glyph covers 16 x 26
    // pixels from posX, posY and the caller must leave that room. getFontAtlasTTF turns distance
    // fields off for outlined fonts, so its fonts do not combine the two.
    if (_distanceFieldEnabled) {
        unsigned char* map = makeDistanceMap(bitmap, bitmapWidth, bitmapHeight);
        if (!map) return;
        const long width = bitmapWidth + 2 * DistanceMapSpread;
        const long height = bitmapHeight + 2 * DistanceMapSpread;
        for (long y = 0; y < height; ++y) {
            memcpy(dest + (posY + y) * kPageWidth + posX, map + y * width, static_cast<size_t>(width));
        }
        free(map);
    } else if (_outlineSize > 0) {
        for (long y = 0; y < bitmapHeight; ++y) {
            // Offsets and lengths double because each pixel has an outline byte and a glyph byte:
            // position 5, 2 starts at (2 * 512 + 5) * 2 = 2058.
            memcpy(dest + ((posY + y) * kPageWidth + posX) * 2, bitmap + y * bitmapWidth * 2,
                   static_cast<size_t>(bitmapWidth * 2));
        }
        // Ends the life of the array that getGlyphBitmap allocated, so the caller must not use the
        // bitmap afterwards. The plain branch below leaves its bitmap alone, as it was only
        // borrowed.
        delete[] bitmap;
    } else {
        for (long y = 0; y < bitmapHeight; ++y) {
            memcpy(dest + (posY + y) * kPageWidth + posX, bitmap + y * bitmapWidth, static_cast<size_t>(bitmapWidth));
        }
    }
}

NS_CC_END
