// The events document as the events manager reads it, and the answers that need no player record.

#include "KDEventsManager.h"

#include <gtest/gtest.h>

#include <string>

#include "GameConstants.h"
#include "GameSettings.h"
#include "StringFormatter.h"
#include "YondelServer.h"
#include "base/JsonReader.h"

namespace {

constexpr long long kEventNow = 1700000000;

// The manager, the clock, the quest end time and the locale are static and outlive a test, so
// SetUp and TearDown clear or restore them; the fixed clock makes times relative to kEventNow
// exact.
class KDEventsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        KDEventsManager::Reset();
        YondelServer::SetClock([] { return kEventNow; });
        savedLocale = GameSettings::GetSelectedLocale();
    }
    void TearDown() override {
        KDEventsManager::Reset();
        GameConstants::SetQuestEndTime(0);
        GameSettings::SetSelectedLocale(savedLocale);
        YondelServer::SetClock(nullptr);
    }

    // The document is destroyed when this returns, so what the tests read afterwards must be held
    // by the manager itself. A failed ASSERT ends only this helper, not the calling test.
    static void Parse(const std::string& text) {
        rapidjson::Document document;
        ASSERT_TRUE(cocos2d::JsonReader::parse(text, document)) << text;
        KDEventsManager::ParseKDEventsJson(document);
    }

    // Both texts are pasted in unescaped: drawings is the inside of an array and may be empty,
    // while extra must bring its own leading comma. Challenge(1, "") gives
    // {"ID":1,"name":"C1","drawings":[]}.
    static std::string Challenge(int id, const std::string& drawings, const std::string& extra = "") {
        return "{\"ID\":" + std::to_string(id) + ",\"name\":\"C" + std::to_string(id) + "\",\"drawings\":[" +
               drawings + "]" + extra + "}";
    }

    std::string savedLocale;
};

TEST_F(KDEventsManagerTest, ADocumentReadTwiceHoldsOneCopyOfEachChallengeAndAdRule) {
    const std::string document =
        "{\"ID\":3,\"challenges\":[" + Challenge(1, R"({"k":"a","w":"cat","c":2})", ",\"ads_e\":4") + "," +
        Challenge(2, R"({"k":"b","c":1},{"k":"c","c":3})") +
        R"(],"words_completion":3,"rewards":{"draw":2,"challenges":5},"event":{"name":"Spring","filename":""}})";
    Parse(document);
    // Reading must replace the static lists, not add to them: appending would give four challenges
    // and two ad rules here.
    Parse(document);
    ASSERT_EQ(KDEventsManager::GetChallengeItems().size(), 2u);
    ASSERT_EQ(KDEventsManager::_kdEventsAds.size(), 1u);
    EXPECT_EQ(KDEventsManager::_kdEventsAds[0].every, 4);
    // The document gives no range for the rule, so 30 is the manager's own value.
    EXPECT_EQ(KDEventsManager::_kdEventsAds[0].rangeEnd, 30);
    const KDEventChallengeItem second = KDEventsManager::GetChallengeItems().back();
    EXPECT_EQ(second.drawingCount, 2);
    // Drawings are keyed from 0 in document order, so at(1) is the second one.
    EXPECT_EQ(second.drawings.at(1).key, "c");
    EXPECT_EQ(second.drawings.at(1).coins, 3);
    EXPECT_EQ(KDEventsManager::_KDEventID, 3);
    EXPECT_EQ(KDEventsManager::_WordsCompletion, 3);
    EXPECT_EQ(KDEventsManager::GetRewardForDrawings(), 2);
    EXPECT_EQ(KDEventsManager::GetRewardForChallenges(), 5);
    EXPECT_EQ(KDEventsManager::GetNameAndLogo().name, "Spring");
}

struct RefusedCase {
    const char* name;
    const char* ids;
};

class KDEventsRefusedTest : public KDEventsManagerTest, public ::testing::WithParamInterface<RefusedCase> {};

// Challenges unlock by position: a list whose ids are not 1 ... n in order offers none of them.
TEST_P(KDEventsRefusedTest, ChallengesNotNumberedInOrderAreRefusedWhole) {
    std::string challenges;
    std::string ids = GetParam().ids;
    // Each character of ids is one challenge id, so "13" makes challenges 1 and 3, and ids above 9
    // cannot be expressed. Every challenge carries an ad rule, which shows that the rules of a
    // refused list go too.
    for (size_t at = 0; at < ids.size(); ++at) {
        if (at > 0) challenges += ",";
        challenges += Challenge(ids[at] - '0', R"({"k":"a","c":1})", ",\"ads_e\":2");
    }
    Parse("{\"ID\":1,\"challenges\":[" + challenges + "]}");
    EXPECT_TRUE(KDEventsManager::GetChallengeItems().empty());
    EXPECT_TRUE(KDEventsManager::_kdEventsAds.empty());
    // The refusal covers the challenges and their ad rules; the event id is still taken.
    EXPECT_EQ(KDEventsManager::_KDEventID, 1);
}

