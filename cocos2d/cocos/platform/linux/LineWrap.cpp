#include "platform/linux/LineWrap.h"

#include "platform/linux/SystemFontFace.h"

NS_CC_BEGIN

void LineWrap::wrap(const SystemFontFace& face, std::u32string_view text, int wrapWidth,
                    std::vector<Span>* lines) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(U'\n', start);
        if (end == std::u32string_view::npos) end = text.size();
        wrapParagraph(face, text, start, end, wrapWidth, lines);
        start = end + 1;
    }
}

// A word goes on the current line when its letters fit there (its trailing spaces may not); a line
// still wider than the wrap width is then cut between characters, at least one character a line.
void LineWrap::wrapParagraph(const SystemFontFace& face, std::u32string_view text, size_t begin, size_t end,
                             int wrapWidth, std::vector<Span>* lines) {
    if (wrapWidth == kUnlimited) {
        lines->push_back({begin, end});
        return;
    }
    size_t lineStart = begin;
    int lineWidth = 0;  // of [lineStart, i), trailing spaces included
    size_t i = begin;
    while (i < end) {
        size_t inkEnd = i;
        int inkWidth = 0;
        while (inkEnd < end && !isSpace(text[inkEnd])) inkWidth += face.advance(text[inkEnd++]);
        size_t wordEnd = inkEnd;
        int spaceWidth = 0;
        while (wordEnd < end && isSpace(text[wordEnd])) spaceWidth += face.advance(text[wordEnd++]);
        if (i > lineStart && lineWidth + inkWidth > wrapWidth) {
            lines->push_back({lineStart, i});
            lineStart = i;
            lineWidth = 0;
        }
        lineWidth += inkWidth + spaceWidth;
        while (lineWidth > wrapWidth && wordEnd - lineStart > 1) {
            size_t fit = 1;
            int fitWidth = face.advance(text[lineStart]);
            while (lineStart + fit < wordEnd) {
                const int next = face.advance(text[lineStart + fit]);
                if (fitWidth + next > wrapWidth) break;
                fitWidth += next;
                ++fit;
            }
            lines->push_back({lineStart, lineStart + fit});
            lineStart += fit;
            lineWidth -= fitWidth;
        }
        i = wordEnd;
    }
    lines->push_back({lineStart, end});
}

NS_CC_END
