/*
 * Checks the store of local notifications against a database file: rows are saved from a template
 * and the details of one notification, then loaded, matched by name pattern, counted by type and
 * deleted. The fixture sets the user id and fixes the server clock, so that the columns filled
 * from them have known values. Loaded rows are held as raw pointers in one vector, which the
 * database's own calls empty again. Two tests stand apart from the fixture: one splits reward
 * messages without a database, the other opens a file that is no database.
 */
#include "NotificationDatabase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "GameSettings.h"
#include "LocalNotificationInfo.h"
#include "StoreFixture.h"
#include "YondelServer.h"
#include "platform/FileUtils.h"

namespace {

class NotificationDatabaseTest : public gametest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        GameSettings::SetMobileUserID(4242);
        db = new NotificationDatabase("notifications.db3");
        db->OpenSync();
        // Two templates for the two kinds of row: one carries a reward, the other has none and
        // should leave the reward columns at their empty values.
        rewarding.notificationType = NOTIFY_WEEKLY_CHALLENGE;
        rewarding.hasReward = true;
        rewarding.rewardId = 17;
        rewarding.rewardExpireTime = 86400;
        rewarding.rewardUrl = "reward/17";
        plain.notificationType = NOTIFY_AUTO_NUDGE;
    }
    void TearDown() override {
        // The rows are given back through the database object, so this has to come before its
        // release.
        db->UnloadNotificationsSync(&rows);
        db->release();
        StoreTest::TearDown();
    }

    // Saves one notification and expects success. The message index of 2 comes back as messageId,
    // and the default fire time lies 3600 seconds after the fixed clock.
    void save(const std::string& id, LocalNotificationTemplate* t, const std::string& rewardMessage = "",
              long long fireTime = 1700003600) {
        LocalNotificationInfo info;
        info.notificationTemplate = t;
        info.id = id;
        info.rewardMessage = rewardMessage;
        info.messageIndex = 2;
        info.fireTime = fireTime;
        EXPECT_TRUE(db->SaveNotificationSync(&info));
    }

    // Sorted, because the order in which rows are loaded is not part of what the tests check.
    std::vector<std::string> ids() const {
        std::vector<std::string> names;
        for (const auto* row : rows) names.push_back(row->notificationId);
        std::sort(names.begin(), names.end());
        return names;
    }

    gametest::ScopedServerClock clock{[] { return 1700000000LL; }};
    NotificationDatabase* db = nullptr;
    LocalNotificationTemplate rewarding;
    LocalNotificationTemplate plain;
    // Filled by the load calls and handed back in TearDown. Loading again into the same vector
    // replaces its contents.
    std::vector<NotificationDatabaseRow*> rows;
};

}  // namespace

TEST_F(NotificationDatabaseTest, SavedRowsLoadBackWithEveryColumn) {
    save("wc9_0", &rewarding, "Well done| Here are 50 coins");
    save("an12_0", &plain, "ignored without a reward");
    ASSERT_TRUE(db->LoadAllNotificationsSync(&rows));
    ASSERT_EQ(rows.size(), 2u);
    // Finds the two rows by name, as either may be loaded first.
    const NotificationDatabaseRow* reward = rows[0]->notificationId == "wc9_0" ? rows[0] : rows[1];
    const NotificationDatabaseRow* nudge = reward == rows[0] ? rows[1] : rows[0];

    EXPECT_EQ(reward->playerId, 4242u);
    EXPECT_EQ(reward->timeRegistered, 1700000000);
    EXPECT_EQ(reward->timeToFire, 1700003600);
    EXPECT_EQ(reward->rewardId, 17);
    EXPECT_EQ(reward->rewardExpireTime, 86400);
    EXPECT_EQ(reward->notificationType, NOTIFY_WEEKLY_CHALLENGE);
    EXPECT_EQ(reward->messageId, 2);
    EXPECT_EQ(reward->rewardUrl, "reward/17");
    EXPECT_EQ(reward->rewardMessageHead, "Well done");
    EXPECT_EQ(reward->rewardMessageTail, "Here are 50 coins");

    // Without a reward the numbers are stored as -1 and the texts as empty, even though a message
    // was passed to save.
    EXPECT_EQ(nudge->rewardId, -1);
    EXPECT_EQ(nudge->rewardExpireTime, -1);
    EXPECT_EQ(nudge->rewardUrl, "");
    EXPECT_EQ(nudge->rewardMessage, "");
}

