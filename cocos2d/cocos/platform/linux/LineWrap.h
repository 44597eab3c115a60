#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class SystemFontFace;

// Where system-font text breaks into lines: at each '\n' and, with a wrap width, greedily between
// words (inside a word too long for a line). A line start is a point where wrapping may begin again:
// the lines after it depend only on the text from there on.
class LineWrap {
public:
    // A wrap width that never breaks a line.
    static constexpr int kUnlimited = 0;

    // Characters [begin, end) of the text; the end leaves out the '\n' but keeps trailing spaces, which
    // are not drawn.
    struct Span {
        size_t begin = 0;
        size_t end = 0;
        bool operator==(const Span& other) const { return begin == other.begin && end == other.end; }
    };

    // Appends the lines of the text; an empty text, and the text after a last '\n', is one empty line.
    // Each character is measured a bounded number of times, so a text wraps in linear time.
    static void wrap(const SystemFontFace& face, std::u32string_view text, int wrapWidth,
                     std::vector<Span>* lines);

    static bool isSpace(char32_t ch) { return ch == U' ' || ch == U'\t'; }

private:
    static void wrapParagraph(const SystemFontFace& face, std::u32string_view text, size_t begin, size_t end,
                              int wrapWidth, std::vector<Span>* lines);
};

NS_CC_END
