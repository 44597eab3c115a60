/*
 * Checks how a notifications document turns into settings, templates and daily configurations, and
 * which limits hold along the way. SetUp discards what the base fixture configured, so each test
 * starts from the built-in defaults and sees the effect of its own JSON. Some tests go on to plan
 * a nudge or store a row, because a few limits apply at that point and not while reading.
 */
#include <gtest/gtest.h>

#include "ReminderFixture.h"
#include "base/JsonReader.h"

namespace gametest {
namespace {

class NotificationConfigTest : public ReminderTest {
protected:
    void SetUp() override {
        ReminderTest::SetUp();
        // Without this the bundled document read by ReminderTest::SetUp would hide the defaults.
        // Init follows so that the manager can be used again.
        LocalNotificationManager::Reset();
        LocalNotificationManager::Init();
    }
};

TEST_F(NotificationConfigTest, AnEmptyObjectLeavesEveryDefault) {
    Configure("{}");
    // The defaults are in seconds: 7 days, 1 day, 14 days and, for the starter pack popup, 5 days.
    EXPECT_EQ(LocalNotificationManager::GetLapserTime(), 604800u);
    EXPECT_EQ(LocalNotificationManager::GetAgeColorChangeTime(), 86400u);
    EXPECT_EQ(LocalNotificationManager::GetLapserMaxUserLoginTime(), 1209600u);
    EXPECT_EQ(LocalNotificationManager::StarterPackGetNextPopupTime(), 432000);
    EXPECT_FALSE(LocalNotificationManager::IsStarterPackEnabled());
    EXPECT_EQ(LocalNotificationManager::GetFaqURL("fr_fr"), "");
    EXPECT_FALSE(LocalNotificationManager::GetFaqURL().empty());
    // A type without a configured template yields null, so a caller has to check before using it.
    EXPECT_EQ(LocalNotificationManager::GetTemplate(NOTIFY_AUTO_NUDGE), nullptr);
    EXPECT_EQ(LocalNotificationManager::GetLapserMessage(),
              "Your friends are waiting for you to draw. Play today!");
}

TEST_F(NotificationConfigTest, OnlyTheValuesEachKeyTakesCount) {
    Configure(R"({"use_multi_bomb_feature": 2, "starter_pack_data": {"enabled": 2},
        "notification_templates": {"auto_nudge": {"times": [60, "x", 120], "cap": 3.0},
                                   "streak_expiration": {"cap": "3"}}})");
    // The same number 2 counts as off for this key and as on for the starter pack, so the two
    // flags must not share one reading rule.
    EXPECT_FALSE(LocalNotificationManager::UseMultiBombsFeature());
    EXPECT_TRUE(LocalNotificationManager::IsStarterPackEnabled());
    const LocalNotificationTemplate* nudge = LocalNotificationManager::GetTemplate(NOTIFY_AUTO_NUDGE);
    ASSERT_NE(nudge, nullptr);
    // The unreadable entry keeps its place as kUnusableTime. Dropping it would move 120 from
    // position 2 to 1, and the positions end up in the notification names.
    EXPECT_EQ(nudge->times, (std::vector<int64_t>{60, LocalNotificationTemplate::kUnusableTime, 120}));
    // A cap has to be written as an integer: 3.0 here and the string in the next template both
    // leave it at 0.
    EXPECT_EQ(nudge->cap, 0);
    EXPECT_EQ(LocalNotificationManager::GetTemplate(NOTIFY_STREAK_EXPIRATION)->cap, 0);
}

// A nudge at a time that is no number is never shown, so it is neither handed over nor recorded.
TEST_F(NotificationConfigTest, ANudgeTimeThatIsNoNumberPlansNothing) {
    Configure(R"({"notification_templates": {"auto_nudge": {"times": [60, "x"], "cap": 3,
        "message": {"en": "go"}}}})");
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    // The time 60 gives an42_0. The entry at position 1 is unusable, so an42_1 appears neither on
    // the device nor in the database.
    LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
    EXPECT_EQ(PendingNames(), std::vector<std::string>{"an42_0"});
    EXPECT_EQ(RowNames(), std::vector<std::string>{"an42_0"});
}

