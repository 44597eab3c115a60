#include "platform/linux/WrappedLines.h"

#include <algorithm>

#include "platform/linux/LineWrap.h"

NS_CC_BEGIN

namespace {

bool isSpaceByte(char byte) {
    return LineWrap::isSpace(static_cast<unsigned char>(byte));
}

// Where the word holding the byte offset begins, its trailing spaces counted as part of it, looking
// no further back than the floor.
size_t wordStart(const std::string& text, size_t offset, size_t floor) {
    size_t start = std::min(offset, text.size());
    while (start > floor && isSpaceByte(text[start - 1])) --start;
    while (start > floor && !isSpaceByte(text[start - 1]) && text[start - 1] != '\n') --start;
    return start;
}

}  // namespace

void WrappedLines::clear() {
    _lines.clear();
    _text.clear();
}

void WrappedLines::update(const std::string& utf8, const Style& style) {
    if (!(style == _style) || !_hasFace) {
        clear();
        _style = style;
        _hasFace = _face.open(style.fontName, style.pixelSize);
        _lineHeight = _hasFace ? _face.lineHeight() : 0;
    }
    if (!_hasFace) {
        _text = utf8;
        return;
    }
    if (_lines.empty()) {
        _text = utf8;
        wrapFrom(0);
        return;
    }
    const auto differ = std::mismatch(_text.begin(), _text.end(), utf8.begin(), utf8.end());
    const auto changed = static_cast<size_t>(differ.first - _text.begin());
    if (changed == _text.size() && changed == utf8.size()) return;
    _text = utf8;
    wrapFrom(firstChangedLine(changed));
}

// Each line took as much as fit, so the line before the change may now end elsewhere. So may the line
// before the changed word began: whether it took the word depended on the word's width. A word that
// covers two whole lines before the change was cut, and is still too wide to go anywhere else, so the
// search for its start stops there. Lines of an earlier paragraph never change.
size_t WrappedLines::firstChangedLine(size_t offset) const {
    const size_t holding = lineHolding(offset);
    const size_t floor = _lines[holding >= 2 ? holding - 2 : 0].begin;
    return previousInParagraph(lineHolding(wordStart(_text, offset, floor)));
}

size_t WrappedLines::lineHolding(size_t offset) const {
    const auto after = std::upper_bound(_lines.begin(), _lines.end(), offset,
                                        [](size_t value, const Line& line) { return value < line.begin; });
    return after == _lines.begin() ? 0 : static_cast<size_t>(after - _lines.begin()) - 1;
}

size_t WrappedLines::previousInParagraph(size_t index) const {
    const size_t begin = _lines[index].begin;
    return index > 0 && begin > 0 && _text[begin - 1] != '\n' ? index - 1 : index;
}

void WrappedLines::wrapFrom(size_t lineIndex) {
    const size_t from = lineIndex < _lines.size() ? _lines[lineIndex].begin : 0;
    _lines.resize(std::min(lineIndex, _lines.size()));
    std::u32string characters;
    std::vector<size_t> offsets;
    SystemFontFace::decode(_text, from, &characters, &offsets);
    std::vector<LineWrap::Span> spans;
    LineWrap::wrap(_face, characters, _style.wrapWidth, &spans);
    for (const LineWrap::Span& span : spans) _lines.push_back({offsets[span.begin], offsets[span.end]});
}

std::string WrappedLines::lines(size_t first, size_t count) const {
    std::string joined;
    const size_t last = std::min(first + count, _lines.size());
    for (size_t i = first; i < last; ++i) {
        if (i > first) joined += '\n';
        joined.append(_text, _lines[i].begin, _lines[i].end - _lines[i].begin);
    }
    return joined;
}

NS_CC_END
