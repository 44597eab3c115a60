/*
 * Checks the Util helpers for numbers, durations, text, ids, upper-casing, URL escaping and local
 * timestamps against literal results. Many cases need nothing but their arguments. Others first
 * arrange state that outlives the call: the string table, the installed social plugin, the call to
 * Util::Init or the replaceable clock. There is no fixture here, so the tests that change the
 * table, the plugin or the clock put them back themselves.
 */
#include "Util.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <locale>
#include <string>

#include "FacebookImpl.h"
#include "LocalizationManager.h"
#include "ScriptedSocialPlugin.h"

namespace {

// The flag decides what trailing characters do: with false the leading number is kept, so "123abc"
// gives 123, and with true the same text gives 0. Leading spaces are accepted even with true, and
// the largest 64-bit value must come through whole.
TEST(UtilTest, NumbersFromText) {
    EXPECT_EQ(Util::StringToInt("123abc", false), 123);
    EXPECT_EQ(Util::StringToInt("123abc", true), 0);
    EXPECT_EQ(Util::StringToInt("  -42", true), -42);
    EXPECT_EQ(Util::StringToInt("-42x", false), -42);
    EXPECT_EQ(Util::StringToInt("9223372036854775807", true), 9223372036854775807LL);
    EXPECT_EQ(Util::IntToString(-9), "-9");
}

TEST(UtilTest, CompleteDurationTexts) {
    auto& table = LocalizationManager::GetInstance()->GetStringTable();
    ASSERT_TRUE(table.LoadJsonString(R"({"weekly_challenge": {"lb_time": {"hour": "h", "hours": "hrs",
        "minute": "min", "minutes": "mins", "sec": "sec", "secs": "secs"}}})"));
    struct Case {
        int seconds;
        const char* text;
    };
    // Once a larger unit is shown, the smaller ones follow even at zero, and 0 takes the singular
    // word. 3725 is 1 * 3600 + 2 * 60 + 5, hence "1h 2mins 5secs". A negative time gives empty
    // text.
    const Case cases[] = {
        {-1, ""},
        {0, "0sec"},
        {1, "1sec"},
        {59, "59secs"},
        {60, "1min 0sec"},
        {61, "1min 1sec"},
        {3725, "1h 2mins 5secs"},
        {7199, "1h 59mins 59secs"},
        {7200, "2hrs 0min 0sec"},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::SecondsToCompleteString(c.seconds), c.text) << c.seconds;
    // The table belongs to a singleton, so these words would otherwise stay loaded for later tests
    // in the same process.
    table.Clear();
}

TEST(UtilTest, TextHelpers) {
    // The limit is 12 characters before the dots: 13 are cut to 12 plus "...", while exactly 12
    // stay as they are.
    EXPECT_EQ(Util::GetTruncatedString("1234567890123"), "123456789012...");
    EXPECT_EQ(Util::GetTruncatedString("123456789012"), "123456789012");
    // A dot before the at sign does not count; the host part needs one.
    EXPECT_FALSE(Util::ValidateEmail("first.last@host"));
    EXPECT_TRUE(Util::ValidateEmail("me@host.org"));
    EXPECT_FALSE(Util::ValidateEmail("no-at-sign.org"));
    // Just the first match is replaced. An empty search text matches at the start, so the
    // replacement lands in front, and a null one leaves the text alone.
    EXPECT_EQ(Util::StringReplace("a-b-c", "-", "+"), "a+b-c");
    EXPECT_EQ(Util::StringReplace("abc", "", "X"), "Xabc");
    EXPECT_EQ(Util::StringReplace("abc", "z", "X"), "abc");
    EXPECT_EQ(Util::StringReplace("abc", nullptr, "X"), "abc");
    EXPECT_TRUE(Util::StringSearch("Hello World", "WORLD", false, std::locale::classic()));
    EXPECT_TRUE(Util::StringSearch("Hello", "", false, std::locale::classic()));
    EXPECT_FALSE(Util::StringSearch("Hello", "planet", true, std::locale::classic()));
}

