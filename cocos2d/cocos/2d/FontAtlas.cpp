/*
 * Packs glyph bitmaps into texture pages and records where each character landed. For a FreeType
 * font, prepareLetterDefinitions finds the characters without a definition, maps them to glyph
 * codes, renders them into a CPU copy of the current page and uploads the changed rows. A cursor
 * (_currentPageOrigX, _currentPageOrigY, _currLineHeight) persists between calls, so later text
 * continues where earlier text stopped. With other fonts there is no page buffer, and definitions
 * and textures come in through addLetterDefinition and addTexture.
 */
#include "2d/FontAtlas.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "2d/FontFreeType.h"
#include "base/Director.h"
#include "renderer/Texture2D.h"

NS_CC_BEGIN

const int FontAtlas::CacheTextureWidth = 512;
const int FontAtlas::CacheTextureHeight = 512;
const char* const FontAtlas::CMD_PURGE_FONTATLAS = "__cc_PURGE_FONTATLAS";
const char* const FontAtlas::CMD_RESET_FONTATLAS = "__cc_RESET_FONTATLAS";

namespace {

// iconv_open reports failure with this value, and it also marks a converter not opened yet, so a
// failed open is tried again at the next conversion.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

}  // namespace

FontAtlas::FontAtlas(Font& theFont) : _font(&theFont) {
    _font->retain();
    _fontFreeType = dynamic_cast<FontFreeType*>(_font);
    if (!_fontFreeType) return;

    _lineHeight = static_cast<float>(_font->getFontMaxHeight());
    _fontAscender = _fontFreeType->getFontAscender();
    // This and _letterMargin are totals for two opposite sides; prepareLetterDefinitions halves
    // them to get the amount per side, here 1 pixel.
    _letterEdgeExtend = 2;
    if (_fontFreeType->isDistanceFieldEnabled()) _letterMargin = 2 * FontFreeType::DistanceMapSpread;
    const bool outlined = _fontFreeType->getOutlineSize() > 0;
    if (outlined) _lineHeight += 2 * _fontFreeType->getOutlineSize();
    // An outlined font needs two bytes per pixel (AI88): 512 x 512 x 2 = 524288 bytes, against
    // 262144 for plain A8.
    _currentPageDataSize = CacheTextureWidth * CacheTextureHeight * (outlined ? 2 : 1);
    // The trailing parentheses zero the page, so areas without glyphs are transparent.
    _currentPageData = new (std::nothrow) unsigned char[_currentPageDataSize]();
    if (!_currentPageData) return;
    Texture2D* page = newPage(_currentPageData);
    if (page) {
        addTexture(page, 0);
        // addTexture has taken its own reference; this drops the one from creation.
        page->release();
    }
}

FontAtlas::~FontAtlas() {
    _font->release();
    releaseTextures();
    delete[] _currentPageData;
    if (_iconv != kNoConverter) iconv_close(_iconv);
}

// The caller owns one reference to the result. Reads the font's outline size, so it may be called
// for FreeType fonts only.
Texture2D* FontAtlas::newPage(const void* data) {
    const bool outlined = _fontFreeType->getOutlineSize() > 0;
    auto* texture = new (std::nothrow) Texture2D();
    if (!texture) return nullptr;
    if (_antialiasEnabled) texture->setAntiAliasTexParameters();
    else texture->setAliasTexParameters();
    texture->initWithData(data, _currentPageDataSize,
                          outlined ? Texture2D::PixelFormat::AI88 : Texture2D::PixelFormat::A8, CacheTextureWidth,
                          CacheTextureHeight, Size(CacheTextureWidth, CacheTextureHeight));
    return texture;
}

void FontAtlas::releaseTextures() {
    for (auto& page : _atlasTextures) {
        if (page.second) page.second->release();
    }
    _atlasTextures.clear();
}

void FontAtlas::addLetterDefinition(char16_t utf16Char, const FontLetterDefinition& letterDefinition) {
    _letterDefinitions[utf16Char] = letterDefinition;
}

bool FontAtlas::getLetterDefinitionForChar(char16_t utf16Char, FontLetterDefinition& letterDefinition) {
    auto found = _letterDefinitions.find(utf16Char);
    if (found == _letterDefinitions.end()) return false;
    letterDefinition = found->second;
    return letterDefinition.validDefinition;
}

void FontAtlas::scaleFontLetterDefinition(float scale) {
    for (auto& entry : _letterDefinitions) {
        FontLetterDefinition& def = entry.second;
        def.width *= scale;
        def.height *= scale;
        def.offsetX *= scale;
        def.offsetY *= scale;
        // The advance is a whole number of pixels, so the fraction is lost: 7 scaled by 0.5 gives
        // 3, and scaling back by 2 gives 6.
        def.xAdvance = static_cast<int>(static_cast<float>(def.xAdvance) * scale);
    }
}

