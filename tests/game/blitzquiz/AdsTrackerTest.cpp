// The counts of full-screen ads, with the timed challenge's progress of the logged-in player.
#include "AdsTracker.h"

#include <gtest/gtest.h>

#include <string>

#include "BlitzquizFixture.h"
#include "UserManager.h"
#include "XTracker.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

struct AdCountCase {
    const char* name;
    AdSource source;
    int guessed;
    // Twenty weekly guesses and two bonus ones are expected as family "22", a single number for
    // both.
    int bonusGuessed;
    // The last count's JSON after "class", or empty when nothing is counted.
    std::string expected;
};

// A challenge of twenty drawings, so that guessing all of them completes it.
class AdsTrackerTest : public BlitzquizFixture, public ::testing::WithParamInterface<AdCountCase> {
protected:
    int DrawingCount() const override { return 20; }
    void TearDown() override {
        // The switch is set through a static call and outlives the fixture, so it goes off here,
        // even after a failed assertion, before later tests run.
        AdsTracker::SetEnabled(false);
        BlitzquizFixture::TearDown();
    }
};

TEST_P(AdsTrackerTest, AShownInterstitialCarriesTheSourceAndTheTimedProgress) {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    ASSERT_NE(user, nullptr);
    // Progress is stored per challenge, so both metrics go under the current challenge's id.
    const int id = Manager()->GetCurrentChallengeId();
    user->SetBlitzquizMetric(id, "drawingsGuessed", GetParam().guessed);
    user->SetBlitzquizMetric(id, "bonusDrawingsGuessed", GetParam().bonusGuessed);
    AdsTracker::SetEnabled(true);
    // Cleared after the set-up and the metrics, so that the size check below sees just the one
    // shown ad.
    XTracker::GetTracker()->ClearLoggedCounts();
    // LogShown takes only the network; the source expected as the class comes from this mode, so
    // it must be set first.
    AdsTracker::SetShowMode(GetParam().source);
    AdsTracker::LogShown(AD_NETWORK_MOPUB);
    const auto& calls = XTracker::GetTracker()->GetLoggedCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::string json = calls.back();
    // Compared from "counter" to the closing braces, so a stray family fails the row that expects
    // none. If "counter" is missing, substr throws and the test fails.
    EXPECT_EQ(json.substr(json.find("\"counter\"")),
              "\"counter\":\"mopub\",\"kingdom\":\"interstitial\",\"phylum\":\"shown\"," +
                  GetParam().expected + "}}");
}

INSTANTIATE_TEST_SUITE_P(Progress, AdsTrackerTest,
                         ::testing::Values(AdCountCase{"TurnWithThreeGuessed", AD_SOURCE_DRAW_GUESS, 3, 0,
                                                       "\"class\":\"draw_guess\",\"family\":\"\""},
                                           AdCountCase{"TimedWithThreeGuessed", AD_SOURCE_BLITZ_QUIZ, 3, 0,
                                                       "\"class\":\"blitz_quiz\",\"family\":\"3\""},
                                           AdCountCase{"TimedNothingGuessed", AD_SOURCE_BLITZ_QUIZ, 0, 0,
                                                       "\"class\":\"blitz_quiz\""},
                                           AdCountCase{"TimedCompletedWithTwoBonus", AD_SOURCE_BLITZ_QUIZ, 20,
                                                       2, "\"class\":\"blitz_quiz\",\"family\":\"22\""}),
                         [](const ::testing::TestParamInfo<AdCountCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique.
                             return std::string(info.param.name);
                         });

using AdsTrackerSwitchTest = BlitzquizFixture;

TEST_F(AdsTrackerSwitchTest, NothingIsCountedWhileOffAndARequestNamesItsNetwork) {
    XTracker::GetTracker()->ClearLoggedCounts();
    AdsTracker::SetEnabled(false);
    AdsTracker::LogRequested(AD_SOURCE_DRAW_GUESS, AD_NETWORK_ADCOLONY);
    EXPECT_TRUE(XTracker::GetTracker()->GetLoggedCalls().empty());
    AdsTracker::SetEnabled(true);
    AdsTracker::LogRequested(AD_SOURCE_DRAW_GUESS, AD_NETWORK_ADCOLONY);
    // A network value of 7 must add nothing: the size below stays 1, from the request alone.
    AdsTracker::Log(static_cast<AdNetwork>(7), AD_EVENT_SHOWN);
    // Switched off before the assertions, because a failed ASSERT returns at once and this fixture
    // alias has no TearDown of its own to do it.
    AdsTracker::SetEnabled(false);
    ASSERT_EQ(XTracker::GetTracker()->GetLoggedCounts().size(), 1u);
    const XTracker::CountCall& count = XTracker::GetTracker()->GetLoggedCounts()[0];
    EXPECT_EQ(count.counter, "adcolony");
    EXPECT_EQ(count.kingdom, "video");
    EXPECT_EQ(count.phylum, "requested");
    EXPECT_EQ(count.className, "draw_guess");
}

}  // namespace
}  // namespace gametest
