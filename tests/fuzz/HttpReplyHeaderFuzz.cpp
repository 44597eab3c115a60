// Feeds arbitrary reply header lines to the HTTP client's header parser, and its Set-Cookie values to
// the cookie reader, as a server could send them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "network/HttpCookie.h"
#include "network/HttpHeaderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace cocos2d::network;
    HttpHeaderParser parser;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\n') ++end;
        parser.feedLine(text + start, end - start + (end < size ? 1 : 0));
        start = end + 1;
    }
    if (parser.statusCode() < 0 || parser.statusCode() > 999) __builtin_trap();
    HttpCookie jar;
    for (const auto& header : parser.setCookies()) {
        CookiesInfo cookie;
        if (HttpCookie::parseSetCookie(header, "http://www.example.test/a/b", &cookie))
            jar.updateOrAddCookie(&cookie);
    }
    jar.getMatchCookie("http://www.example.test/");
    return 0;
}
