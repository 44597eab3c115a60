#include "StandInSwitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "GameCenter.h"
#include "GameSettings.h"
#include "PermissionRequester.h"
#include "StandInAds.h"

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
        unsetenv(GetParam().name);
        // Read unset, the switch forgets the value it told.
        GetParam().readRunsTheDefault();
    }
};

TEST_P(UnknownSwitchTest, RunsTheDefaultAndIsToldInOneLine) {
    const UnknownSwitchCase& c = GetParam();
    setenv(c.name, c.value, 1);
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
        UnknownSwitchCase{"CC_EDITION", "Free", [] { return !GameSettings::GetIsFreeVersion(); }, "paid, free",
                          "(paid runs)"}),
    [](const ::testing::TestParamInfo<UnknownSwitchCase>& info) { return std::string(info.param.name + 3); });

// A known value passes as it is and is not told.
TEST(StandInSwitchTest, AKnownValueIsTakenSilently) {
    setenv("CC_STORE", "refuse", 1);
    testing::internal::CaptureStdout();
    const std::string value = StandInSwitch::Read("CC_STORE", {"complete", "refuse", "cancel"}, "complete");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    unsetenv("CC_STORE");
    EXPECT_EQ(value, "refuse");
}

}  // namespace
}  // namespace gametest
