/*
 * Checks the texts made for ages, remaining times and clock displays. The fixture loads a small
 * string table whose words show the key they came from, so an expected text proves the unit,
 * singular or plural, and the word group chosen. The clock test does without the fixture, as its
 * output holds no words.
 */
#include "StringFormatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "LocalizationManager.h"

namespace {

// Unit words that name their key, so each case shows which key was chosen.
const char kUnitWords[] = R"({
  "time": {"now": "just now", "second": "[second]", "seconds": "[seconds]", "minute": "[minute]",
           "minutes": "[minutes]", "hour": "[hour]", "hours": "[hours]", "day": "[day]", "days": "[days]"},
  "weekly_challenge": {"time": {"sec": "<sec>", "secs": "<secs>", "minute": "<minute>", "minutes": "<minutes>",
                                "hour": "<hour>", "hours": "<hours>", "day": "<day>", "days": "<days>"}}
})";

class StringFormatterTest : public ::testing::Test {
protected:
    // The table belongs to a shared manager, so it is filled for each test and cleared afterwards
    // to keep these words out of other tests.
    void SetUp() override { ASSERT_TRUE(table().LoadJsonString(kUnitWords)); }
    void TearDown() override { table().Clear(); }
    static StringTable& table() { return LocalizationManager::GetInstance()->GetStringTable(); }
};

struct AgeCase {
    const char* name;
    int64_t seconds;
    const char* text;
};

// The parameter comes through WithParamInterface because the fixture already derives from Test;
// TestWithParam would bring in a second Test base.
class AgeToStringTest : public StringFormatterTest, public ::testing::WithParamInterface<AgeCase> {};

TEST_P(AgeToStringTest, WritesTheAgeInTheLargestWholeUnit) {
    char buffer[64];
    // The age is the second time minus the first; the large base keeps both positive even for the
    // case of -5.
    StringFormatter::AgeToString(1000000, 1000000 + GetParam().seconds, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, GetParam().text);
}

// Units change exactly at 60, 3600 and 86400 seconds, and the remainder is cut, not rounded: 119
// seconds is 1 minute and 86399 is 23 hours. Days are the largest unit, so 94608000 / 86400 gives
// 1095 days.
const AgeCase kAges[] = {
    {"Zero", 0, "just now"},
    {"Negative", -5, "just now"},
    {"One", 1, "1 [second]"},
    {"FiftyNine", 59, "59 [seconds]"},
    {"Sixty", 60, "1 [minute]"},
    {"OneNineteen", 119, "1 [minute]"},
    {"TwoMinutes", 120, "2 [minutes]"},
    {"OneHour", 3600, "1 [hour]"},
    {"AlmostADay", 86399, "23 [hours]"},
    {"OneDay", 86400, "1 [day]"},
    {"TwoDays", 172800, "2 [days]"},
    {"Years", 94608000, "1095 [days]"},
};

INSTANTIATE_TEST_SUITE_P(Ages, AgeToStringTest, ::testing::ValuesIn(kAges),
                         [](const ::testing::TestParamInfo<AgeCase>& info) { return info.param.name; });

struct TimeCase {
    const char* name;
    // Positive is time still to come, negative is time gone by.
    int32_t seconds;
    const char* text;
};

class TimeToStringTest : public StringFormatterTest, public ::testing::WithParamInterface<TimeCase> {};

TEST_P(TimeToStringTest, RemainingTimesUseTheChallengeWordsAndAgesTheTimeWords) {
    EXPECT_EQ(StringFormatter::TimeToString(GetParam().seconds), GetParam().text);
}

// The two ends of the range are covered: INT32_MIN has no positive counterpart in 32 bits and
// reads like zero, while INT32_MAX / 86400 gives 24855 whole days.
const TimeCase kTimes[] = {
    {"Zero", 0, "just now"},
    {"MostNegative", INT32_MIN, "just now"},
    {"NinetyAhead", 90, "1 <minute>"},
    {"NinetyAgo", -90, "1 [minute]"},
    {"TwoHoursAgo", -7200, "2 [hours]"},
    {"OneSecondAhead", 1, "1 <sec>"},
    {"FortySecondsAhead", 40, "40 <secs>"},
    {"ThreeDaysAhead", 3 * 86400 + 5, "3 <days>"},
    {"MostPositive", INT32_MAX, "24855 <days>"},
};

INSTANTIATE_TEST_SUITE_P(Times, TimeToStringTest, ::testing::ValuesIn(kTimes),
                         [](const ::testing::TestParamInfo<TimeCase>& info) { return info.param.name; });

TEST_F(StringFormatterTest, AgesAreCutToTheBuffer) {
    char buffer[6];
    std::memset(buffer, 'z', sizeof(buffer));
    // A size of 5 leaves room for four characters and the terminator, so "2 [hours]" ends after "2
    // [h". The sixth byte is a marker that shows nothing was written past the given size.
    StringFormatter::AgeToString(0, 7200, buffer, 5);
    EXPECT_STREQ(buffer, "2 [h");
    EXPECT_EQ(buffer[5], 'z');
}

TEST_F(StringFormatterTest, MissingUnitWordsShowTheirKeys) {
    // Undoes the load from SetUp; a word that is not found then appears as its full key path.
    table().Clear();
    char buffer[64];
    StringFormatter::AgeToString(0, 30, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "30 time.seconds");
    EXPECT_EQ(StringFormatter::TimeToString(30), "30 weekly_challenge.time.secs");
}

// In these cases the first flag governs the hours and the second the minutes and seconds. Hours do
// not roll over into days, so 90000 seconds is 25, and they may exceed two digits, as 360000
// seconds shows. With both flags off the text is empty.
TEST(SecondsToClockTest, ClockFields) {
    EXPECT_EQ(StringFormatter::SecondsToClock(65, false, true, true), "01:05");
    EXPECT_EQ(StringFormatter::SecondsToClock(3725, true, true, false), "01:02:05");
    EXPECT_EQ(StringFormatter::SecondsToClock(90000, true, false, true), "25");
    EXPECT_EQ(StringFormatter::SecondsToClock(360000, true, true, true), "100:00:00");
    EXPECT_EQ(StringFormatter::SecondsToClock(59, false, false, true), "");
}

}  // namespace
