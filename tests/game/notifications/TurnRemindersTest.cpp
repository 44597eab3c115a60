/*
 * Plans nudges, expiry notes and streak reminders through LocalNotificationManager and compares
 * the outcome in two places: what the device has pending and what the notification database
 * stores. A test sets users, games and, where it needs them, templates, then plans or cancels,
 * then looks reminders up by name. Names carry the link to their source: "an", the opponent's id
 * and an index for nudges, the game key with "_one.day.expire" for expiry notes, "arni", the game
 * key and an index for streaks. Fire times are checked as offsets from T or from deviceNow, which
 * a test may move.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "CommandManager.h"
#include "ReminderFixture.h"
#include "Util.h"

namespace gametest {
namespace {

// Adds nothing to the fixture; it names the suite and is the base of the parameterised fixtures
// below that plan reminders for games.
class TurnRemindersTest : public ReminderTest {};

TEST_F(TurnRemindersTest, NudgesForAnOpponentFollowTheTemplateTimesWithAJitterInStepsOfAHundredSeconds) {
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
    ASSERT_EQ(PendingNames(), (std::vector<std::string>{"an42_0", "an42_1"}));
    // Index i is also the suffix of the name, so "an42_0" belongs to the hour and "an42_1" to the
    // day.
    const long long times[] = {3600, 86400};
    for (int i = 0; i < 2; ++i) {
        // The assertion on the names has already stopped the test if either nudge is missing, so
        // the pointer is used without a null check.
        const auto* nudge = PendingNamed("an42_" + std::to_string(i));
        // What is left after the base time and the template's time is the jitter: a nudge at T +
        // 4800 for the 3600 entry has 1200. The range 0 to 5900 in steps of 100 allows sixty
        // values.
        const long long jitter = nudge->fireTime - T - times[i];
        EXPECT_GE(jitter, 0);
        EXPECT_LE(jitter, 5900);
        EXPECT_EQ(jitter % 100, 0);
        EXPECT_NE(nudge->body.find("Ann"), std::string::npos) << nudge->body;
        EXPECT_EQ(nudge->data, "auto_nudge");
    }
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"an42_0", "an42_1"}));
}

struct NudgeCapCase {
    const char* name;
    int cap;
    // Nudges of other opponents put in the store before the planning call.
    int stored;
    // Nudges expected for opponent 42 alone, not the total.
    int planned;
};

class NudgeCapTest : public ReminderTest, public ::testing::WithParamInterface<NudgeCapCase> {};

// The cap is looked at once, before the template's times are planned.
TEST_P(NudgeCapTest, TheCapCountsTheNudgesAlreadyStored) {
    const NudgeCapCase& c = GetParam();
    Configure(R"({"notification_templates": {"auto_nudge": {"times": [3600, 86400], "cap": )" +
              std::to_string(c.cap) + R"(, "message": {"en": "[user_name] waits"}}}})");
    AddUsers(R"({"42": {"UserName": "Ann"}, "7": {"UserName": "Bo"}, "8": {"UserName": "Cy"}})");
    // With stored = 2 this writes "an7_0" and "an8_0". Neither is for opponent 42, so a case
    // passes only if the cap counts nudges across opponents.
    for (int i = 0; i < c.stored; ++i)
        StoreRow("an" + std::to_string(7 + i) + "_0", T + 100, NOTIFY_AUTO_NUDGE, 0, 0, "");
    LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
    int planned = 0;
    // rfind from position 0 is a test for a prefix, so only the nudges of opponent 42 are counted.
    for (const std::string& name : PendingNames()) planned += name.rfind("an42_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(planned, c.planned);
}

// The last case shows the single look at the cap: one stored is below two, so both template times
// are planned and the total becomes three. Counting again after each planned time would have given
// 1.
INSTANTIATE_TEST_SUITE_P(Caps, NudgeCapTest,
                         ::testing::Values(NudgeCapCase{"CapZero", 0, 0, 0},
                                           NudgeCapCase{"CapTwoTwoStored", 2, 2, 0},
                                           NudgeCapCase{"CapTwoOneStored", 2, 1, 2}),
                         [](const ::testing::TestParamInfo<NudgeCapCase>& info) { return info.param.name; });

// The ids 12 and 123 are chosen because "an12" is also the start of "an123_0". Cancelling has to
// match the whole id, or the second opponent would lose his nudges too.
TEST_F(TurnRemindersTest, CancellingOneOpponentsNudgesLeavesThoseOfAnOpponentWhoseIdStartsAlike) {
    AddUsers(R"({"12": {"UserName": "Ann"}, "123": {"UserName": "Bo"}})");
    LocalNotificationManager::ScheduleAutoNudgeNotification(12ULL);
    LocalNotificationManager::ScheduleAutoNudgeNotification(123ULL);
    EXPECT_TRUE(LocalNotificationManager::UnscheduleAutoNudgeNotification(12ULL));
    EXPECT_EQ(PendingNames(), (std::vector<std::string>{"an123_0", "an123_1"}));
    EXPECT_EQ(RowNames(), (std::vector<std::string>{"an123_0", "an123_1"}));
}

// A game of two weeks' expiry whose last move was 15 days ago: the list shows it "expired" and erases it
// at a tap. No walk of the reminders plans anything for it, neither from the start-up pass nor when its
// record or its opponent's arrives.
struct ExpiredWalkCase {
    const char* name;
    // A plain function pointer, so the lambdas of the cases cannot capture anything; the game
    // under test reaches them as the argument.
    void (*walk)(GameData* game);
};

class ExpiredGameTest : public TurnRemindersTest, public ::testing::WithParamInterface<ExpiredWalkCase> {};

TEST_P(ExpiredGameTest, AGameLastMovedFifteenDaysAgoGetsNoReminder) {
    // The streak of 5 set below is above this cap of 1, so a streak reminder would be due if the
    // game were still alive. Without the template an empty result would say nothing about streaks.
    Configure(R"({"notification_templates": {"streak_expiration": {"times": [3600], "cap": 1,
        "message": {"en": "Keep [xxx] with [user_name]"}}}})");
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    AddGames({{"a:g1", 42, true, 5, T - 15 * 86400}});
    GameData* game = GameDataManager::GetInstance()->GetGameData("a:g1");
    // Guards the premise: if the game did not count as expired, the checks below would be testing
    // something else.
    ASSERT_TRUE(game->IsExpired());
    GetParam().walk(game);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Walks, ExpiredGameTest,
    ::testing::Values(
        ExpiredWalkCase{"StartUpPass",
                        [](GameData*) {
                            // The start-up case runs both list-wide walks, so one of them skipping
                            // the expired game is not enough.
                            LocalNotificationManager::ScheduleAutoNudgeNotification(true);
                            LocalNotificationManager::ScheduleStreakEndNotification();
                        }},
        ExpiredWalkCase{"ListLoaded",
                        [](GameData*) { LocalNotificationManager::ScheduleAutoNudgeNotification(false); }},
        ExpiredWalkCase{"OpponentRecordArrived",
                        [](GameData*) { LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL); }},
        ExpiredWalkCase{"GameRecordSaved",
                        [](GameData* game) {
                            // These two calls are handed the game itself, so each must turn it
                            // away without a walk over the list having filtered it first.
                            LocalNotificationManager::ScheduleGameExpireNotification(game);
                            LocalNotificationManager::ScheduleStreakEndNotificationWithGameState(game);
                        }}),
    [](const ::testing::TestParamInfo<ExpiredWalkCase>& info) { return info.param.name; });

// Two days left; the reminder fires a day before the game expires and names the lead time.
TEST_F(TurnRemindersTest, AGameWithTwoDaysLeftIsRemindedADayBeforeItExpiresUntilThePlayerMoves) {
    // The texts as the player reads them: the bundle's strings.
    LoadBundleStrings();
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    const long long period = GameConstants::GetGameExpirationNotRandomSeconds();
    // The last move is placed so that adding the period gives T + 172800, two days from now; the
    // reminder is then due a day earlier, around T + 86400.
    AddGames({{"a:game_x", 42, true, 0, T + 2 * 86400 - period}});
    GameData* game = GameDataManager::GetInstance()->GetGameData("a:game_x");
    LocalNotificationManager::ScheduleGameExpireNotification(game);
    const auto* reminder = PendingNamed("a:game_x_one.day.expire");
    ASSERT_NE(reminder, nullptr);
    // Measured from the game's own expiry date, so the check does not rely on that date being
    // exactly T + 2 days.
    EXPECT_EQ(reminder->fireTime, static_cast<long long>(game->GetExpirationDate()) - 86400);
    EXPECT_EQ(reminder->body, "Your game with Ann ends in 1 day. Play now!");

    // Twenty hours later the lead time has passed: the reminder already planned stays.
    deviceNow += 28 * 3600;
    // The clock has moved 28 hours, beyond a fire time about 24 hours after T. Planning again
    // finds no future moment for the reminder, and must not take that as a reason to cancel the
    // entry it made before.
    LocalNotificationManager::ScheduleGameExpireNotification(game);
    EXPECT_NE(PendingNamed("a:game_x_one.day.expire"), nullptr);

    // The player moved: the game no longer waits for him, and its reminder goes.
    game->SetCurrentPlayer(2);
    // The same call that plans the reminder also withdraws it once it is the opponent's turn, so
    // callers need no separate cancel.
    LocalNotificationManager::ScheduleGameExpireNotification(game);
    EXPECT_EQ(PendingNamed("a:game_x_one.day.expire"), nullptr);
    EXPECT_EQ(RowNames("a:game_x"), std::vector<std::string>{});
}

// The running fixture is passed to leave, so that a case can use the fixture's helpers.
struct GoneGameCase {
    const char* name;
    // How the game leaves the list.
    void (*leave)(TurnRemindersTest&);
};

class GoneGameTest : public TurnRemindersTest, public ::testing::WithParamInterface<GoneGameCase> {
public:
    // Reads a list that holds only a:g2, so a:g1 is missing from it. The false keeps a:g2 from
    // bringing nudges of its own for opponent 43, which the final check for no reminders at all
    // depends on. Public because a lambda outside the class calls it.
    void ReadListWithout() { AddGames({{"a:g2", 43, false}}); }
};

// Whatever takes a game off the list takes all its reminders: its nudges, its expiry note and its
// streak reminders, on the device and in the store.
TEST_P(GoneGameTest, NoneOfTheGamesRemindersIsLeft) {
    Configure(R"({"notification_templates": {"streak_expiration": {"times": [3600], "cap": 1,
        "message": {"en": "Keep [xxx] with [user_name]"}}}})");
    AddUsers(R"({"42": {"UserName": "Ann"}, "43": {"UserName": "Bo"}})");
    const long long period = GameConstants::GetGameExpirationNotRandomSeconds();
    AddGames({{"a:g1", 42, true, 5, T + 2 * 86400 - period}});
    // Only the expiry note is asked for here. The nudges and the streak reminder expected next
    // have no planning call of their own in this test.
    LocalNotificationManager::ScheduleGameExpireNotification(GameDataManager::GetInstance()->GetGameData("a:g1"));
    // All three kinds must be there first, or finding nothing afterwards would prove nothing. The
    // expected names are in sorted order.
    ASSERT_EQ(PendingNames(), (std::vector<std::string>{"a:g1_one.day.expire", "an42_0", "an42_1", "arnia:g1_0"}));

    GetParam().leave(*this);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{});
    EXPECT_EQ(RowNames(), std::vector<std::string>{});
}

// The second case casts the fixture down to GoneGameTest, because GoneGameCase is declared before
// that class. The cast holds as long as these cases run only in GoneGameTest, whose body passes
// itself.
INSTANTIATE_TEST_SUITE_P(
    Leaving, GoneGameTest,
    ::testing::Values(
        GoneGameCase{"OpponentDeletedIt",
                     [](TurnRemindersTest&) {
                         CommandManager::GetInstance()->HandleCommand(
                             R"({"Type":"delete_game","GameID":"a:g1","SourceUserID":42})");
                     }},
        GoneGameCase{"ListReadWithoutIt",
                     [](TurnRemindersTest& test) { static_cast<GoneGameTest&>(test).ReadListWithout(); }}),
    [](const ::testing::TestParamInfo<GoneGameCase>& info) { return info.param.name; });

struct PhoneClockCase {
    const char* name;
    long long server;
    // Seconds the phone's clock runs ahead of the server's; negative when it is behind.
    long long phoneAhead;
};

class PhoneClockTest : public TurnRemindersTest, public ::testing::WithParamInterface<PhoneClockCase> {};

// The phone shows a notification on its own clock: the nudge an hour away comes an hour from the
// phone's now, whichever way its clock is off, and the store holds exactly what the phone holds.
TEST_P(PhoneClockTest, TheHourNudgeIsOnThePhoneAnHourFromItsNowAndTheStoreMatches) {
    const long long server = GetParam().server;
    // Both clocks are set before anything is planned, since the fire times are worked out from
    // them during the call below.
    deviceNow = server + GetParam().phoneAhead;
    YondelServer::SetServerTime(server);
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
    ASSERT_EQ(PendingNames(), (std::vector<std::string>{"an42_0", "an42_1"}));
    EXPECT_EQ(RowNames(), PendingNames());
    std::vector<NotificationDatabaseRow*> rows;
    LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
    for (const auto* row : rows) {
        const auto* onPhone = PendingNamed(row->notificationId);
        ASSERT_NE(onPhone, nullptr) << row->notificationId;
        // The row is in server time and the pending entry in phone time, so each is compared as a
        // distance from its own now. Two hours ahead and with no jitter, the row says T + 3600 and
        // the phone T + 10800, with the phone's now at T + 7200: both are 3600 away. The jitter
        // must be the same on both sides.
        EXPECT_EQ(onPhone->fireTime - deviceNow, row->timeToFire - server) << row->notificationId;
    }
    // Pairs with the load above; everything needed from the rows has been read by now.
    LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
    const long long lead = PendingNamed("an42_0")->fireTime - deviceNow;
    EXPECT_GE(lead, 3600);
    EXPECT_LE(lead, 3600 + 5900);
}

// The last case starts at 2147483748, just above 2147483647, the largest signed 32-bit value, so a
// time narrowed to 32 bits on the way would break the match. The LL makes the shift itself 64 bits
// wide.
INSTANTIATE_TEST_SUITE_P(Clocks, PhoneClockTest,
                         ::testing::Values(PhoneClockCase{"TwoHoursAhead", ReminderTest::T, 7200},
                                           PhoneClockCase{"TwoHoursBehind", ReminderTest::T, -7200},
                                           PhoneClockCase{"ServerPastThirtyTwoBits", (1LL << 31) + 100, 0}),
                         [](const ::testing::TestParamInfo<PhoneClockCase>& info) { return info.param.name; });

// The names in "notifications.db3" as another reader of the file finds them.
std::vector<std::string> NamesOnDisk() {
    sqlite3* db = nullptr;
    std::vector<std::string> names;
    // A second, read-only connection sees only what has been committed, so rows still held in an
    // open transaction of the game's own connection would not show up. If the file cannot be
    // opened, the list stays empty.
    if (sqlite3_open_v2(LocalNotificationManager::GetDatabase()->GetPath().c_str(), &db, SQLITE_OPEN_READONLY,
                        nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "select notificationid from notifications order by notificationid", -1,
                           &statement, nullptr);
        // A failed prepare leaves the statement null and the loop is skipped. Each name is copied
        // into a string at once, because SQLite's text pointer lasts only until the next step or
        // the finalize.
        while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    // Closed on the failure path too, since SQLite can hand out a handle even when opening fails;
    // closing null does nothing.
    sqlite3_close(db);
    return names;
}

// A planning pass writes its rows together; each pass has landed in the file when it returns, so a
// process killed right after keeps every reminder it planned and the reward it carries.
TEST_F(TurnRemindersTest, EachPlanningPassIsInTheFileWhenItReturns) {
    AddUsers(R"({"41": {"UserName": "Al"}, "42": {"UserName": "Bo"}})");
    AddGames({{"a:g1", 41, true}, {"a:g2", 42, true}});
    LocalNotificationManager::ScheduleAutoNudgeNotification(false);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"an41_0", "an41_1", "an42_0", "an42_1"}));
    // A second pass over the same games must end with the same four names, neither doubled nor
    // dropped.
    LocalNotificationManager::ScheduleAutoNudgeNotification(true);
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"an41_0", "an41_1", "an42_0", "an42_1"}));
    EXPECT_TRUE(LocalNotificationManager::UnscheduleAutoNudgeNotification(41ULL));
    EXPECT_EQ(NamesOnDisk(), (std::vector<std::string>{"an42_0", "an42_1"}));
    // The latest a nudge can fire is T + 86400 + 5900, so at this moment all of them are past and
    // the resume has to clear them from the file.
    deviceNow = T + 86400 + 6000;
    LocalNotificationManager::OnResume();
    EXPECT_EQ(NamesOnDisk(), std::vector<std::string>{});
}

struct StreakCase {
    const char* name;
    int cap;
    const char* users;
    // Expected pending names that start with "arni"; when empty, text is not looked at.
    std::vector<std::string> pending;
    const char* text;
};

class StreakEndTest : public ReminderTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(StreakEndTest, TheLongestStreakAboveTheCapIsReminded) {
    const StreakCase& c = GetParam();
    Configure(R"({"notification_templates": {"streak_expiration": {"times": [3600], "cap": )" +
              std::to_string(c.cap) + R"(, "message": {"en": "Keep [xxx] with [user_name]"}}}})");
    AddUsers(c.users);
    // Streaks of 3, 7 and 7. With a cap of 5 the two sevens qualify and the tie goes to a:g2, the
    // earlier in the list. With a cap of 7 none does, because a streak has to exceed the cap, not
    // just reach it.
    AddGames({{"a:g1", 41, true, 3}, {"a:g2", 42, true, 7}, {"a:g3", 43, true, 7}});
    LocalNotificationManager::ScheduleStreakEndNotification();
    EXPECT_EQ(PendingNames("arni"), c.pending);
    // Needed before pending[0] is read below, which an empty vector does not have.
    if (c.pending.empty()) return;
    EXPECT_EQ(PendingNamed(c.pending[0])->body, c.text);
    // Exactly the template's hour: streak reminders carry no jitter, unlike nudges.
    EXPECT_EQ(PendingNamed(c.pending[0])->fireTime, T + 3600);
}

// In the last case a:g2 still wins the tie although only the opponent of a:g3 has a name: a
// missing name changes the text to "Someone", not the choice of game.
INSTANTIATE_TEST_SUITE_P(
    Streaks, StreakEndTest,
    ::testing::Values(
        StreakCase{"CapFive",
                   5,
                   R"({"41": {"UserName": "Al"}, "42": {"UserName": "Bo"}, "43": {"UserName": "Cy"}})",
                   {"arnia:g2_0"},
                   "Keep 7 with Bo"},
        StreakCase{"CapSeven",
                   7,
                   R"({"41": {"UserName": "Al"}, "42": {"UserName": "Bo"}, "43": {"UserName": "Cy"}})",
                   {},
                   ""},
        StreakCase{"NamelessFirstOpponent",
                   5,
                   R"({"41": {}, "42": {}, "43": {"UserName": "Cy"}})",
                   {"arnia:g2_0"},
                   "Keep 7 with Someone"}),
    [](const ::testing::TestParamInfo<StreakCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