TEST_F(NotificationConfigTest, ReadingTheSameDocumentTwiceKeepsOneOfEachDailyConfig) {
    const char* document = R"({"daily_notifs": [{"enabled": false, "start": 1},
        {"enabled": true, "start": 2, "end": 3, "messages": {"en_us": ["a"]}}]})";
    Configure(document);
    Configure(document);
    // Two readings of two entries give one: the disabled entry is skipped and a new reading
    // replaces the list. The start of 2 shows that the enabled entry was kept.
    ASSERT_EQ(LocalNotificationManager::GetDailyNotificationConfigs().size(), 1u);
    EXPECT_EQ(LocalNotificationManager::GetDailyNotificationConfigs()[0].start, 2);
}

TEST_F(NotificationConfigTest, ALongLapsedPlayerTextIsCutAtACharacterWithin255Bytes) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "\xc3\xa9";  // "é", two bytes each
    Configure(R"({"lapser_ios_notify": ")" + text + R"("})");
    const std::string message = LocalNotificationManager::GetLapserMessage();
    // The text is 400 bytes. A cut at 255 would split the 128th character, so it falls back to 127
    // characters, which are 254 bytes.
    EXPECT_EQ(message.size(), 254u);
    EXPECT_EQ(message, text.substr(0, 254));
}

TEST_F(NotificationConfigTest, AHostileDocumentIsBoundedAndReadInOnePass) {
    std::string deep;
    // A parser that recurses once per bracket could run out of stack here. The reader has to
    // report failure instead.
    for (int i = 0; i < 10000; ++i) deep += "[";
    rapidjson::Document nested;
    EXPECT_FALSE(cocos2d::JsonReader::parse("{\"notification_templates\":" + deep + "}", nested));

    std::string times = "[";
    std::string configs = "[";
    std::string alternatives;
    // The separator goes before each element but the first. For the message text it is &&, which
    // splits one string into 10000 alternatives.
    for (int i = 0; i < 10000; ++i) {
        times += std::string(i ? "," : "") + std::to_string(3600 + i);
        configs += std::string(i ? "," : "") +
                   R"({"enabled": true, "start": 1, "end": 1, "messages": {"en_us": ["m"]}})";
        alternatives += std::string(i ? "&&" : "") + "text " + std::to_string(i);
    }
    Configure(R"({"notification_templates": {"auto_nudge": {"times": )" + times + R"(], "cap": 100000,
        "message": {"en": ")" +
              alternatives + R"("}}}, "daily_notifs": )" + configs + "]}");
    // Reading keeps the full lists. The bound shows further down, when planning them puts 256
    // notifications on the device although the cap would allow more.
    EXPECT_EQ(LocalNotificationManager::GetTemplate(NOTIFY_AUTO_NUDGE)->times.size(), 10000u);
    EXPECT_EQ(LocalNotificationManager::GetTemplate(NOTIFY_AUTO_NUDGE)->message.GetStringListSize(), 10000);
    EXPECT_EQ(LocalNotificationManager::GetDailyNotificationConfigs().size(), 10000u);
    AddUsers(R"({"42": {"UserName": "Ann"}})");
    LocalNotificationManager::ScheduleAutoNudgeNotification(42ULL);
    EXPECT_EQ(PendingNames().size(), 256u);
}

TEST_F(NotificationConfigTest, ARewardMessageIsStoredCutTo511Bytes) {
    const std::string message = "Title| " + std::string(10 * 1024, 'c');
    StoreRow("wc1_0", T + 60, NOTIFY_WEEKLY_CHALLENGE, 1137, 3600, message);
    std::vector<NotificationDatabaseRow*> rows;
    LocalNotificationManager::GetDatabase()->LoadAllNotificationsSync(&rows);
    ASSERT_EQ(rows.size(), 1u);
    // The message has 7 + 10240 bytes, of which the database keeps 511. The row is read before
    // UnloadNotificationsSync takes the pointers back.
    EXPECT_EQ(rows[0]->rewardMessage.size(), 511u);
    LocalNotificationManager::GetDatabase()->UnloadNotificationsSync(&rows);
}

}  // namespace
}  // namespace gametest
