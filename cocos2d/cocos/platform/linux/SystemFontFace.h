#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

struct SharedFontFace;

// One system font at one pixel size, as system-font labels measure and draw it. The face stays open
// for the process once a text used it, with every advance it measured at each size: labels are drawn
// again on every change, and opening the file and loading each glyph again per text made long text
// cost seconds.
class SystemFontFace {
public:
    // The FreeType library every system font is opened with; null when FreeType cannot start.
    static FT_Library library();
    // The characters of the text from the byte offset on, as system text reads them (each malformed
    // sequence is one U+FFFD), with the byte offset of each and then the end of the text.
    static void decode(const std::string& utf8, size_t from, std::u32string* characters,
                       std::vector<size_t>* offsets);

    // The font file at that path; false when FreeType cannot open it.
    bool openFile(const std::string& path);
    // The font of that name, resolved as labels resolve it, at that size; false when there is none.
    bool open(const std::string& fontName, int pixels);
    bool setSize(int pixels);

    int size() const { return _size; }
    int ascender() const { return _ascender; }
    int lineHeight() const { return _lineHeight; }
    // The face at this object's size: other objects may share the face at other sizes.
    FT_Face face() const;

    int advance(char32_t ch) const;
    int width(std::u32string_view text) const;

private:
    SharedFontFace* _shared = nullptr;
    int _size = 0;
    int _ascender = 0;
    int _lineHeight = 0;
};

NS_CC_END
