#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace cocos2d {
namespace network {

// Collects the header fields of one HTTP reply from the raw lines a transport hands over, one line per
// call. A status line starts a new reply (interim replies and followed redirects are thus forgotten);
// the blank line after the fields completes it.
class HttpHeaderParser {
public:
    void feedLine(const char* line, size_t size);

    // True once the blank line that ends a reply's fields has been seen.
    bool complete() const { return _complete; }
    // The status code of the status line, or 0 when it had none.
    long statusCode() const { return _statusCode; }
    // One entry per field name (compared without case, kept as first received), in arrival order;
    // repeated fields are joined with ", " as one value, surrounding blanks removed.
    const std::vector<std::pair<std::string, std::string>>& fields() const { return _fields; }
    // Every Set-Cookie value on its own, since joining them would break their dates apart.
    const std::vector<std::string>& setCookies() const { return _setCookies; }

private:
    void startReply(const std::string& statusLine);
    void addField(const std::string& name, const std::string& value);

    bool _complete = false;
    bool _inReply = false;
    long _statusCode = 0;
    std::vector<std::pair<std::string, std::string>> _fields;
    // Lower-case name to its entry in _fields, so that a reply with many fields merges in linear time.
    std::unordered_map<std::string, size_t> _fieldIndex;
    std::vector<std::string> _setCookies;
};

}  // namespace network
}  // namespace cocos2d