TEST(UtilTest, SocialNameFollowsTheSocialLogin) {
    struct Case {
        const char* profile;
        bool stillLoggedIn;
        const char* name;
    };
    const Case cases[] = {
        {R"({"id":"5","first_name":"Ann","last_name":"Lee"})", true, "Ann L."},
        {R"({"id":"5","first_name":"Ann"})", true, "Ann"},
        {R"({"id":"5","first_name":"Ann","last_name":"Lee"})", false, ""},
    };
    for (const Case& c : cases) {
        gametest::ScriptedSocialPlugin plugin;
        plugin.profile = c.profile;
        SocialPlugin::Install(&plugin);
        FacebookImpl::GetInstance()->Reset();
        FacebookImpl::GetInstance()->StartLogin(nullptr);
        // Changed after the login has started, so the last case has the same profile as the first
        // and still gives no name.
        plugin.loggedIn = c.stillLoggedIn;
        EXPECT_EQ(Util::GetFacebookName(), c.name) << c.profile;
        FacebookImpl::GetInstance()->Reset();
        SocialPlugin::Install(nullptr);
    }
}

TEST(UtilTest, UniqueIdsUseLettersAndDigits) {
    EXPECT_EQ(Util::GenerateUniqueID(0), "");
    const std::string id = Util::GenerateUniqueID(500);
    ASSERT_EQ(id.size(), 500u);
    for (char c : id) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << c;
    EXPECT_NE(Util::GenerateUniqueID(32), Util::GenerateUniqueID(32));
}

TEST(UtilTest, UpperCaseIsUtf8AwareAndLeavesTheLocaleAlone) {
    // Copied into a string because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    struct Case {
        const char* in;
        const char* out;
    };
    // Letters without a single upper-case form here, such as ß and the final ς, stay as they are,
    // and bytes that are not valid UTF-8 pass through unchanged.
    const Case cases[] = {
        {"hello, world 42", "HELLO, WORLD 42"},
        {"blåbærsyltetøy", "BLÅBÆRSYLTETØY"},
        {"straße", "STRAßE"},
        {"ünïcödé ÿ", "ÜNÏCÖDÉ Ÿ"},
        {"łódź čeština őr", "ŁÓDŹ ČEŠTINA ŐR"},
        {"привет ёж", "ПРИВЕТ ЁЖ"},
        {"αβγ ς", "ΑΒΓ ς"},
        {"日本語 한국어", "日本語 한국어"},
        {"bad \xC3 byte \xFF end", "BAD \xC3 BYTE \xFF END"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Util::StrUpper(c.in), c.out) << c.in;
    EXPECT_EQ(Util::StrCapitalize("  élan vital"), "  Élan vital");
    EXPECT_EQ(Util::StrCapitalize("   "), "   ");
    EXPECT_EQ(Util::StrCapitalize("x"), "X");
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before);
}

TEST(UtilTest, UrlEscapeNeedsInit) {
    EXPECT_EQ(Util::UrlEscape(""), "");
    Util::Init();
    EXPECT_EQ(Util::UrlEscape("a b&c"), "a%20b%26c");
    EXPECT_EQ(Util::UrlEscape(""), "");
}

long long fixedNow() {
    // 14:30:20 local time on some day.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 14;
    local.tm_min = 30;
    local.tm_sec = 20;
    // A negative value lets mktime work out whether daylight saving applies on that day.
    local.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&local));
}

TEST(UtilTest, LocalEpochTimestampKeepsTheCurrentSeconds) {
    Util::SetClockForTesting(fixedNow);
    const long long nine = Util::GetLocalEpochTimestamp(9, 0);
    Util::SetClockForTesting(nullptr);
    const std::time_t t = static_cast<std::time_t>(nine);
    std::tm local{};
    localtime_r(&t, &local);
    // Hour and minute come from the arguments, day and seconds from the clock: 14:30:20 becomes
    // 09:00:20.
    EXPECT_EQ(local.tm_hour, 9);
    EXPECT_EQ(local.tm_min, 0);
    EXPECT_EQ(local.tm_sec, 20);
    EXPECT_EQ(local.tm_mday, 14);
}

}  // namespace
