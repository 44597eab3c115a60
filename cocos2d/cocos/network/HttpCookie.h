#pragma once

#include <string>
#include <vector>

namespace cocos2d {
namespace network {

// One cookie, as the cookie file stores it.
struct CookiesInfo {
    std::string domain;
    bool tailmatch = false;  // the domain covers its sub-domains too
    std::string path;
    bool secure = false;
    std::string name;
    std::string value;
    std::string expires;  // whole seconds since 1970 as decimal text; "0" for a session cookie
};

// The HTTP client's cookie jar: cookies set by replies, kept in memory and written to a file in the
// Netscape cookie-file format. It is never read back from the file.
class HttpCookie {
public:
    void setCookieFileName(const std::string& fileName) { _cookieFileName = fileName; }
    const std::string& getCookieFileName() const { return _cookieFileName; }

    // The first stored cookie whose domain matches the URL's host (equal to it, or, for a cookie with
    // tail match, a parent domain of a host name), or null. Path, secure flag and expiry play no part.
    const CookiesInfo* getMatchCookie(const std::string& url) const;
    // Replaces the stored cookie of exactly the same domain, or appends a copy.
    void updateOrAddCookie(CookiesInfo* cookie);
    const std::vector<CookiesInfo>* getCookies() const { return &_cookies; }
    void clear() { _cookies.clear(); }
    // Writes the whole jar to the cookie file, replacing its content.
    bool writeFile() const;

    // Reads one Set-Cookie value of a reply to `url`: Domain defaults to the URL's host, Path to the
    // folder of the URL's path; Max-Age wins over Expires. False when the value has no name=value, or
    // when its Domain does not cover the URL's host.
    static bool parseSetCookie(const std::string& header, const std::string& url, CookiesInfo* cookie);

private:
    std::string _cookieFileName;
    std::vector<CookiesInfo> _cookies;
};

}  // namespace network
}  // namespace cocos2d
