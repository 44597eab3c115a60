/*
 * Finds one header value by plain text search and returns it as trimmed text or as an integer.
 * Both integer overloads go through the text overload, so they fail in the same cases and then
 * leave the output untouched.
 */
#include "Helpers/util/HttpHeaderUtil.h"

#include <climits>

const char* const HttpHeaderUtil::EndCharsSet = "\n\a";

HttpHeaderUtil::HttpHeaderUtil(std::string headerText) : _headerText(std::move(headerText)) {}

// For the name Rev in a line "Rev: 42" ended by carriage return and line feed, the cut gives " 42"
// plus the carriage return, and trimming removes just the leading space.
bool HttpHeaderUtil::GetValue(const std::string& name, std::string& value) const {
    if (_headerText.empty() || name.empty()) return false;
    const size_t at = _headerText.find(name);
    if (at == std::string::npos) return false;
    const size_t colon = _headerText.find(Seperator, at + 1);
    if (colon == std::string::npos) return false;
    const size_t start = colon + 1;
    const size_t end = _headerText.find_first_of(EndCharsSet, start);
    // The last line has no terminator; a second ":" on it means the value cannot be told apart.
    if (end == std::string::npos && _headerText.find(Seperator, start) != std::string::npos) return false;
    std::string found = _headerText.substr(start, end == std::string::npos ? std::string::npos : end - start);
    trimSpaces(found);
    value = std::move(found);
    return true;
}

namespace {

// An optional sign and the leading digits, 0 without digits; a number past [-max - 1, max] is held at
// its end.
long long ReadHeaderInteger(const std::string& text, unsigned long long max) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // The negative side reaches one further: 2147483648 against 2147483647 for int.
    const unsigned long long limit = negative ? max + 1 : max;
    unsigned long long number = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<unsigned long long>(text[i] - '0');
        // Tests before multiplying, so nothing wraps. With limit 2147483647, number 214748364 and
        // digit 8, the bound is 214748363, so the result is held at the limit and further digits
        // keep it there.
        number = number > (limit - digit) / 10 ? limit : number * 10 + digit;
    }
    if (!negative || number == 0) return static_cast<long long>(number);
    // Negates number - 1 because the lowest value has no positive counterpart: 2^63 itself would
    // not fit in long long.
    return -static_cast<long long>(number - 1) - 1;
}

}  // namespace

bool HttpHeaderUtil::GetValue(const std::string& name, int& value) const {
    std::string text;
    if (!GetValue(name, text)) return false;
    // The cast loses nothing, as the result is already held within the int range.
    value = static_cast<int>(ReadHeaderInteger(text, INT_MAX));
    return true;
}

bool HttpHeaderUtil::GetValue(const std::string& name, long long& value) const {
    std::string text;
    if (!GetValue(name, text)) return false;
    value = ReadHeaderInteger(text, LLONG_MAX);
    return true;
}

void HttpHeaderUtil::trimSpaces(std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks alone must end here: substr with npos as its start would throw.
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    const size_t last = text.find_last_not_of(" \t");
    text = text.substr(first, last - first + 1);
}