TEST_F(NotificationDatabaseTest, SavingAnIdAgainReplacesItsRow) {
    // The two saves differ in their fire time alone, so the single row holding 200 shows that the
    // later one won.
    save("KDEvents_NotifyNotStart", &plain, "", 100);
    save("KDEvents_NotifyNotStart", &plain, "", 200);
    db->LoadAllNotificationsSync(&rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->timeToFire, 200);
}

TEST_F(NotificationDatabaseTest, OutsideTextIsStoredAsItStands) {
    // The quote and the semicolons would end or alter a statement put together from plain text.
    // The name has no percent sign, so the load must find it as a whole.
    const std::string hostile = "x'); drop table notifications; --";
    save(hostile, &rewarding, "100% off|_ 'quoted' \"text\"");
    db->LoadSomeNotificationsSync(&rows, hostile);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->notificationId, hostile);
    EXPECT_EQ(rows[0]->rewardMessage, "100% off|_ 'quoted' \"text\"");
    // The tail starts two places after the bar: the underscore is dropped and the blank behind it
    // stays.
    EXPECT_EQ(rows[0]->rewardMessageTail, " 'quoted' \"text\"");
}

TEST_F(NotificationDatabaseTest, LongRewardMessagesKeepTheirFirst511Bytes) {
    // Of 600 bytes the last 89 are cut off, and the save still reports success.
    save("wc1_0", &rewarding, std::string(600, 'm'));
    db->LoadAllNotificationsSync(&rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->rewardMessage, std::string(511, 'm'));
}

struct PatternCase {
    const char* name;
    const char* pattern;
    // Has to be listed in sorted order, since it is compared with the result of ids().
    std::vector<std::string> matched;
};

class NotificationPatternTest : public NotificationDatabaseTest,
                                public ::testing::WithParamInterface<PatternCase> {};

// Near misses stand beside the names meant: a longer number, another prefix, capitals, and an X
// where the pattern has an underscore, which a plain SQL LIKE would take for any character.
const std::vector<std::string> kStoredNames = {
    "an12_0",
    "an12_1",
    "an123_0",
    "anx12_0",
    "AN12_0",
    "wc5_0",
    "wch5_3_0",
    "daily_1_2",
    "daily_rw_1_3",
    "dailyX1",
    "KDEvents_NotifyNotStart",
    "KDEventsXNotifyNotStart",
};

// Loading and deleting must agree on what a pattern matches. For "an12%" two of the twelve names
// are loaded, and after the delete the other ten are left.
TEST_P(NotificationPatternTest, PatternsMatchNamesLiterallyAndKeepToTheirOwnNumber) {
    for (const auto& name : kStoredNames) save(name, &plain);
    const PatternCase& c = GetParam();

    // A pattern that matches nothing still reports success, with no rows.
    ASSERT_TRUE(db->LoadSomeNotificationsSync(&rows, c.pattern));
    EXPECT_EQ(ids(), c.matched);

    db->DeleteNotificationLikeSync(c.pattern);
    db->LoadAllNotificationsSync(&rows);
    EXPECT_EQ(rows.size(), kStoredNames.size() - c.matched.size());
    for (const auto* row : rows) {
        EXPECT_EQ(std::count(c.matched.begin(), c.matched.end(), row->notificationId), 0)
            << row->notificationId;
    }
}

