#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/PlatformMacros.h"
#include "platform/linux/SystemFontFace.h"

NS_CC_BEGIN

// The lines a system-font label cuts a text into, kept from one edit to the next. An edit wraps the text
// again from a line or two before the change, so a key at the end of a long text measures only its last
// lines; an edit further up wraps from there to the end.
class WrappedLines {
public:
    struct Style {
        std::string fontName;
        int pixelSize = 0;
        int wrapWidth = 0;  // pixels; 0 breaks lines only at '\n'
        bool operator==(const Style& other) const {
            return fontName == other.fontName && pixelSize == other.pixelSize && wrapWidth == other.wrapWidth;
        }
    };

    // Lays the text out in the style. Without the font there are no lines.
    void update(const std::string& utf8, const Style& style);

    size_t lineCount() const { return _lines.size(); }
    // Pixels from one line to the next; 0 without the font.
    int lineHeight() const { return _lineHeight; }
    // The lines [first, first + count) as UTF-8, one after another with '\n' between them; each fits the
    // wrap width (but for a single character wider than it), so no label wraps them again.
    std::string lines(size_t first, size_t count) const;

private:
    // Byte offsets into the text.
    struct Line {
        size_t begin = 0;
        size_t end = 0;
    };

    void clear();
    // The first line that an edit at this byte offset may change.
    size_t firstChangedLine(size_t offset) const;
    size_t lineHolding(size_t offset) const;
    // The line before, when it is of the same paragraph.
    size_t previousInParagraph(size_t index) const;
    void wrapFrom(size_t lineIndex);

    std::string _text;
    Style _style;
    SystemFontFace _face;
    bool _hasFace = false;
    int _lineHeight = 0;
    std::vector<Line> _lines;
};

NS_CC_END
