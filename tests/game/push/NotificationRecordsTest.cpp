// The notification configuration records as the pre-login document fills them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameSettings.h"
#include "LocalNotificationManager.h"
#include "SCNotifications.h"

namespace {

// Parse does not throw on malformed text; it leaves an error in the document that is not looked at
// here, so callers must pass valid JSON.
rapidjson::Document Json(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str());
    return document;
}

class NotificationRecordsTest : public ::testing::Test {
protected:
    // Both classes keep their configuration in static state, which would otherwise carry over from
    // one test to the next in the same process. The tear-down runs the same steps for the tests
    // that follow.
    void SetUp() override {
        SCNotifications::Clear();
        LocalNotificationManager::Reset();
    }
    void TearDown() override { SetUp(); }
};

TEST_F(NotificationRecordsTest, TheStreakChallengeSetsComeFromTheirOwnArrays) {
    // The "x" is dropped while the numbers on either side of it stay, in order. Of the two
    // languages only the en_us texts are taken.
    SCNotifications::ParseJson(Json(R"({"start_times_set_1":[10,"x",20],"start_times_set_2":[700000],
        "messages":{"en_us":["[DAYS] days left","Hurry"],"de_de":["Eile"]}})"));
    const SCNotificationConfig config = SCNotifications::GetNotificationConfigs();
    EXPECT_EQ(config.startTimesSet1, (std::vector<unsigned>{10, 20}));
    // The second set holds int where the first holds unsigned, so the expected vectors differ in
    // type as well.
    EXPECT_EQ(config.startTimesSet2, (std::vector<int>{700000}));
    EXPECT_EQ(config.messages, (std::vector<std::string>{"[DAYS] days left", "Hurry"}));

    // Starting from nothing, a document with only the second array must leave the first set empty
    // instead of filling it from the other.
    SCNotifications::Clear();
    SCNotifications::ParseJson(Json(R"({"start_times_set_2":[5]})"));
    EXPECT_TRUE(SCNotifications::GetNotificationConfigs().startTimesSet1.empty());
    EXPECT_EQ(SCNotifications::GetNotificationConfigs().startTimesSet2, (std::vector<int>{5}));
}

TEST_F(NotificationRecordsTest, MessagesOfNeitherTheSelectedLocaleNorTheDefaultLeaveTheListEmpty) {
    SCNotifications::ParseJson(Json(R"({"messages":{"fr_fr":["Vite"]}})"));
    EXPECT_TRUE(SCNotifications::GetNotificationConfigs().messages.empty());
}

TEST_F(NotificationRecordsTest, ASecondConfigurationReplacesTheFirstsLists) {
    SCNotifications::ParseJson(Json(R"({"start_times_set_1":[1,2]})"));
    SCNotifications::ParseJson(Json(R"({"start_times_set_1":[3]})"));
    EXPECT_EQ(SCNotifications::GetNotificationConfigs().startTimesSet1, (std::vector<unsigned>{3}));

    // The lambda's deduced return type drops any reference, so each call gives a copy that stays
    // as it was when a later call replaces the configuration.
    const auto daily = [](const std::string& list) {
        rapidjson::Document document = Json("{\"daily_notifs\":" + list + "}");
        LocalNotificationManager::ParseNotificationJson(&document);
        return LocalNotificationManager::GetDailyNotificationConfigs();
    };
    const std::vector<DailyNotificationConfig> first =
        daily(R"([{"enabled":true,"start":1,"end":7,"interval":2,
        "messages":{"en_us":["Hi [user_name]"]},"reward_id":5,"reward_message":{"en_us":"Coins!"}}])");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].end, 7);
    EXPECT_EQ(first[0].messages, std::vector<std::string>{"Hi [user_name]"});
    EXPECT_EQ(first[0].rewardMessage, "Coins!");
    // Two entries, not three: the series from the first call is gone.
    EXPECT_EQ(daily(R"([{"enabled":true,"start":2},{"enabled":true,"start":3}])").size(), 2u);
}

// The first entry is disabled and the second lacks the flag, which counts as disabled too. The two
// that are kept move up, so start 3 is at index 0 and start 4 at index 1.
TEST_F(NotificationRecordsTest, OnlyEnabledDailySeriesAreKeptWithTheirCommonTime) {
    rapidjson::Document document = Json(R"({"daily_notifs":[{"enabled":false,"start":1},{"start":2},
        {"enabled":true,"start":3,"enable_common_time":true,"common_time_hours":19,"common_time_mins":30},
        {"enabled":true,"start":4,"common_time_hours":19}]})");
    LocalNotificationManager::ParseNotificationJson(&document);
    const auto& configs = LocalNotificationManager::GetDailyNotificationConfigs();
    ASSERT_EQ(configs.size(), 2u);
    EXPECT_EQ(configs[0].start, 3);
    EXPECT_TRUE(configs[0].commonTimeEnabled);
    EXPECT_EQ(configs[0].commonTimeHour, 19);
    EXPECT_EQ(configs[0].commonTimeMinute, 30);
    EXPECT_FALSE(configs[1].commonTimeEnabled);
    // The last entry gives an hour of 19 without enable_common_time, so the hour is ignored and
    // stays 0.
    EXPECT_EQ(configs[1].commonTimeHour, 0);
}

TEST_F(NotificationRecordsTest, HostileListsAreBounded) {
    std::string times = "[";
    // The comma goes before each number but the first, and the closing bracket is added where the
    // document is put together.
    for (int i = 0; i < 10000; ++i) times += (i > 0 ? "," : "") + std::to_string(i);
    SCNotifications::ParseJson(
        Json("{\"start_times_set_1\":" + times + "],\"start_times_set_2\":" + times + "]}"));
    // Exactly kMaxEntries: a list that is too long is cut to the limit, not thrown away whole, and
    // each set has the limit to itself.
    EXPECT_EQ(SCNotifications::GetNotificationConfigs().startTimesSet1.size(), SCNotifications::kMaxEntries);
    EXPECT_EQ(SCNotifications::GetNotificationConfigs().startTimesSet2.size(), SCNotifications::kMaxEntries);
}

}  // namespace
