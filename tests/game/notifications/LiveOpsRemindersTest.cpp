/*
 * Checks the reminders planned for a timed challenge, for its drawing hints and for a streak
 * challenge. A configuration goes in as JSON, the planning calls turn its times into named device
 * notifications and database rows, and the tests compare names, fire times and bodies. Times
 * outside the challenge or already past must yield nothing, and cancelling must clear the device
 * and the rows together. The fixture sets its templates on top of those of ReminderTest.
 */
#include <gtest/gtest.h>

#include "BlitzquizManager.h"
#include "ReminderFixture.h"
#include "SCNotifications.h"

namespace gametest {
namespace {

// The timed challenge runs from S, an hour ago, for two days.
constexpr long long S = ReminderTest::T - 3600;
// The id becomes part of the names, as in wc42_1 and wch42_3_0. The cancelling test uses 420 as
// well because it begins with the same digits.
constexpr int kChallenge = 42;

class LiveOpsRemindersTest : public ReminderTest {
protected:
    void SetUp() override {
        ReminderTest::SetUp();
        GameSettings::SetUserName("Ann");
        AddUsers("{\"" + std::to_string(userA) + "\": {\"UserName\": \"Ann\"}}");
        // Times are seconds: 0, 1 and 3 days for the challenge, half an hour and two hours for the
        // hints. This must follow the base SetUp, which reads the bundled configuration first.
        Configure(R"({"notification_templates": {
            "weekly_challenge": {"times": [0, 86400, 259200], "cap": 3,
                                 "message": {"en": "[user_name], the challenge waits"}},
            "weekly_challenge_hint": {"times": [1800, 7200], "cap": 3, "message": {"en": "Hint: [word_hint]"}}},
            "streak_challenge": {}})");
    }

    void TearDown() override {
        // SCNotifications is reached through static calls and no test object owns it, so its
        // settings are cleared here before the next test.
        SCNotifications::Clear();
        ReminderTest::TearDown();
    }

    // The timed mode's configuration as the server sends it after login: one drawing, not yet guessed.
    static void ReadChallenge() {
        // The challenge ends at S + 172800, which is 47 hours after T because it began an hour
        // before T.
        rapidjson::Document section;
        section.Parse(("{\"data\":[{\"starttime\":" + std::to_string(S) +
                       ",\"endtime\":" + std::to_string(S + 172800) +
                       ",\"cids\":{\"current_cid\":" + std::to_string(kChallenge) +
                       ",\"previous_cid\":41,\"month_cid\":7},\"drawings\":[{\"key\":\"9:drawing_wc1\","
                       "\"user_id\":9,\"reward\":1,\"username\":\"artist\"}]}]}")
                          .c_str());
        BlitzquizManager::GetInstance()->ParseConfigJson(section);
    }
};

// Of the times 0, 1 and 3 days after the start only the one within the challenge and still ahead is
// planned, once per challenge.
TEST_F(LiveOpsRemindersTest, TheTimedChallengeIsRemindedOnceAtItsTimesThatFallInsideIt) {
    ReadChallenge();
    // The start, T - 3600, is past. One day later is T + 82800, ahead and inside. Three days is S
    // + 259200, beyond the end at S + 172800. The suffix 1 is the position in the times list, so
    // skipped times do not renumber the rest.
    ASSERT_EQ(PendingNames(), std::vector<std::string>{"wc42_1"});
    EXPECT_EQ(PendingNamed("wc42_1")->fireTime, S + 86400);
    EXPECT_EQ(PendingNamed("wc42_1")->body, "Ann, the challenge waits");
    EXPECT_EQ(PendingNamed("wc42_1")->data, "weekly_challenge");

    // A second reading, and the re-planning after a stored push token after the device lost it.
    cocos2d::LocalNotificationService::getInstance()->cancel("");
    // The device holds nothing now, yet reading the same challenge plans nothing: what counts is
    // that it was planned before. Passing true below plans it again regardless.
    ReadChallenge();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    LocalNotificationManager::ScheduleWeeklyChallengeNotification(true);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"wc42_1"});
    // Planning again leaves one row of that name, not two.
    EXPECT_EQ(RowNames("wc"), std::vector<std::string>{"wc42_1"});
}