void FontAtlas::addTexture(Texture2D* texture, int slot) {
    // Retaining before the old page is released keeps a texture alive when it is put into the slot
    // it already occupies.
    if (texture) texture->retain();
    // A page replaced in its slot is given back, or it would never be freed.
    auto existing = _atlasTextures.find(slot);
    if (existing != _atlasTextures.end() && existing->second) existing->second->release();
    _atlasTextures[slot] = texture;
}

Texture2D* FontAtlas::getTexture(int slot) {
    // The lookup inserts a null entry for an unknown slot, which is why releaseTextures and
    // addTexture check for null.
    return _atlasTextures[slot];
}

void FontAtlas::conversionU16TOGB2312(const std::u16string& u16Text, CodeMap& charCodeMap) {
    const size_t length = u16Text.length();
    std::vector<char> gb(length * 2 + 1, 0);
    // Opened at first use and kept for later calls; the destructor closes it.
    if (_iconv == kNoConverter) _iconv = iconv_open("gb2312", "utf-16le");
    if (_iconv != kNoConverter) {
        std::vector<char> source(length * 2);
        for (size_t i = 0; i < length; ++i) {
            // Bytes are split low first by hand to match "utf-16le", whatever the byte order of
            // the machine.
            source[i * 2] = static_cast<char>(u16Text[i] & 0xff);
            source[i * 2 + 1] = static_cast<char>(u16Text[i] >> 8);
        }
        char* in = source.data();
        size_t inLeft = source.size();
        char* out = gb.data();
        size_t outLeft = length * 2;
        // Puts the reused converter back into its initial state, so nothing carries over from an
        // earlier conversion.
        iconv(_iconv, nullptr, nullptr, nullptr, nullptr);
        // The result is not checked. If conversion stops early, the rest of gb stays zero and the
        // characters from 256 up that fall there get code 0.
        iconv(_iconv, &in, &inLeft, &out, &outLeft);
    }
    size_t gbIndex = 0;
    for (char16_t unit : u16Text) {
        if (unit < 256) {
            charCodeMap[unit] = unit;
            gbIndex += 1;
            continue;
        }
        // Walks the converted bytes in step with the text, one byte for units below 256 and two
        // for the others. U+554A becomes the bytes B0 A1 and so the code 0xB0A1.
        const unsigned long high = gbIndex < length * 2 ? static_cast<unsigned char>(gb[gbIndex]) : 0;
        const unsigned long low = gbIndex + 1 < length * 2 ? static_cast<unsigned char>(gb[gbIndex + 1]) : 0;
        charCodeMap[unit] = (high << 8) | low;
        gbIndex += 2;
    }
}

void FontAtlas::findNewCharacters(const std::u16string& u16Text, CodeMap& charCodeMap) {
    std::u16string newChars;
    // Merely skips the lookups for an empty atlas. Repeated characters may remain in newChars,
    // since the map built from it keeps one entry per unit.
    if (_letterDefinitions.empty()) {
        newChars = u16Text;
    } else {
        for (char16_t unit : u16Text) {
            if (_letterDefinitions.find(unit) == _letterDefinitions.end()) newChars.push_back(unit);
        }
    }
    if (newChars.empty()) return;
    switch (_fontFreeType->getEncoding()) {
        case FT_ENCODING_UNICODE:
            for (char16_t unit : newChars) charCodeMap[unit] = unit;
            break;
        case FT_ENCODING_GB2312:
            conversionU16TOGB2312(newChars, charCodeMap);
            break;
        // For another encoding the map stays empty, and prepareLetterDefinitions then returns
        // false without drawing.
        default:
            break;
    }
}

