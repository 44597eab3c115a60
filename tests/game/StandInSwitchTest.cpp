#include "StandInSwitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GameCenter.h"
#include "GameSettings.h"
#include "PermissionRequester.h"
#include "StandInAds.h"
#include "support/ScopedEnv.h"

namespace gametest {
namespace {

// A stand-in switch set to a value its stand-in does not know: the stand-in runs its default, and the log
// tells it once, in one line naming the switch and the values it takes, however often the switch is read.
struct UnknownSwitchCase {
    const char* name;
    const char* value;
    // Reads the switch as the game does; whether the default ran (or the log tells it, below).
    std::function<bool()> readRunsTheDefault;
    const char* values;
    const char* defaultSays;
};

class UnknownSwitchTest : public ::testing::TestWithParam<UnknownSwitchCase> {
protected:
    void TearDown() override {
        cctest::unsetEnv(GetParam().name);
        // Read unset, the switch forgets the value it told.
        GetParam().readRunsTheDefault();
    }
};

TEST_P(UnknownSwitchTest, RunsTheDefaultAndIsToldInOneLine) {
    const UnknownSwitchCase& c = GetParam();
    cctest::setEnv(c.name, c.value);
    testing::internal::CaptureStdout();
    const bool first = c.readRunsTheDefault();
    const bool second = c.readRunsTheDefault();
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(first && second);
    EXPECT_NE(log.find(c.defaultSays), std::string::npos) << log;
    const std::string line = std::string(c.name) + ": unknown value \"" + c.value + "\"; one of " + c.values;
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(c.name) + ": unknown value", at + 1), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Switches, UnknownSwitchTest,
    ::testing::Values(
        UnknownSwitchCase{"CC_PHOTOS", "maybe", [] { return PermissionRequester::checkPermission("photos"); },
                          "granted, denied, ask, ask-allow, ask-deny", "(granted runs)"},
        UnknownSwitchCase{"CC_ADS", "video=later",
                          [] { return StandInAds::AnswerFor("video") == StandInAds::Answer::Complete; },
                          "complete, skip, fail, nofill, or KIND=ANSWER", "(complete runs)"},
        UnknownSwitchCase{"CC_GAME_CENTER", "sometimes",
                          [] {
                              GameCenter::Setup();
                              return true;
                          },
                          "signed-in, fail, ask", "game center: placeholder service (signed-in)"},
        UnknownSwitchCase{"CC_EDITION", "Free", [] { return !GameSettings::GetIsFreeVersion(); },
                          "paid, free", "(paid runs)"}),
    [](const ::testing::TestParamInfo<UnknownSwitchCase>& info) { return std::string(info.param.name + 3); });

// A number switch takes seconds from 0 to its most; anything else runs the default and is told in one line
// naming the switch and what it takes.
TEST(StandInSwitchTest, ANumberSwitchTakesOnlySecondsWithinItsRange) {
    struct Case {
        const char* value;
        float seconds;
        bool told;
    };
    for (const Case& c : {Case{"0", 0.0f, false}, Case{"2.5", 2.5f, false}, Case{"3600", 3600.0f, false},
                          Case{"abc", 1.0f, true}, Case{"-1", 1.0f, true}, Case{"2s", 1.0f, true},
                          Case{"nan", 1.0f, true}, Case{"inf", 1.0f, true}, Case{"3601", 1.0f, true}}) {
        cctest::setEnv("CC_STORE_DELAY", c.value);
        testing::internal::CaptureStdout();
        const float seconds = StandInSwitch::Seconds("CC_STORE_DELAY", 1.0f, 3600.0f);
        const std::string log = testing::internal::GetCapturedStdout();
        cctest::unsetEnv("CC_STORE_DELAY");
        // Read unset, the switch forgets the value it told.
        StandInSwitch::Seconds("CC_STORE_DELAY", 1.0f, 3600.0f);
        EXPECT_EQ(seconds, c.seconds) << c.value;
        const std::string line = std::string("CC_STORE_DELAY: unknown value \"") + c.value +
                                 "\"; a number of seconds from 0 to 3600 (1 runs)";
        EXPECT_EQ(log.find(line) != std::string::npos, c.told) << c.value << ": " << log;
    }
}

// A known value passes as it is and is not told.
TEST(StandInSwitchTest, AKnownValueIsTakenSilently) {
    cctest::setEnv("CC_STORE", "refuse");
    testing::internal::CaptureStdout();
    const std::string value = StandInSwitch::Read("CC_STORE", {"complete", "refuse", "cancel"}, "complete");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    cctest::unsetEnv("CC_STORE");
    EXPECT_EQ(value, "refuse");
}

}  // namespace
}  // namespace gametest
