/*
 * Checks the cookie jar without any network: which URLs a stored cookie matches, how the jar
 * replaces entries, what it writes to disk and how a Set-Cookie line is parsed. Cookies reach the
 * jar as `CookiesInfo` values built by the `cookie` helper, while the parsing tests look at the
 * value that `parseSetCookie` fills in. Matching and Max-Age limits run from tables, with one
 * named test per row.
 */
#include "network/HttpCookie.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/TempFolder.h"

using cocos2d::network::CookiesInfo;
using cocos2d::network::HttpCookie;

namespace {

// The value is derived from the name, "sid" giving "v-sid", so a test can tell from the value
// which cookie it got. An expiry of "0" marks a session cookie.
CookiesInfo cookie(const std::string& domain, const std::string& name, bool tailmatch = true) {
    CookiesInfo result;
    result.domain = domain;
    result.tailmatch = tailmatch;
    result.path = "/";
    result.name = name;
    result.value = "v-" + name;
    result.expires = "0";
    return result;
}

struct MatchCase {
    const char* name;
    CookiesInfo stored;
    const char* url;
    bool matches;
};

const MatchCase kMatches[] = {
    {"SameHost", cookie("example.test", "a"), "http://example.test/x", true},
    {"HostCaseIgnored", cookie("Example.TEST", "a"), "https://EXAMPLE.test:8443/", true},
    {"SubdomainWithTailMatch", cookie(".example.test", "a"), "http://www.example.test/", true},
    {"SubdomainWithoutTailMatch", cookie("example.test", "a", false), "http://www.example.test/", false},
    {"WordInPathOnly", cookie("example", "a"), "http://other.test/example/page", false},
    {"WordInQueryOnly", cookie("example.test", "a"), "http://evil.test/?next=example.test", false},
    {"SuffixWithoutDot", cookie("example.test", "a"), "http://badexample.test/", false},
    {"DomainInUserInfo", cookie("example.test", "a"), "http://example.test@evil.test/", false},
    {"IpAddressExact", cookie("127.0.0.1", "a"), "http://127.0.0.1:8080/", true},
    {"IpAddressNoTailMatch", cookie("0.0.1", "a"), "http://127.0.0.1/", false},
    {"EmptyDomainMatchesNothing", cookie("", "a"), "http://example.test/", false},
    {"NotAUrl", cookie("example.test", "a"), "example.test", false},
};

class CookieMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(CookieMatch, DomainMatchesTheUrlsHostOnly) {
    const MatchCase& c = GetParam();
    HttpCookie jar;
    // Copied because the jar takes a pointer to a mutable cookie and the table is const.
    CookiesInfo stored = c.stored;
    jar.updateOrAddCookie(&stored);
    EXPECT_EQ(jar.getMatchCookie(c.url) != nullptr, c.matches);
}

INSTANTIATE_TEST_SUITE_P(Urls, CookieMatch, ::testing::ValuesIn(kMatches),
                         [](const ::testing::TestParamInfo<MatchCase>& info) {
                             // Test names have to be unique and free of blanks and punctuation,
                             // hence the style of the table's names.
                             return std::string(info.param.name);
                         });

TEST(HttpCookie, JarKeepsOneCookiePerDomainTheLastReceived) {
    HttpCookie jar;
    CookiesInfo first = cookie("example.test", "first");
    CookiesInfo other = cookie("other.test", "other");
    CookiesInfo second = cookie("example.test", "second");
    jar.updateOrAddCookie(&first);
    jar.updateOrAddCookie(&other);
    jar.updateOrAddCookie(&second);
    ASSERT_EQ(jar.getCookies()->size(), 2u);
    // The newer cookie takes the slot of the older one with the same domain, although their names
    // differ, so the order of the jar stays as it was.
    EXPECT_EQ((*jar.getCookies())[0].name, "second");
    EXPECT_EQ(jar.getMatchCookie("http://example.test/")->value, "v-second");
}

// Gives back the whole text, line feeds included, or an empty string if the file can't be opened.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(HttpCookie, FileHasTheNetscapeHeaderAndOneTabSeparatedLinePerCookie) {
    const cctest::TempFolder folder;
    HttpCookie jar;
    const std::string path = folder.path() + "jar.txt";
    jar.setCookieFileName(path);
    // Writing the empty jar first yields the bare header, whose length later marks where the
    // cookie lines begin.
    ASSERT_TRUE(jar.writeFile());
    const std::string empty = readFile(path);
    EXPECT_EQ(empty.rfind("# Netscape HTTP Cookie File\n#", 0), 0u);
    EXPECT_EQ(std::count(empty.begin(), empty.end(), '\n'), 5);
    EXPECT_EQ(empty.substr(empty.size() - 2), "\n\n");