TEST_F(LiveOpsRemindersTest, CancellingAChallengesRemindersLeavesThoseOfAChallengeWhoseIdStartsAlike) {
    ReadChallenge();
    // The hint names carry the challenge id, this second argument and the position in the times:
    // wch42_3_0 and wch42_3_1.
    LocalNotificationManager::ScheduleWeeklyChallengeHintNotification(kChallenge, 3);
    LocalNotificationManager::ScheduleWeeklyChallengeHintNotification(420, 1);
    // Comparing names with wch42 alone would also take wch420_1_0, so the match has to cover the
    // whole id. The challenge's own wc42_1 stays until the other call removes it.
    EXPECT_TRUE(LocalNotificationManager::UnscheduleWeeklyChallengeHintNotification(kChallenge));
    EXPECT_EQ(PendingNames(), (std::vector<std::string>{"wc42_1", "wch420_1_0", "wch420_1_1"}));
    EXPECT_TRUE(LocalNotificationManager::UnscheduleWeeklyChallengeNotification(kChallenge));
    EXPECT_EQ(PendingNames(), (std::vector<std::string>{"wch420_1_0", "wch420_1_1"}));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"wch420_1_0", "wch420_1_1"}));
}

// A challenge ending within the hour keeps only the hint due before its end.
TEST_F(LiveOpsRemindersTest, AGivenUpDrawingsHintsComeOnlyBeforeTheChallengeEnds) {
    // One hour is left. The hint after 1800 seconds fits, while the one after 7200 would come an
    // hour past the end and is not planned.
    deviceNow = S + 172800 - 3600;
    ReadChallenge();
    LocalNotificationManager::ScheduleWeeklyChallengeHintNotification(kChallenge, 3);
    ASSERT_EQ(PendingNames("wch"), std::vector<std::string>{"wch42_3_0"});
    EXPECT_EQ(PendingNamed("wch42_3_0")->fireTime, deviceNow + 1800);
    EXPECT_EQ(PendingNamed("wch42_3_0")->data, "weekly_challenge_hint");
}

// Expected outcome for one duration in seconds: pairs of seconds after the start and the
// notification's name and body joined by a space. The name becomes the suffix of the test's name.
struct StreakReminderCase {
    const char* name;
    int duration;
    std::vector<std::pair<long long, std::string>> reminders;
};

class StreakChallengeReminderTest : public LiveOpsRemindersTest,
                                    public ::testing::WithParamInterface<StreakReminderCase> {};

// Set 1 holds 1 and 2 hours, set 2 holds 1, 7 and 13 days; two of three messages name the days left.
TEST_P(StreakChallengeReminderTest, TheMilestonesSetPlansOneReminderPerMessageWithinTheMilestone) {
    const StreakReminderCase& c = GetParam();
    rapidjson::Document streak;
    streak.Parse(R"({"start_times_set_1": [3600, 7200], "start_times_set_2": [86400, 604800, 1123200],
        "messages": {"en_us": ["[DAYS] days left", "Still [DAYS] days", "Last call"]}})");
    SCNotifications::ParseJson(streak);
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 0);
    // The challenge starts at the device's present time, so the offsets in the sets are also the
    // distances from now. The index 0 returns in the names as sc_tc_0_.
    LocalNotificationManager::ScheduleStreakChallengeNotification(0, static_cast<int>(T), c.duration);
    std::vector<std::pair<long long, std::string>> planned;
    // The pairs are not sorted, so the order in which the device lists them is compared too.
    for (const auto& note : Pending()) planned.emplace_back(note.fireTime - T, note.name + " " + note.body);
    EXPECT_EQ(planned, c.reminders);
    EXPECT_TRUE(LocalNotificationManager::UnScheduleStreakChallengeNotification(0));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

// Days left are whole days, rounded down: a week minus one hour gives 6, and 8 days minus 7 gives
// 1. A duration of exactly 604800 still takes the first set, whose two times leave the third
// message unused. With 8 days the time at 13 days lies past the end, so planning stops after two.
INSTANTIATE_TEST_SUITE_P(
    Durations, StreakChallengeReminderTest,
    ::testing::Values(StreakReminderCase{"FourteenDays",
                                         14 * 86400,
                                         {{86400, "sc_tc_0_0 13 days left"},
                                          {604800, "sc_tc_0_1 Still 7 days"},
                                          {1123200, "sc_tc_0_2 Last call"}}},
                      StreakReminderCase{"OneWeekUsesTheFirstSet",
                                         604800,
                                         {{3600, "sc_tc_0_0 6 days left"}, {7200, "sc_tc_0_1 Still 6 days"}}},
                      StreakReminderCase{
                          "EightDaysStopsAtTheFirstTimePastTheEnd",
                          8 * 86400,
                          {{86400, "sc_tc_0_0 7 days left"}, {604800, "sc_tc_0_1 Still 1 days"}}}),
    [](const ::testing::TestParamInfo<StreakReminderCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
