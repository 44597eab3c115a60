/*
 * Reminders are planned here through LocalNotificationManager and then read back from two places:
 * the notes the device holds (Pending, PendingNames) and the rows of the notification store
 * (RowNames). A test first gives a JSON configuration and, for daily notes, an experiment variant,
 * then calls one of the Schedule methods, since the plan is made from what is set at that moment.
 * Fire times are compared to the second, which works because the clocks are fixed at T or moved by
 * the test itself. Clock, settings, environment and managers outlive a single test, so the
 * fixtures and BerlinTime put back what they change.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <tuple>

#include "EventManager.h"
#include "LogoutEvent.h"
#include "ReminderFixture.h"
#include "Util.h"
#include "base/RandomHelper.h"
#include "support/ScopedEnv.h"

namespace gametest {
namespace {

// Start 1, end 7 and interval 2 give days 1, 3, 5 and 7. The common time of 19:00 counts under
// variant 1 only in the cases below; under 0 and -1 the same text plans whole days from T.
const char kDailyConfig[] = R"({"daily_notifs": [{"enabled": true, "start": 1, "end": 7, "interval": 2,
    "enable_common_time": true, "common_time_hours": 19, "common_time_mins": 0,
    "messages": {"en_us": ["Hi [user_name]", "Back, [user_name]?"]}}]})";

// Fixture with a signed-in player called Ann, whose name the reminder texts are expected to carry,
// and with Util's clock standing still at T.
class RetentionRemindersTest : public ReminderTest {
protected:
    void SetUp() override {
        ReminderTest::SetUp();
        GameSettings::SetUserName("Ann");
        AddUsers("{\"" + std::to_string(userA) + "\": {\"UserName\": \"Ann\"}}");
        // The lapsed-player reminder counts from this login and not from now. The 1000 seconds
        // between the two let a test tell which of them was used.
        UserManager::GetInstance()->GetLocalUserData()->SetLastLoginTime(static_cast<int>(T - 1000));
        Util::SetClockForTesting([] { return T; });
    }
    void TearDown() override {
        // The replaced clock belongs to Util and not to this fixture, so it would stay in force
        // for later tests if it were not taken out here.
        Util::SetClockForTesting(nullptr);
        ReminderTest::TearDown();
    }
};

// The phone's calendar date and time of day of a time, in its time zone: "2033-10-31 19:00:00".
std::string LocalClock(long long time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    // POSIX does not oblige localtime_r to read TZ again, so a test that changes the zone has to
    // call tzset first, as BerlinTime does.
    localtime_r(&t, &local);
    char text[32] = {};
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// The date so many days after the one of a time, at hour:minute: what the player reads on the phone.
std::string LocalDayAt(long long time, int days, int hour, int minute) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm local{};
    localtime_r(&t, &local);
    // The day may run past the end of the month, and mktime below carries it over: 28 October plus
    // 7 is day 35 and becomes 4 November. Adding days times 86400 seconds instead would shift the
    // hour across a change of summer time.
    local.tm_mday += days;
    // Noon lies far from the hour at which clocks change, so normalising cannot slip into a
    // neighbouring date. The -1 leaves it to mktime to find out whether summer time applies on the
    // new date; the old flag may be wrong there.
    local.tm_hour = 12;
    local.tm_isdst = -1;
    std::mktime(&local);
    // Room for any int in each field, so that no value can cut the text short.
    char text[64] = {};
    // Hour and minute come from the arguments, as the structure itself holds noon by now. Its
    // years count from 1900 and its months from 0, hence the two additions.
    std::snprintf(text, sizeof(text), "%04d-%02d-%02d %02d:%02d:00", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, hour, minute);
    return text;
}

struct DailyCase {
    const char* name;
    int variant;
    const char* config;
    // Compared as a whole with what PendingNames returns, so the order of the names matters as
    // well as their number.
    std::vector<std::string> names;
    // Picks the rule for the expected fire time: a clock time on a calendar day when true, whole
    // days of 86400 seconds after T when false.
    bool commonTime;
};

class DailyNotesTest : public RetentionRemindersTest, public ::testing::WithParamInterface<DailyCase> {};

// The expected times are not listed in the cases but worked out from the names: the number at the
// end of a name is the day of its note.
TEST_P(DailyNotesTest, DaysFromStartToEndByTheIntervalAreNamedByConfigAndDay) {
    const DailyCase& c = GetParam();
    Configure(c.config);
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, c.variant);
    LocalNotificationManager::ScheduleDailyNotification();
    ASSERT_EQ(PendingNames("daily_"), c.names);
    for (const auto& note : Pending()) {
        // The text after the last underscore is the day, so "daily_ct_0_5" gives 5. The loop takes
        // in all pending notes, and std::stoi throws on a name without a number there, so nothing
        // but daily notes may be pending in this test.
        const int day = std::stoi(note.name.substr(note.name.rfind('_') + 1));
        if (c.commonTime) {
            EXPECT_EQ(LocalClock(note.fireTime), LocalDayAt(T, day, 19, 0)) << note.name;
        } else {
            // Without a common time the note keeps the time of day of the planning: day 3 comes at
            // T + 259200.
            EXPECT_EQ(note.fireTime, T + day * 86400LL) << note.name;
        }
        // The configuration may offer two texts and the choice between them is random, so either
        // one is accepted, but with the name filled in.
        EXPECT_TRUE(note.body == "Hi Ann" || note.body == "Back, Ann?") << note.body;
    }
    // The configuration keeps its placeholder: a later planning fills in the name again.
    EXPECT_EQ(LocalNotificationManager::GetDailyNotificationConfigs()[0].messages[0], "Hi [user_name]");
}

// After a login whose bundle did not inflate the player's own record is read on its own: until it
// comes, the record in memory holds no name. The daily notes wait for it rather than greet nobody.
TEST_F(RetentionRemindersTest, DailyNotesWaitForThePlayersOwnRecord) {
    Configure(kDailyConfig);
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 0);
    // The wait stands before the record is changed, because a reply arriving later could put the
    // name back and the test would no longer see a nameless player.
    ASSERT_TRUE(AwaitIdle());
    // The record in memory as the login made it before any copy was read.
    UserData* local = UserManager::GetInstance()->GetLocalUserData();
    local->SetUserName("");
    local->SetRevision(0);
    LocalNotificationManager::ScheduleDailyNotification();
    EXPECT_TRUE(PendingNames("daily_").empty());
    const std::string key = std::to_string(userA) + ":user";
    const std::string record = "{\"UserName\":\"Ann\"}";
    // The key may be taken already. The record is then written over, for which the store needs the
    // revision the server holds at present; an empty answer from StoreAs means that it went
    // through.
    if (CreateBlob(sessionA, key, record) == "existing_key") {
        ASSERT_EQ(StoreAs(sessionA, key, record, ServerHolds(key).revision), "");
    }
    // No further call plans the daily notes below, so any that turn up must have been planned as a
    // result of this load.
    UserManager::GetInstance()->LoadUserData(userA);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_FALSE(PendingNames("daily_").empty());
    for (const auto& note : Pending()) {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix. Other kinds of reminder are passed over.
        if (note.name.rfind("daily_", 0) == 0) {
            EXPECT_TRUE(note.body == "Hi Ann" || note.body == "Back, Ann?") << note.body;
        }
    }
}

// An entry with a reward gets names starting with "daily_rw_". Days 1 to 3 in steps of 2 give the
// notes of days 1 and 3.
const char kRewardConfig[] = R"({"daily_notifs": [{"enabled": true, "start": 1, "end": 3, "interval": 2,
    "reward_id": 5, "reward_expiration_time": 3600, "messages": {"en_us": ["Hi [user_name]"]}}]})";
// An interval of 0 could never step from day 2 to day 9. The start day is planned and no other, so
// "daily_0_2" is all that is expected.
const char kNoIntervalConfig[] = R"({"daily_notifs": [{"enabled": true, "start": 2, "end": 9, "interval": 0,
    "messages": {"en_us": ["Hi [user_name]"]}}]})";

// Variant -1 stands for an experiment whose variant is not known and must plan just as variant 0
// does.
INSTANTIATE_TEST_SUITE_P(
    Daily, DailyNotesTest,
    ::testing::Values(
        DailyCase{
            "VariantZero", 0, kDailyConfig, {"daily_0_1", "daily_0_3", "daily_0_5", "daily_0_7"}, false},
        DailyCase{
            "VariantUnknown", -1, kDailyConfig, {"daily_0_1", "daily_0_3", "daily_0_5", "daily_0_7"}, false},
        DailyCase{"CommonTime",
                  1,
                  kDailyConfig,
                  {"daily_ct_0_1", "daily_ct_0_3", "daily_ct_0_5", "daily_ct_0_7"},
                  true},
        DailyCase{"Rewarded", 0, kRewardConfig, {"daily_rw_0_1", "daily_rw_0_3"}, false},
        DailyCase{"IntervalZeroPlansTheStartDayOnly", 0, kNoIntervalConfig, {"daily_0_2"}, false}),
    [](const ::testing::TestParamInfo<DailyCase>& info) { return info.param.name; });

// The phone's time zone for one test: Berlin's rule, written out so that no zone database is needed.
class BerlinTime {
public:
    BerlinTime() {
        const char* before = std::getenv("TZ");
        _had = before != nullptr;
        // The text is copied because getenv returns a pointer into the environment, which the next
        // line may overwrite.
        if (_had) _before = before;
        // In a POSIX zone rule the offset is what must be added to local time to reach UTC, so -1
        // means one hour ahead of it. Summer time runs from the last Sunday of March, at the
        // default 02:00, to the last Sunday of October at 03:00.
        cctest::setEnv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
        tzset();
    }
    // A variable that was not set has to be removed again, not set to an empty text, which the C
    // library would take for a zone of its own. The tzset at the end makes the restored zone
    // effective.
    ~BerlinTime() {
        if (_had) {
            cctest::setEnv("TZ", _before.c_str());
        } else {
            cctest::unsetEnv("TZ");
        }
        tzset();
    }
    // A copy would put the old zone back a second time, perhaps in the middle of another object's
    // life, so copying is ruled out.
    BerlinTime(const BerlinTime&) = delete;
    BerlinTime& operator=(const BerlinTime&) = delete;

private:
    bool _had = false;
    std::string _before;
};

struct SummerTimeCase {
    const char* name;
    // The phone's now, seconds since 1970: noon in Berlin a day before the first note.
    long long phoneNow;
};

class SummerTimeTest : public RetentionRemindersTest, public ::testing::WithParamInterface<SummerTimeCase> {};

// Notes at a common local time keep their hour when summer time begins or ends between them.
TEST_P(SummerTimeTest, EveryDailyNoteComesAtNineteenHundredLocalTime) {
    // Comes first so that planning and expectations both use Berlin's time. Being local to the
    // test body, it is undone before TearDown runs.
    BerlinTime berlin;
    // The device's clock and the server's time move to the same moment, and the expected dates
    // below are counted from it.
    deviceNow = GetParam().phoneNow;
    YondelServer::SetServerTime(GetParam().phoneNow);
    Configure(kDailyConfig);
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 1);
    LocalNotificationManager::ScheduleDailyNotification();
    ASSERT_EQ(PendingNames("daily_"),
              (std::vector<std::string>{"daily_ct_0_1", "daily_ct_0_3", "daily_ct_0_5", "daily_ct_0_7"}));
    for (const auto& note : Pending()) {
        const int day = std::stoi(note.name.substr(note.name.rfind('_') + 1));
        // When summer time ends, the note of day 1 is due on 29 October at 17:00 UTC and that of
        // day 3 on 31 October at 18:00 UTC, 49 hours later. When it begins, the same two notes lie
        // 47 hours apart. Steps of 86400 seconds would miss 19:00 in both cases.
        EXPECT_EQ(LocalClock(note.fireTime), LocalDayAt(deviceNow, day, 19, 0)) << note.name;
    }
    // The store must hold a row for the very same names as the device.
    EXPECT_EQ(RowNames(), PendingNames());
}

INSTANTIATE_TEST_SUITE_P(Berlin, SummerTimeTest,
                         ::testing::Values(
                             // 28 Oct 2033 10:00 UTC; summer time ends on 30 Oct.
                             SummerTimeCase{"SummerTimeEnds", 2014106400LL},
                             // 24 Mar 2034 11:00 UTC; summer time begins on 26 Mar.
                             SummerTimeCase{"SummerTimeBegins", 2026810800LL}),
                         [](const ::testing::TestParamInfo<SummerTimeCase>& info) { return info.param.name; });

// The player who leaves takes every reminder along: the next player on the phone gets none of his
// nudges, expiry and streak reminders, daily notes or lapsed-player note, and the store holds none.
TEST_F(RetentionRemindersTest, LoggingOutLeavesNothingOfThePlayerOnThePhoneOrInTheStore) {
    Configure(kDailyConfig);
    // This second configuration adds to the first and does not replace it: the daily notes are
    // still planned further down.
    Configure(R"({"notification_templates": {"streak_expiration": {"times": [3600], "cap": 1,
        "message": {"en": "Keep [xxx] with [user_name]"}}}})");
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 1);
    AddUsers(R"({"42": {"UserName": "Bo"}})");
    const long long period = GameConstants::GetGameExpirationNotRandomSeconds();
    // The last value is chosen so that, with the expiration period added, it falls two days after
    // T. The reminder one day before the expiry is then still ahead and can be planned.
    AddGames({{"a:g1", 42, true, 5, T + 2 * 86400 - period}});
    LocalNotificationManager::ScheduleGameExpireNotification(GameDataManager::GetInstance()->GetGameData("a:g1"));
    LocalNotificationManager::ScheduleDailyNotification();
    LocalNotificationManager::ScheduleLapserNotification();
    // Each kind has to be there before the logout, or the empty lists afterwards would prove
    // nothing.
    for (const char* kind : {"a:g1_one.day.expire", "an42_", "arnia:g1_", "daily_ct_", "lapser"})
        ASSERT_FALSE(PendingNames(kind).empty()) << kind;

    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

// Two entries of one day each show that the reward of the first does not carry over to the second.
// The first number in a name is the entry's place in the list, the last one the day:
// "daily_rw_0_1" and "daily_1_2".
TEST_F(RetentionRemindersTest, ARewardedDailyNoteRecordsItsRewardAndTheNextConfigPlansWithoutOne) {
    Configure(R"({"daily_notifs": [
        {"enabled": true, "start": 1, "end": 1, "interval": 1, "reward_id": 5, "reward_expiration_time": 3600,
         "reward_message": {"en_us": "Daily| Five coins"}, "messages": {"en_us": ["Coins"]}},
        {"enabled": true, "start": 2, "end": 2, "interval": 1, "messages": {"en_us": ["Plain"]}}]})");
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 0);
    LocalNotificationManager::ScheduleDailyNotification();
    std::vector<NotificationDatabaseRow*> rows;
    LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
    ASSERT_EQ(rows.size(), 2u);
    for (const auto* row : rows) {
        const bool rewarded = row->notificationId == "daily_rw_0_1";
        // A row without a reward carries -1, not 0.
        EXPECT_EQ(row->rewardId, rewarded ? 5 : -1) << row->notificationId;
        // The reward message is split at the bar and the space after it goes too: "Daily| Five
        // coins" leaves "Five coins" as its tail.
        EXPECT_EQ(row->rewardMessageTail, rewarded ? "Five coins" : "") << row->notificationId;
    }
    // The loaded rows are given back here and must not be touched afterwards; RowNames reads the
    // store by itself.
    LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"daily_1_2", "daily_rw_0_1"}));
}

TEST_F(RetentionRemindersTest, TheNewPlayerReminderComesOnlyOnTheFirstRunAndNotWhileOneIsStillAhead) {
    // Even the forced call plans nothing unless the first-install flag is set.
    GameSettings::SetFirstInstall(false);
    LocalNotificationManager::ForceScheduleNewUserNotification();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});

    GameSettings::SetFirstInstall(true);
    LocalNotificationManager::ForceScheduleNewUserNotification();
    ASSERT_NE(PendingNamed("new.user.reward"), nullptr);
    EXPECT_EQ(PendingNamed("new.user.reward")->fireTime, T + 86400);

    // A later run: the row still ahead at resume keeps another from being planned.
    LocalNotificationManager::Reset();
    LocalNotificationManager::Init();
    Configure(gameserver::DefaultNotificationsDocument());
    // The device's list is emptied while the store keeps its row, so a note found pending at the
    // end could only come from the new planning.
    cocos2d::LocalNotificationService::getInstance()->cancel("");
    LocalNotificationManager::OnResume();
    // The first-install flag is still set, so what holds this call back is the stored row, due at
    // T + 86400 and not yet past.
    LocalNotificationManager::ScheduleNewUserNotification();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{"new.user.reward"});
}

TEST_F(RetentionRemindersTest, TheLapsedPlayerReminderGoesToTheDeviceOnlyAndFollowsTheAlertSwitch) {
    LocalNotificationManager::ScheduleLapserNotification();
    ASSERT_NE(PendingNamed("lapser"), nullptr);
    // Seven days after the last login: with a login at T - 1000 the note comes 603800 seconds
    // after T.
    EXPECT_EQ(PendingNamed("lapser")->fireTime, T - 1000 + 604800);
    EXPECT_EQ(PendingNamed("lapser")->body, "Your friends are waiting for you to draw. Play today!");
    EXPECT_EQ(RowNames(), std::vector<std::string>{});

    // Switching alerts off takes the pending note away at once, and planning again while they are
    // off adds none.
    GameSettings::SetAlertsEnabled(false);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    LocalNotificationManager::ScheduleLapserNotification();
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
}

TEST_F(RetentionRemindersTest, AdsOffRemindersComeTheirDaysBeforeTheEnd) {
    const long long end = T + 10 * 86400;
    LocalNotificationManager::ScheduleTurnOffAdsNotification(static_cast<int>(end));
    ASSERT_EQ(PendingNames(), (std::vector<std::string>{"noads_0", "noads_1"}));
    // The number in the name follows the order of the configured times, not the order of firing:
    // noads_1, three days before the end, comes two days earlier than noads_0.
    EXPECT_EQ(PendingNamed("noads_0")->fireTime, end - 86400);
    EXPECT_EQ(PendingNamed("noads_0")->body, "Your ad-free time ends in 1 days.");
    EXPECT_EQ(PendingNamed("noads_1")->fireTime, end - 259200);
    EXPECT_EQ(PendingNamed("noads_1")->body, "Your ad-free time ends in 3 days.");
    EXPECT_TRUE(LocalNotificationManager::UnscheduleTurnOffAdsNotification());
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
}

// One refusal per case: alerts switched off, a template for another platform, times already past,
// or a time that is not a number.
struct NoHandOverCase {
    const char* name;
    const char* config;
    bool alerts;
    long long end;
};

class NoHandOverTest : public RetentionRemindersTest, public ::testing::WithParamInterface<NoHandOverCase> {};

// Nothing the device would not show is recorded, so no row can pay for a notification nobody saw.
TEST_P(NoHandOverTest, NothingIsHandedOverOrRecorded) {
    const NoHandOverCase& c = GetParam();
    Configure(c.config);
    GameSettings::SetAlertsEnabled(c.alerts);
    LocalNotificationManager::ScheduleTurnOffAdsNotification(static_cast<int>(c.end));
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

// An end ten days ahead gives two reminders in the ads-off test above, so in the first two cases
// the refusal comes from the switch or the template. An end of T + 3600 puts even the later
// reminder at T - 82800, which is past.
INSTANTIATE_TEST_SUITE_P(
    Refused, NoHandOverTest,
    ::testing::Values(
        NoHandOverCase{"AlertsOff", "{}", false, ReminderTest::T + 10 * 86400},
        NoHandOverCase{"AnotherPlatform",
                       R"({"notification_templates": {"turn_off_ads": {"platform": 2, "times": [86400],
                           "message": {"en": "x"}}}})",
                       true, ReminderTest::T + 10 * 86400},
        NoHandOverCase{"PastTime", "{}", true, ReminderTest::T + 3600},
        NoHandOverCase{
            "TimeThatIsNoNumber",
            R"({"notification_templates": {"turn_off_ads": {"times": ["x"], "message": {"en": "x"}}}})", true,
            0}),
    [](const ::testing::TestParamInfo<NoHandOverCase>& info) { return info.param.name; });

struct SeededPlanCase {
    const char* name;
    const char* config;
    bool nudges;
};

class SeededPlanTest : public RetentionRemindersTest, public ::testing::WithParamInterface<SeededPlanCase> {
protected:
    using Plan = std::vector<std::tuple<std::string, long long, std::string>>;

    // What the device holds after planning with the engine seeded and the C generator set to cSeed.
    Plan PlanWith(unsigned seed, unsigned cSeed) {
        // Two generators are seeded apart. Changing only the C generator's seed shows whether
        // anything in the planning still draws from std::rand.
        cocos2d::RandomHelper::getEngine().seed(seed);
        std::srand(cSeed);
        if (GetParam().nudges) {
            LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
        } else {
            LocalNotificationManager::ScheduleDailyNotification();
        }
        Plan plan;
        for (const auto& note : Pending()) plan.emplace_back(note.name, note.fireTime, note.body);
        // The plan has been copied out by now, so the reminders can be dropped and the next call
        // starts afresh.
        LocalNotificationManager::DisableNotifications();
        return plan;
    }
};

// A seeded run (CC_RANDOM_SEED) repeats its reminders' times and texts.
TEST_P(SeededPlanTest, TheSeedAloneDecidesTheJitterAndTheTexts) {
    Configure(GetParam().config);
    SetVariant(ExperimentManager::COMMON_TIME_DAILY_LN, 0);
    AddUsers(R"({"42": {"UserName": "Bo"}})");
    const Plan first = PlanWith(7, 1);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(PlanWith(7, 2), first);
    // The C seed is the same as for the first plan, so the difference can only come from the
    // engine's seed.
    EXPECT_NE(PlanWith(8, 1), first);
}

// Several random choices go into each plan, so that two seeds hardly agree by chance: nine daily
// notes with three texts each allow up to 3^9 = 19683 combinations of texts.
INSTANTIATE_TEST_SUITE_P(
    Seeded, SeededPlanTest,
    ::testing::Values(
        SeededPlanCase{"Nudges",
                       R"({"notification_templates": {"auto_nudge": {"times": [3600, 86400, 172800],
                           "cap": 4, "message": {"en": "A [user_name]&&B [user_name]&&C [user_name]"}}}})",
                       true},
        SeededPlanCase{"DailyNotes",
                       R"({"daily_notifs": [{"enabled": true, "start": 1, "end": 9, "interval": 1,
                           "messages": {"en_us": ["Hi [user_name]", "Back, [user_name]?", "Draw, [user_name]"]}}]})",
                       false}),
    [](const ::testing::TestParamInfo<SeededPlanCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
