// The player's special-event record as the feature blob stores it: what it writes, what it takes from a
// stored object, and the progress operations (a record outside any blob saves nothing).

#include "KDQuestEventsData.h"

#include <gtest/gtest.h>

#include <string>

#include "KDEventsManager.h"
#include "base/JsonReader.h"

namespace {

class KDQuestEventsDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        KDEventsManager::Reset();
        // Event 5 is the running event in these tests unless one changes it.
        KDEventsManager::_KDEventID = 5;
    }
    void TearDown() override { KDEventsManager::Reset(); }

    // WriteToJSON emits members only, so the caller has to open and close the object around it.
    static std::string Written(KDQuestEventsData& record) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        writer.StartObject();
        record.WriteToJSON(writer);
        writer.EndObject();
        return buffer.GetString();
    }

    static void Read(KDQuestEventsData& record, const std::string& text) {
        rapidjson::Document document;
        ASSERT_TRUE(cocos2d::JsonReader::parse(text, document)) << text;
        ASSERT_TRUE(record.ReadFromObject(document));
    }

    // Built before SetUp sets the event id, so the 5 that a fresh record writes is fetched from
    // the manager later, not at construction.
    KDQuestEventsData record;
};

TEST_F(KDQuestEventsDataTest, AFreshRecordWritesTheManagersEventWithEmptyProgress) {
    EXPECT_EQ(Written(record), R"({"EventID":5,"Words":{"DrawnV2":[],"DisplayedV2":[]},"Challenges":{},)"
                               R"("Reward":{"Words":"Challenges"},"Completion":{}})");
}

// Ids sort as text: "10" comes before "2" because '1' is less than '2'. Members are sorted too, a
// stored 1 comes out as true, and a member that was not read, such as DrawingsGuessed of challenge
// 10, is not added.
TEST_F(KDQuestEventsDataTest, ChallengesAreWrittenInTheByteOrderOfTheirIdsWithFlagsAsBooleans) {
    Read(record, R"({"EventID":5,"Challenges":{"2":{"Unlocked":1,"DrawingsGuessed":3,"Completed":1},)"
                 R"("10":{"Completed":true,"CoinsEarned":4,"Unlocked":true}}})");
    EXPECT_EQ(Written(record), R"({"EventID":5,"Words":{"DrawnV2":[],"DisplayedV2":[]},"Challenges":{)"
                               R"("10":{"CoinsEarned":4,"Completed":true,"Unlocked":true},)"
                               R"("2":{"Completed":true,"DrawingsGuessed":3,"Unlocked":true}},)"
                               R"("Reward":{"Words":"Challenges"},"Completion":{}})");
    EXPECT_TRUE(record.IsCompletedChallenge(5, 10));
    EXPECT_TRUE(record.IsCompletedChallenge(5, 2));
    EXPECT_EQ(record.GetChallengeDrawingsGuessed(5, 2), 3);
}

struct ReadCase {
    const char* name;
    const char* stored;
    bool wordsDone;
    int drawnCount;
    bool unlocked;
};

class KDQuestEventsReadTest : public KDQuestEventsDataTest, public ::testing::WithParamInterface<ReadCase> {};

// The part flags count only for the event being run; words and challenges are kept as read.
TEST_P(KDQuestEventsReadTest, FlagsAreTakenOnlyForTheRunningEvent) {
    Read(record, GetParam().stored);
    // Asking with the record's own event id keeps the event match out of the way, so a false here
    // comes from the flag itself.
    EXPECT_EQ(record.IsEventTypeCompleted(record.GetEventId(), KDEventsManager::kWords),
              GetParam().wordsDone);
    EXPECT_EQ(record.GetWordsDrawnCount(record.GetEventId()), GetParam().drawnCount);
    EXPECT_EQ(record.IsUnlockedChallenge(record.GetEventId(), 1), GetParam().unlocked);
}

