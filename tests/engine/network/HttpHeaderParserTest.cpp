/*
 * Feeds raw header lines to one HttpHeaderParser and checks what it has gathered: completion,
 * status code, merged fields and cookies. Input goes through feed(), so a test can stop halfway,
 * look at the parser and carry on with the same object. A blank line completes a reply and a later
 * status line begins a new one, so the order of the lines matters. The last test needs no parser
 * and looks up status texts by code.
 */
#include "network/HttpHeaderParser.h"

#include <gtest/gtest.h>

#include "network/HttpAsynConnection.h"

using cocos2d::network::HttpAsynConnection;
using cocos2d::network::HttpHeaderParser;

namespace {

// Each line is passed with its length and with its line ending still attached, so removing the
// CRLF is the parser's work.
void feed(HttpHeaderParser& parser, const std::vector<std::string>& lines) {
    for (const auto& line : lines) parser.feedLine(line.data(), line.size());
}

TEST(HttpHeaderParser, CollectsTheFieldsOfOneReply) {
    HttpHeaderParser parser;
    // Blanks around a value are trimmed, and "vary: b" joins the earlier "Vary" as "a, b" under
    // the first spelling. The line that starts with a tab continues "one" with a single space
    // between. A line without a colon and one with nothing before the colon are dropped.
    feed(parser, {"HTTP/1.1 201 Created\r\n", "Content-Type:  text/plain \r\n", "Vary: a\r\n", "vary: b\r\n",
                  "X-Long: one\r\n", "\ttwo\r\n", "bad line\r\n", ": nameless\r\n"});
    EXPECT_FALSE(parser.complete());
    feed(parser, {"\r\n"});
    ASSERT_TRUE(parser.complete());
    EXPECT_EQ(parser.statusCode(), 201);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Content-Type", "text/plain"}, {"Vary", "a, b"}, {"X-Long", "one two"}};
    EXPECT_EQ(parser.fields(), expected);
}

TEST(HttpHeaderParser, ALaterStatusLineStartsAFreshReply) {
    HttpHeaderParser parser;
    feed(parser, {"HTTP/1.1 302 Found\r\n", "Location: /next\r\n", "Set-Cookie: a=1\r\n", "\r\n"});
    EXPECT_EQ(parser.statusCode(), 302);
    // The same parser is reused as it would be after a redirect: Location and a=1 must be gone,
    // and complete() is false again until the next blank line.
    feed(parser, {"HTTP/2 200\r\n", "Set-Cookie: b=2; Path=/\r\n", "set-cookie: c=3\r\n"});
    EXPECT_FALSE(parser.complete());
    // A field after the blank line belongs to no reply, so the count checked below stays at one.
    feed(parser, {"\r\n", "Trailer-After-End: x\r\n"});
    EXPECT_EQ(parser.statusCode(), 200);
    EXPECT_EQ(parser.setCookies(), (std::vector<std::string>{"b=2; Path=/", "c=3"}));
    ASSERT_EQ(parser.fields().size(), 1u);
    EXPECT_EQ(parser.fields()[0].first, "Set-Cookie");
}

// A reply may carry tens of thousands of fields; each distinct name keeps its place and repeats of it,
// in any letter case, join its value.
TEST(HttpHeaderParser, ManyFieldsAreMergedByNameInArrivalOrder) {
    constexpr int kNames = 25000;
    HttpHeaderParser parser;
    feed(parser, {"HTTP/1.1 200 OK\r\n"});
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kNames; ++i) {
            // The second round changes only the letter case, so each value becomes "0, 1" and no
            // entry is added.
            const std::string name = (round == 0 ? "X-Field-" : "x-FIELD-") + std::to_string(i);
            feed(parser, {name + ": " + std::to_string(round) + "\r\n"});
        }
    }
    feed(parser, {"\r\n"});
    ASSERT_TRUE(parser.complete());
    const auto& fields = parser.fields();
    ASSERT_EQ(fields.size(), static_cast<size_t>(kNames));
    for (int i : {0, 1, 12345, kNames - 1}) {
        EXPECT_EQ(fields[static_cast<size_t>(i)].first, "X-Field-" + std::to_string(i));
        EXPECT_EQ(fields[static_cast<size_t>(i)].second, "0, 1");
    }
}

TEST(HttpHeaderParser, MalformedStatusLineGivesCodeZero) {
    // No code at all, a non-digit inside the code, and a code of only two digits.
    for (const char* line : {"HTTP/1.1\r\n", "HTTP/1.1 2x0 OK\r\n", "HTTP/1.1 20\r\n"}) {
        HttpHeaderParser parser;
        feed(parser, {line, "\r\n"});
        EXPECT_EQ(parser.statusCode(), 0) << line;
    }
}

TEST(HttpAsynConnection, StatusTextIsOkFor200AndTheReasonPhraseOtherwise) {
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(200), "OK");
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(404), "Not Found");
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(503), "Service Unavailable");
    // 299 and 499 have no phrase of their own and get the general one for their hundred; 0 lies
    // outside every class.
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(299), "Success");
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(499), "Client Error");
    EXPECT_EQ(HttpAsynConnection::statusTextForCode(0), "Unknown Status");
}

}  // namespace
