#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// A rendered FreeType glyph as 8-bit coverage, one byte a pixel, rows of exactly its width. FreeType
// gives 1-bit rows for embedded bitmap strikes, 2- and 4-bit grey and BGRA for colour fonts, each with
// its own pitch; the atlas, the distance field and the text canvas read only this one form.
class GlyphCoverage {
public:
    // The bitmap's own bytes when they already are that form; else a converted copy kept in `storage`
    // (valid until the next call with the same storage). Null for an empty or unconvertible bitmap.
    static const unsigned char* of(FT_Library library, const FT_Bitmap& bitmap,
                                   std::vector<unsigned char>& storage);
};

NS_CC_END
