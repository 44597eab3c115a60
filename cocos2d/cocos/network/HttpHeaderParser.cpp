/*
 * Turns raw header lines into a status code, merged fields and separate Set-Cookie values.
 * feedLine() sorts the lines: a status line resets everything through startReply(), later ones go
 * to addField() until a blank line ends the reply, and lines outside a reply are ignored.
 */
#include "network/HttpHeaderParser.h"

#include <strings.h>

namespace cocos2d {
namespace network {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

std::string lowercase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// "HTTP/1.1 404 Not Found" or "HTTP/2 200": the code is the three digits after the first blank.
long parseStatusCode(const std::string& line) {
    const size_t blank = line.find(' ');
    // In "HTTP/2 200" the blank is at 6 and the size is 10, just enough for three digits; they
    // build up as 2, 20, 200.
    if (blank == std::string::npos || line.size() < blank + 4) return 0;
    long code = 0;
    for (size_t i = blank + 1; i < blank + 4; ++i) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

}  // namespace

void HttpHeaderParser::feedLine(const char* line, size_t size) {
    std::string text(line, size);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    if (text.compare(0, 5, "HTTP/") == 0) {
        startReply(text);
        return;
    }
    if (!_inReply) return;
    if (text.empty()) {
        _complete = true;
        _inReply = false;
        return;
    }
    // A folded line continues the value of the field before it.
    if (isBlank(text[0])) {
        if (!_fields.empty()) _fields.back().second += " " + trimmed(text);
        return;
    }
    const size_t colon = text.find(':');
    // The first colon splits the line, so a value may hold colons itself; a line without a name is
    // dropped.
    if (colon == std::string::npos || colon == 0) return;
    addField(text.substr(0, colon), trimmed(text.substr(colon + 1)));
}

void HttpHeaderParser::startReply(const std::string& statusLine) {
    _complete = false;
    _inReply = true;
    _statusCode = parseStatusCode(statusLine);
    _fields.clear();
    // Its positions point into _fields, so both must be emptied together.
    _fieldIndex.clear();
    _setCookies.clear();
}

void HttpHeaderParser::addField(const std::string& name, const std::string& value) {
    if (strcasecmp(name.c_str(), "Set-Cookie") == 0) _setCookies.push_back(value);
    // The size is the position emplace_back will fill. "Vary: a" followed by "vary: b" becomes one
    // "Vary" entry with "a, b".
    const auto [entry, added] = _fieldIndex.try_emplace(lowercase(name), _fields.size());
    if (!added) {
        _fields[entry->second].second += ", " + value;
        return;
    }
    _fields.emplace_back(name, value);
}

}  // namespace network
}  // namespace cocos2d