bool FontAtlas::prepareLetterDefinitions(const std::u16string& utf16Text) {
    if (!_fontFreeType || !_currentPageData) return false;
    CodeMap codeMap;
    findNewCharacters(utf16Text, codeMap);
    if (codeMap.empty()) return false;

    const int adjustForDistanceMap = _letterMargin / 2;
    const int adjustForExtend = _letterEdgeExtend / 2;
    const int rowBytes = _fontFreeType->getOutlineSize() > 0 ? CacheTextureWidth * 2 : CacheTextureWidth;
    // First row that may differ from the texture. The row in progress is included, because new
    // glyphs are appended to it.
    int startY = static_cast<int>(_currentPageOrigY);
    const float scale = Director::getInstance()->getContentScaleFactor();
    const int cellExtra = _letterMargin + _letterEdgeExtend;

    for (const auto& entry : codeMap) {
        long bitmapWidth = 0;
        long bitmapHeight = 0;
        Rect rect;
        int xAdvance = 0;
        unsigned char* bitmap = _fontFreeType->getGlyphBitmap(entry.second, bitmapWidth, bitmapHeight, rect, xAdvance);
        FontLetterDefinition def;
        const bool hasImage = bitmap && bitmapWidth > 0 && bitmapHeight > 0;
        // A glyph whose cell cannot fit in a page would be written past the page buffer; it is not drawn.
        const bool fits = bitmapWidth + cellExtra <= CacheTextureWidth && bitmapHeight + cellExtra <= CacheTextureHeight;
        if (hasImage && fits) {
            def.validDefinition = true;
            // The cell holds what renderCharAt writes: the bitmap (not the glyph's metrics box, which
            // for an unhinted glyph is up to 2 pixels smaller) plus the field and the edge.
            def.width = static_cast<float>(bitmapWidth + cellExtra);
            def.height = static_cast<float>(bitmapHeight + cellExtra);
            def.offsetX = rect.origin.x + static_cast<float>(adjustForDistanceMap + adjustForExtend);
            // The cell's top lies above the bitmap's by the field and edge on one side. With an
            // ascender of 20, an origin.y of -15 and no distance field, this is 20 - 15 - 1 = 4
            // pixels below the line's top.
            def.offsetY = static_cast<float>(_fontAscender) + rect.origin.y -
                          static_cast<float>(adjustForDistanceMap + adjustForExtend);

            bool pageFull = false;
            // A cell 30 wide at x = 490 would end at 520, beyond 512, so a new row starts below
            // the tallest cell of this one. The page also counts as full when a regular line would
            // no longer fit under the new row.
            if (_currentPageOrigX + def.width > CacheTextureWidth) {
                _currentPageOrigY += static_cast<float>(_currLineHeight);
                _currLineHeight = 0;
                _currentPageOrigX = 0;
                pageFull = _currentPageOrigY + _lineHeight + static_cast<float>(cellExtra) >= CacheTextureHeight;
            }
            // A cell taller than the rows left would be written past the page buffer.
            if (pageFull || _currentPageOrigY + def.height > CacheTextureHeight) {
                Texture2D* full = getTexture(_currentPage);
                if (full) {
                    // The finished page is uploaded from startY to its bottom before the buffer is
                    // wiped for the next page; rows above startY are in the texture already.
                    full->updateWithData(_currentPageData + startY * rowBytes, 0, startY, CacheTextureWidth,
                                         CacheTextureHeight - startY);
                }
                startY = 0;
                _currentPageOrigX = 0;
                _currentPageOrigY = 0;
                _currLineHeight = 0;
                memset(_currentPageData, 0, static_cast<size_t>(_currentPageDataSize));
                _currentPage++;
                Texture2D* page = newPage(_currentPageData);
                addTexture(page, _currentPage);
                if (page) page->release();
            }
            _currLineHeight = std::max(_currLineHeight, static_cast<int>(bitmapHeight) + cellExtra);
            // The shift by adjustForExtend leaves an empty rim inside the cell.
            _fontFreeType->renderCharAt(_currentPageData, static_cast<int>(_currentPageOrigX) + adjustForExtend,
                                        static_cast<int>(_currentPageOrigY) + adjustForExtend, bitmap, bitmapWidth,
                                        bitmapHeight);
            def.U = _currentPageOrigX;
            def.V = _currentPageOrigY;
            def.textureID = _currentPage;
            // Leaves one pixel between neighbouring cells. The cursor counts pixels, so it has to
            // advance before the width is converted to points below.
            _currentPageOrigX += def.width + 1;
            def.width /= scale;
            def.height /= scale;
            // At a content scale of 2, a cell at pixel 100 is stored as 50 points.
            def.U /= scale;
            def.V /= scale;
        } else {
            // An outlined font hands over a new[] bitmap, which is freed here because this branch
            // does not pass it to renderCharAt.
            if (bitmap && _fontFreeType->getOutlineSize() > 0) delete[] bitmap;
            // A space has no image but does advance the pen, so it is valid with a zero-sized
            // cell.
            def.validDefinition = xAdvance != 0;
            _currentPageOrigX += 1;
        }
        def.xAdvance = xAdvance;
        // Stored even when invalid, so that findNewCharacters does not offer the same character
        // again for each text.
        _letterDefinitions[entry.first] = def;
    }

    Texture2D* page = getTexture(_currentPage);
    if (page) {
        // Covers everything from startY to the end of the row in progress: with startY 40, the
        // cursor at 90 and a row height of 25, 75 rows are sent.
        const int rows = static_cast<int>(_currentPageOrigY) - startY + _currLineHeight;
        page->updateWithData(_currentPageData + startY * rowBytes, 0, startY, CacheTextureWidth, rows);
    }
    return true;
}

NS_CC_END