// OtherEvent stores 4 while 5 is running: its Words flag is dropped, its two words and its unlock
// stay. [1,"x",2.5,3] counts 2 because the text and the fraction are skipped one by one, and in
// [1099511627776,4] the first number, 2^40, is skipped, which leaves 1.
INSTANTIATE_TEST_SUITE_P(
    Records, KDQuestEventsReadTest,
    ::testing::Values(ReadCase{"SameEvent",
                               R"({"EventID":5,"Words":{"DrawnV2":[1,2]},"Challenges":{"1":{"Unlocked":1}},)"
                               R"("Completion":{"Words":true}})",
                               true, 2, true},
                      ReadCase{"OtherEvent",
                               R"({"EventID":4,"Words":{"DrawnV2":[1,2]},"Challenges":{"1":{"Unlocked":1}},)"
                               R"("Completion":{"Words":true}})",
                               false, 2, true},
                      ReadCase{"MistypedMembersSkipped",
                               R"({"EventID":"5","Words":{"DrawnV2":[1,"x",2.5,3]},)"
                               R"("Challenges":{"1":{"Unlocked":"yes"},"2":7},"Completion":[]})",
                               false, 2, false},
                      ReadCase{"HugeCountsSkipped",
                               R"({"EventID":5,"Words":{"DrawnV2":[1099511627776,4]},)"
                               R"("Challenges":{"1":{"Unlocked":1,"DrawingsGuessed":1099511627776}}})",
                               false, 1, true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// Unlocking a challenge whose drawings were counted before it was unlocked keeps what was paid for.
TEST_F(KDQuestEventsDataTest, UnlockingKeepsTheCountsOfAChallenge) {
    // Each call counts one drawing and adds the coins of its last argument: two drawings and 3 + 2
    // = 5 coins, recorded while the challenge is still locked.
    record.IncrementProgressForEventChallenge(5, 1, 3);
    record.IncrementProgressForEventChallenge(5, 1, 2);
    record.unlockAndInitChallengeData(5, 1);
    EXPECT_TRUE(record.IsUnlockedChallenge(5, 1));
    EXPECT_EQ(record.GetChallengeDrawingsGuessed(5, 1), 2);
    // The unlocked challenge is expected with all four members, Completed among them as false, and
    // with the counts from before.
    EXPECT_NE(Written(record).find(
                  R"("1":{"CoinsEarned":5,"Completed":false,"DrawingsGuessed":2,"Unlocked":true})"),
              std::string::npos)
        << Written(record);
}

// A new event starts with nothing of the old one: unlocking its first challenge makes it the record's
// event, and the old event's words and part flags go.
TEST_F(KDQuestEventsDataTest, UnlockingANewEventsFirstChallengeStartsThatEventAfresh) {
    Read(record,
         R"({"EventID":5,"Words":{"DrawnV2":[7,8],"DisplayedV2":[9]},)"
         R"("Challenges":{"1":{"Unlocked":1,"Completed":1}},"Completion":{"Words":true,"Challenges":true}})");
    // Without this check the false answers after the switch could also mean that the flags were
    // never read.
    ASSERT_TRUE(record.IsEventTypeCompleted(5, KDEventsManager::kChallenges));
    // The record still stands at event 5 here; the unlock below is the call that moves it to 6.
    KDEventsManager::_KDEventID = 6;
    record.unlockAndInitChallengeData(6, 1);
    EXPECT_EQ(record.GetEventId(), 6);
    EXPECT_TRUE(record.IsUnlockedChallenge(6, 1));
    EXPECT_FALSE(record.IsEventTypeCompleted(6, KDEventsManager::kWords));
    EXPECT_FALSE(record.IsEventTypeCompleted(6, KDEventsManager::kChallenges));
    EXPECT_TRUE(record.GetDrawnEventWordIds().empty());
    EXPECT_TRUE(record.GetCurrentlyShownEventWordIds().empty());
    // Challenge 1 was completed in event 5, yet it starts here with Completed false and zero
    // counts, so an entry with the same id is not carried over.
    EXPECT_EQ(Written(record),
              R"({"EventID":6,"Words":{"DrawnV2":[],"DisplayedV2":[]},"Challenges":{)"
              R"("1":{"CoinsEarned":0,"Completed":false,"DrawingsGuessed":0,"Unlocked":true}},)"
              R"("Reward":{"Words":"Challenges"},"Completion":{}})");
}

TEST_F(KDQuestEventsDataTest, DrawnWordsCountForTheirEventOnly) {
    record.AddWordToDrawnList(5, 11);
    // The same word added twice counts twice; the list does not drop duplicates.
    record.AddWordToDrawnList(5, 11);
    EXPECT_EQ(record.GetWordsDrawnCount(5), 2);
    EXPECT_EQ(record.GetWordsDrawnCount(4), 0);
    // A word for another event makes that event the record's own, so the words of event 5 are gone
    // and its count falls to 0.
    record.AddWordToDrawnList(6, 12);
    EXPECT_EQ(record.GetWordsDrawnCount(6), 1);
    EXPECT_EQ(record.GetWordsDrawnCount(5), 0);
}

// A document of every size is read in one pass: 10,000 challenges and words.
TEST_F(KDQuestEventsDataTest, TenThousandChallengesAndWordsAreReadWhole) {
    std::string challenges;
    std::string words;
    for (int i = 1; i <= 10000; ++i) {
        challenges +=
            (i > 1 ? "," : "") + ("\"" + std::to_string(i) + "\":{\"Unlocked\":1,\"DrawingsGuessed\":2}");
        words += (i > 1 ? "," : "") + std::to_string(i);
    }
    Read(record,
         "{\"EventID\":5,\"Words\":{\"DrawnV2\":[" + words + "]},\"Challenges\":{" + challenges + "}}");
    EXPECT_EQ(record.GetWordsDrawnCount(5), 10000);
    EXPECT_EQ(record.GetChallengeDrawingsGuessed(5, 10000), 2);
    KDQuestEventsData again;
    Read(again, Written(record));
    // The two writes are compared with each other rather than with the input, because writing puts
    // the ids in text order, with 10000 ahead of 2.
    EXPECT_EQ(Written(again), Written(record));
}

}  // namespace
