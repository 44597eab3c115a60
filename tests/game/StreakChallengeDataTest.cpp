/*
 * Checks how a streak record survives reading and writing as JSON, including damaged input. Text
 * is parsed and read into a record, and the record is written out again and compared character by
 * character, so key order and spacing count as well as values. Further tests cover indexes outside
 * the lists, padding of short lists and a very long list.
 */
#include "StreakChallengeData.h"

#include <gtest/gtest.h>

#include <string>

#include "base/JsonReader.h"

namespace {

// The record's object as the feature store stores it.
std::string StreakRecordText(StreakChallengeData& record) {
    // The record writes only its members, so the enclosing object has to be opened and closed
    // here.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    record.WriteToJSON(writer);
    writer.EndObject();
    return buffer.GetString();
}

// A failed ASSERT leaves only this helper: the calling test runs on with the record as it was.
void ReadStreakRecord(StreakChallengeData& record, const std::string& text) {
    rapidjson::Document document;
    ASSERT_TRUE(cocos2d::JsonReader::parse(text, document)) << text;
    record.ReadFromObject(document);
}

// Serves as both input and expected output, so its keys stand in the order the record writes them.
constexpr const char kStreakExample[] =
    R"({"StartedTime":500,"MaxStreak":12,"ExperimentVariant":2,"RewardedState":[3,1,0],)"
    R"("MilestoneStartedTimes":[500,800,500]})";

struct StreakReadCase {
    const char* name;
    // What the record held before, then what it reads.
    const char* before;
    const char* stored;
    const char* written;
    bool valid;
};

class StreakChallengeDataReadTest : public ::testing::TestWithParam<StreakReadCase> {};

TEST_P(StreakChallengeDataReadTest, WhatIsReadIsWhatTheNextSaveStores) {
    const StreakReadCase& c = GetParam();
    StreakChallengeData record;
    // Both reads go into the same record, which shows what a second read resets and what it keeps.
    ReadStreakRecord(record, c.before);
    ReadStreakRecord(record, c.stored);
    EXPECT_EQ(StreakRecordText(record), c.written);
    EXPECT_EQ(record.HasValidData(), c.valid);
}

// A number that is missing, of another type or out of range becomes 0: 3000000000 exceeds the
// 32-bit signed maximum of 2147483647, and "2" is a string. Lists differ: a value that is no array
// leaves the earlier list standing, while inside an array only the unfit elements drop out, so
// [3,"x",1,2.5] becomes [3,1]. A MaxStreak of 0 does not make a record invalid.
INSTANTIATE_TEST_SUITE_P(
    Records, StreakChallengeDataReadTest,
    ::testing::Values(
        StreakReadCase{"Empty", "{}", "{}",
                       R"({"StartedTime":0,"MaxStreak":0,"ExperimentVariant":0,"RewardedState":[],)"
                       R"("MilestoneStartedTimes":[]})",
                       false},
        StreakReadCase{"ExampleRoundTrips", "{}", kStreakExample, kStreakExample, true},
        StreakReadCase{"ElementsThatAreNoWholeNumbersAreSkipped", "{}",
                       R"({"StartedTime":5,"ExperimentVariant":3,"RewardedState":[3,"x",1,2.5],)"
                       R"("MilestoneStartedTimes":[null,7]})",
                       R"({"StartedTime":5,"MaxStreak":0,"ExperimentVariant":3,"RewardedState":[3,1],)"
                       R"("MilestoneStartedTimes":[7]})",
                       true},
        StreakReadCase{"NumbersOutOfRangeCountAsMissing", "{}",
                       R"({"StartedTime":3000000000,"MaxStreak":-5,"ExperimentVariant":"2"})",
                       R"({"StartedTime":0,"MaxStreak":0,"ExperimentVariant":0,"RewardedState":[],)"
                       R"("MilestoneStartedTimes":[]})",
                       false},
        StreakReadCase{"ListsOfAnotherKindKeepWhatTheyHeld", kStreakExample,
                       R"({"RewardedState":"x","MilestoneStartedTimes":{}})",
                       R"({"StartedTime":0,"MaxStreak":0,"ExperimentVariant":0,"RewardedState":[3,1,0],)"
                       R"("MilestoneStartedTimes":[500,800,500]})",
                       false}),
    [](const ::testing::TestParamInfo<StreakReadCase>& info) { return info.param.name; });

TEST(StreakChallengeDataTest, MilestonesOutOfRangeFallBackToTheStartAndPaddingNeverShortens) {
    StreakChallengeData record;
    ReadStreakRecord(record, R"({"StartedTime":500,"ExperimentVariant":2,"RewardedState":[3],)"
                             R"("MilestoneStartedTimes":[500,800,900]})");
    // Index 1 lies within the three stored times; 7 and -1 do not, and give StartedTime, 500.
    EXPECT_EQ(record.GetMilestoneStartedTime(1), 800);
    EXPECT_EQ(record.GetMilestoneStartedTime(7), 500);
    EXPECT_EQ(record.GetMilestoneStartedTime(-1), 500);
    // Padding to 3 turns [3] into [3,0,0], and the later request for 1 removes nothing. The
    // milestone times grow to four, the new one taking StartedTime.
    record.CorrectRewardStates(3);
    record.CorrectRewardStates(1);
    record.CorrectMilestoneStartedTimes(4);
    record.SetRewardedState(1, StreakChallengeData::PENDING);
    // Index 3 is past the three states, and index 5 below is past the four times, so both writes
    // are dropped and neither list grows.
    record.SetRewardedState(3, StreakChallengeData::PENDING);
    record.SetMilestoneStartedTime(5, 1);
    EXPECT_TRUE(record.IsRewarded(0));
    EXPECT_TRUE(record.IsPendingReward(1));
    EXPECT_FALSE(record.IsPendingReward(3));
    EXPECT_EQ(StreakRecordText(record),
              R"({"StartedTime":500,"MaxStreak":0,"ExperimentVariant":2,"RewardedState":[3,1,0],)"
              R"("MilestoneStartedTimes":[500,800,900,500]})");
}

TEST(StreakChallengeDataTest, TenThousandStatesAreReadAndWrittenBack) {
    std::string states;
    for (int i = 0; i < 10000; ++i) states += (i ? ",1" : "1");
    StreakChallengeData record;
    ReadStreakRecord(record, "{\"RewardedState\":[" + states + "]}");
    EXPECT_EQ(record.GetRewardStates().size(), 10000u);
    // The brackets are part of the search, so the whole list must match, with nothing before or
    // after it.
    EXPECT_NE(StreakRecordText(record).find("[" + states + "]"), std::string::npos);
}

}  // namespace
