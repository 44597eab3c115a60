/*
 * Parses brace-delimited text into points, sizes and rectangles. A rectangle is cut into its two
 * inner pairs, and these go through the same pair splitter that points and sizes use. A failed
 * step ends the parse with the zero value, so callers cannot tell malformed text from a real zero.
 */
#include "math/GeometryFromString.h"

#include <string_view>

#include "base/Utils.h"

NS_CC_BEGIN

namespace {

// A string_view need not end in a null character, so the text is copied into a string before c_str
// is taken.
float parseNumber(std::string_view text) {
    return float(utils::atof(std::string(text).c_str()));
}

// Splits "{a,b}" into its two numbers; false when the text is not exactly that form.
bool splitPair(std::string_view text, float* first, float* second) {
    // Only the text between the first '{' and the first '}' is parsed; what surrounds it is not
    // examined.
    const size_t open = text.find('{');
    const size_t close = text.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return false;
    const std::string_view content = text.substr(open + 1, close - open - 1);
    if (content.empty() || content.find('{') != std::string_view::npos) return false;
    const size_t comma = content.find(',');
    // Exactly one comma is accepted, so "{1,2,3}" fails. On failure the outputs are left
    // unwritten.
    if (comma == std::string_view::npos || content.find(',', comma + 1) != std::string_view::npos)
        return false;
    const std::string_view a = content.substr(0, comma);
    const std::string_view b = content.substr(comma + 1);
    if (a.empty() || b.empty()) return false;
    *first = parseNumber(a);
    *second = parseNumber(b);
    return true;
}

}  // namespace

Vec2 PointFromString(const std::string& text) {
    float x = 0.0f;
    float y = 0.0f;
    if (!splitPair(text, &x, &y)) return Vec2::ZERO;
    return Vec2(x, y);
}

Size SizeFromString(const std::string& text) {
    float w = 0.0f;
    float h = 0.0f;
    if (!splitPair(text, &w, &h)) return Size::ZERO;
    return Size(w, h);
}

Rect RectFromString(const std::string& text) {
    const std::string_view all(text);
    const size_t open = all.find('{');
    // The rectangle closes at the third '}': one for the point, one for the size, one for itself.
    size_t close = all.find('}');
    // Stopping at npos matters: npos + 1 wraps to 0 and would restart the search from the
    // beginning. In "{{1,2},{3,4}}" the closing braces are at 5, 11 and 12, so close ends at 12.
    for (int i = 1; i < 3 && close != std::string_view::npos; ++i) close = all.find('}', close + 1);
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return Rect::ZERO;

    // For that text the content is "{1,2},{3,4}".
    const std::string_view content = all.substr(open + 1, close - open - 1);
    const size_t pointEnd = content.find('}');
    if (pointEnd == std::string_view::npos) return Rect::ZERO;
    // Searching from the point's closing brace skips the comma inside the point and finds the one
    // between the pairs, at 5 in the example.
    const size_t comma = content.find(',', pointEnd);
    if (comma == std::string_view::npos) return Rect::ZERO;

    // Left uninitialised because splitPair fills both outputs whenever it returns true, and a
    // false result returns before they are read.
    float x, y, w, h;
    if (!splitPair(content.substr(0, comma), &x, &y)) return Rect::ZERO;
    if (!splitPair(content.substr(comma + 1), &w, &h)) return Rect::ZERO;
    return Rect(x, y, w, h);
}

NS_CC_END
