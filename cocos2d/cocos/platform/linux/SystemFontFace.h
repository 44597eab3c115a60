#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <string_view>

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