INSTANTIATE_TEST_SUITE_P(Ids, KDEventsRefusedTest,
                         ::testing::Values(RefusedCase{"Gap", "13"}, RefusedCase{"Swapped", "21"},
                                           RefusedCase{"StartsAtTwo", "23"}, RefusedCase{"Repeated", "11"}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// Coins that are no 32-bit whole number pay nothing rather than a wrapped amount.
TEST_F(KDEventsManagerTest, CoinsOutsideWholeThirtyTwoBitNumbersAreSkipped) {
    // 1099511627776 is 2^40, 3.5 has a fraction and "4" is text. Each of these drawings still
    // counts, only its coins become 0, and the valid 6 after them is read as usual.
    Parse("{\"ID\":1,\"challenges\":[" +
          Challenge(1, R"({"k":"a","c":1099511627776},{"k":"b","c":3.5},{"k":"c","c":"4"},{"k":"d","c":6})") +
          "]}");
    const KDEventChallengeItem item = KDEventsManager::GetChallengeItems().front();
    ASSERT_EQ(item.drawingCount, 4);
    EXPECT_EQ(item.drawings.at(0).coins, 0);
    EXPECT_EQ(item.drawings.at(1).coins, 0);
    EXPECT_EQ(item.drawings.at(2).coins, 0);
    EXPECT_EQ(item.drawings.at(3).coins, 6);
}

TEST_F(KDEventsManagerTest, AChallengeIsNamedInTheSelectedLocaleWhenTheDocumentHasIt) {
    Parse("{\"ID\":1,\"challenges\":[" + Challenge(1, "", ",\"name_v2\":{\"fr_fr\":\"Défi\"}") + "]}");
    // The locale is chosen after the read, so the name is looked up on each call. de_de has no
    // entry in name_v2 and falls back to name; challenge 2 does not exist and gives an empty
    // string.
    GameSettings::SetSelectedLocale("fr_fr");
    EXPECT_EQ(KDEventsManager::GetChallengeNameForId(1), "Défi");
    GameSettings::SetSelectedLocale("de_de");
    EXPECT_EQ(KDEventsManager::GetChallengeNameForId(1), "C1");
    EXPECT_EQ(KDEventsManager::GetChallengeNameForId(2), "");
}

struct EndCase {
    const char* name;
    long long endFromNow;
    int32_t shown;
};

class KDEventsEndTimeTest : public KDEventsManagerTest, public ::testing::WithParamInterface<EndCase> {};

// At most a second left, or past the end, reads as one second; a far end is held to 2^31 - 1 seconds.
TEST_P(KDEventsEndTimeTest, TheTimeLeftIsAtLeastOneSecond) {
    // The end time is passed as an int; kEventNow plus two weeks is 1701209600, still below 2^31 -
    // 1.
    GameConstants::SetQuestEndTime(static_cast<int>(kEventNow + GetParam().endFromNow));
    // Comparing with the formatter's output ties the test to the seconds, not to the wording of
    // the time.
    EXPECT_EQ(KDEventsManager::GetQuestEndTimeString(), StringFormatter::TimeToString(GetParam().shown));
}

INSTANTIATE_TEST_SUITE_P(Ends, KDEventsEndTimeTest,
                         ::testing::Values(EndCase{"OneSecond", 1, 1}, EndCase{"Now", 0, 1},
                                           EndCase{"Passed", -500, 1}, EndCase{"TwoSeconds", 2, 2},
                                           EndCase{"TwoWeeks", 14 * 86400, 14 * 86400}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Without a logged-in player nothing is unlocked, counted or enabled.
TEST_F(KDEventsManagerTest, WithoutAPlayerNothingIsEnabledOrCounted) {
    Parse("{\"ID\":1,\"challenges\":[" + Challenge(1, R"({"k":"a","c":1})") + "]}");
    // An event is loaded and its end lies an hour ahead, so a missing player is the reason left
    // for the answers below.
    GameConstants::SetQuestEndTime(static_cast<int>(kEventNow + 3600));
    KDEventsManager::AddWordDrawn(4);
    KDEventsManager::IncrementProgressForEventChallenge(-1, 1, 1);
    EXPECT_FALSE(KDEventsManager::IsEventsEnabled());
    EXPECT_FALSE(KDEventsManager::IsChallengUnlocked(1));
    EXPECT_EQ(KDEventsManager::GetWordsDrawnCount(), 0);
    EXPECT_EQ(KDEventsManager::GetCompletedGuessCountForChallenge(1), 0);
}

// 10,000 challenges of 10,000 drawings in all are read in one pass.
TEST_F(KDEventsManagerTest, TenThousandChallengesAreRead) {
    std::string challenges;
    // Ids have to run from 1 in order, since a list numbered otherwise is refused whole.
    for (int i = 1; i <= 10000; ++i) challenges += (i > 1 ? "," : "") + Challenge(i, R"({"k":"a","c":1})");
    Parse("{\"ID\":1,\"challenges\":[" + challenges + "]}");
    EXPECT_EQ(KDEventsManager::GetChallengeItems().size(), 10000u);
}

}  // namespace