    CookiesInfo session = cookie(".example.test", "sid");
    session.secure = true;
    jar.updateOrAddCookie(&session);
    CookiesInfo dated = cookie("other.test", "pref", false);
    dated.expires = "2000000000";
    dated.path = "/app";
    jar.updateOrAddCookie(&dated);
    ASSERT_TRUE(jar.writeFile());
    const std::string full = readFile(path);
    // Works only if the second write replaces the file and repeats the same header. The fields are
    // domain, tail match, path, secure, expiry, name and value.
    EXPECT_EQ(full.substr(empty.size()),
              ".example.test\tTRUE\t/\tTRUE\t0\tsid\tv-sid\n"
              "other.test\tFALSE\t/app\tFALSE\t2000000000\tpref\tv-pref\n");
}

TEST(HttpCookie, UnwritableFileIsReported) {
    HttpCookie jar;
    // The parent folder doesn't exist, so the file can't be opened for writing.
    jar.setCookieFileName("/nonexistent-folder/for/cookies.txt");
    EXPECT_FALSE(jar.writeFile());
}

TEST(HttpCookie, SetCookieTakesItsDefaultsFromTheUrl) {
    CookiesInfo parsed;
    ASSERT_TRUE(
        HttpCookie::parseSetCookie("sid = abc ; HttpOnly", "http://WWW.Example.test/app/page?x=1", &parsed));
    // Blanks around name and value are trimmed. The host is put in lower case, and the path is cut
    // at its last slash without the query, so `/app/page?x=1` gives `/app`.
    EXPECT_EQ(parsed.name, "sid");
    EXPECT_EQ(parsed.value, "abc");
    EXPECT_EQ(parsed.domain, "www.example.test");
    EXPECT_EQ(parsed.path, "/app");
    EXPECT_TRUE(parsed.tailmatch);
    EXPECT_FALSE(parsed.secure);
    EXPECT_EQ(parsed.expires, "0");
}

TEST(HttpCookie, SetCookieAttributes) {
    CookiesInfo parsed;
    ASSERT_TRUE(HttpCookie::parseSetCookie(
        "id=1; Domain=example.test; Path=/; Secure; Expires=Wed, 18 May 2033 03:33:20 GMT",
        "https://a.example.test/", &parsed));
    // A Domain attribute is stored with a leading dot, and is accepted here because
    // `a.example.test` lies below it.
    EXPECT_EQ(parsed.domain, ".example.test");
    EXPECT_EQ(parsed.path, "/");
    EXPECT_TRUE(parsed.secure);
    EXPECT_EQ(parsed.expires, "2000000000");
    ASSERT_TRUE(HttpCookie::parseSetCookie("id=1; Max-Age=60; Expires=Wed, 18 May 2033 03:33:20 GMT",
                                           "https://a.example.test/", &parsed));
    // Max-Age wins over Expires. The result depends on the current time, so only the difference is
    // checked; `parsed` still held 2000000000 from the first call, so the field must have been
    // rewritten.
    EXPECT_NE(parsed.expires, "2000000000");
}

// The numbers are kept as text because one of them, with 23 digits, doesn't fit in 64 bits.
struct MaxAgeCase {
    const char* name;
    const char* maxAge;
    const char* expires;
};

// Expiry is whole seconds since 1970; one that cannot be held saturates rather than wrapping into the past.
const MaxAgeCase kMaxAges[] = {
    {"Huge", "9223372036854775807", "9223372036854775807"},
    {"BeyondRange", "99999999999999999999999", "9223372036854775807"},
    {"Negative", "-9223372036854775808", "1"},
    {"Zero", "0", "1"},
};

class CookieMaxAge : public ::testing::TestWithParam<MaxAgeCase> {};

TEST_P(CookieMaxAge, ExpiryStaysWithinRange) {
    CookiesInfo parsed;
    ASSERT_TRUE(HttpCookie::parseSetCookie(std::string("id=1; Max-Age=") + GetParam().maxAge,
                                           "http://example.test/", &parsed));
    // Zero and negative ages give "1", a moment long past, and not "0", which would turn the
    // cookie into a session cookie.
    EXPECT_EQ(parsed.expires, GetParam().expires);
}

INSTANTIATE_TEST_SUITE_P(Values, CookieMaxAge, ::testing::ValuesIn(kMaxAges),
                         [](const ::testing::TestParamInfo<MaxAgeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(HttpCookie, SetCookieForAForeignDomainOrWithoutANameIsRefused) {
    CookiesInfo parsed;
    EXPECT_FALSE(HttpCookie::parseSetCookie("id=1; Domain=bank.test", "http://evil.test/", &parsed));
    // `ample.test` is a suffix of `example.test` as text, but it doesn't start at a dot, so it
    // counts as foreign.
    EXPECT_FALSE(HttpCookie::parseSetCookie("id=1; Domain=ample.test", "http://example.test/", &parsed));
    EXPECT_FALSE(HttpCookie::parseSetCookie("justavalue", "http://example.test/", &parsed));
    // An equals sign alone is not enough; the name before it must not be empty.
    EXPECT_FALSE(HttpCookie::parseSetCookie("=x", "http://example.test/", &parsed));
}

}  // namespace