// A percent sign after a number does not run on into further digits: "an12%" takes an12_0 but not
// an123_0. In the same way "wc5%" leaves out wch5_3_0.
const PatternCase kPatterns[] = {
    {"OpponentPrefixKeepsToItsNumber", "an12%", {"an12_0", "an12_1"}},
    {"LongerNumber", "an123%", {"an123_0"}},
    {"UnderscoreIsLiteral", "daily_%", {"daily_1_2", "daily_rw_1_3"}},
    {"ChallengeDoesNotTakeHints", "wc5%", {"wc5_0"}},
    {"Hints", "wch5%", {"wch5_3_0"}},
    {"WholeName", "KDEvents_NotifyNotStart", {"KDEvents_NotifyNotStart"}},
    {"NoMatch", "zz%", {}},
};

INSTANTIATE_TEST_SUITE_P(Names, NotificationPatternTest, ::testing::ValuesIn(kPatterns),
                         [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

TEST_F(NotificationDatabaseTest, LoadingIntoAFilledVectorReleasesTheOldRows) {
    save("an1_0", &plain);
    save("an2_0", &plain);
    db->LoadAllNotificationsSync(&rows);
    ASSERT_EQ(rows.size(), 2u);
    db->LoadSomeNotificationsSync(&rows, "an1%");
    EXPECT_EQ(ids(), std::vector<std::string>{"an1_0"});
}

TEST_F(NotificationDatabaseTest, CountsByTypeAndDeletesByName) {
    EXPECT_EQ(db->GetNotifyTypeCountSync(NOTIFY_TURN_OFF_ADS), 0);
    save("an1_0", &plain);
    save("an1_1", &plain);
    save("wc1_0", &rewarding);
    EXPECT_EQ(db->GetNotifyTypeCountSync(NOTIFY_AUTO_NUDGE), 2);
    EXPECT_TRUE(db->DeleteNotificationSync("an1_0"));
    EXPECT_EQ(db->GetNotifyTypeCountSync(NOTIFY_AUTO_NUDGE), 1);
}

// The head ends at the first bar, and the tail skips one character after it, whatever that is. So
// "A|-B|C" gives "A" and "B|C", while "Title|x" has nothing left for a tail. With no bar, or
// nothing before it, both parts stay empty.
TEST(NotificationDatabaseRowTest, RewardMessagesSplitAtTheirFirstBar) {
    struct Case {
        const char* message;
        const char* head;
        const char* tail;
    };
    const Case cases[] = {
        {"Title| Body text", "Title", "Body text"},
        {"|starts with a bar", "", ""},
        {"no bar at all", "", ""},
        {"Title|", "Title", ""},
        {"Title|x", "Title", ""},
        {"A|-B|C", "A", "B|C"},
    };
    for (const Case& c : cases) {
        NotificationDatabaseRow row;
        row.setRewardMessage(c.message);
        EXPECT_EQ(row.rewardMessage, c.message);
        EXPECT_EQ(row.rewardMessageHead, c.head) << c.message;
        EXPECT_EQ(row.rewardMessageTail, c.tail) << c.message;
    }
}

TEST(NotificationStoreClosedTest, AnUnreadableFileBehavesAsEmpty) {
    cctest::TempFolder writable;
    // A new FileUtils gets the temporary folder as its writable path, and the broken file must lie
    // there before OpenSync looks for it.
    cocos2d::FileUtils::destroyInstance();
    cocos2d::FileUtils::getInstance()->setWritablePath(writable.path());
    writable.write("notifications.db3", std::string(2048, '?'));
    auto* db = new NotificationDatabase("notifications.db3");
    db->OpenSync();
    LocalNotificationTemplate t;
    LocalNotificationInfo info;
    info.notificationTemplate = &t;
    info.id = "an1_0";
    // Saving and loading report success although nothing is kept, so callers see an empty store
    // rather than an error.
    EXPECT_TRUE(db->SaveNotificationSync(&info));
    std::vector<NotificationDatabaseRow*> rows;
    EXPECT_TRUE(db->LoadAllNotificationsSync(&rows));
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(db->GetNotifyTypeCountSync(NOTIFY_NEW_USER), 0);
    db->release();
    cocos2d::FileUtils::destroyInstance();
}
