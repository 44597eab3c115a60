// The per-user feature blob's two forms: every known id written in byte-wise order, texts of unknown
// ids kept byte for byte, the later of two equal ids winning, and hostile revisions and sizes.

#include "IncrementalFeatureState.h"

#include <gtest/gtest.h>

#include <string>

#include "KDEventsManager.h"
#include "KDQuestEventsData.h"
#include "NewTagData.h"
#include "RecentlyJoinedFriendsData.h"
#include "SalesData.h"
#include "ServerBlob.h"
#include "base/JsonReader.h"
#include "game/model/MatchmakingData.h"

namespace {

std::string BlobText(const ServerBlob& blob) {
    return std::string(blob.GetData().begin(), blob.GetData().end());
}

// Each call writes into a new blob, so the text is the result of this one write.
std::string Written(IncrementalFeatureState& state) {
    ServerBlob blob(1ULL, "%s", "incfeature");
    state.WriteToBlob(&blob);
    return BlobText(blob);
}

// Reads a stored-form text into a fresh state.
void ReadStored(IncrementalFeatureState& state, const std::string& text, long long revision = 4) {
    ServerBlob blob(1ULL, "%s", "incfeature");
    blob.SetData(text);
    blob.SetRevision(revision);
    // A failed ASSERT leaves only this helper, which must return void for it to compile; the
    // calling test goes on with whatever the state holds.
    ASSERT_TRUE(state.ReadFromBlob(&blob));
}

// The cast result is dereferenced unchecked, so the state must hold a SalesData under this id. The
// reference is to the state's own record: a value set through it appears in a later write, which
// the login-form test relies on.
SalesData& Sales(IncrementalFeatureState& state) {
    return *dynamic_cast<SalesData*>(state.GetFeatureData(SalesData::kFeatureId));
}

// The whole text is compared, so besides the order of the ids this fixes the order of the members
// inside each record and the defaults, such as -1 rather than 0 for the two Sales times.
TEST(IncrementalFeatureStateTest, ANewStateWritesTheSixIdsInByteOrderWithDefaults) {
    // A fresh event record writes the events manager's event: none here.
    KDEventsManager::Reset();
    IncrementalFeatureState state;
    // Each Data value is JSON text held in a JSON string: its quotes are escaped once for JSON and
    // once more for the C++ literal.
    EXPECT_EQ(
        Written(state),
        "[{\"FeatureID\":\"Events\",\"Data\":\"{\\\"EventID\\\":0,\\\"Words\\\":{\\\"DrawnV2\\\":[],"
        "\\\"DisplayedV2\\\":[]},\\\"Challenges\\\":{},\\\"Reward\\\":{\\\"Words\\\":"
        "\\\"Challenges\\\"},\\\"Completion\\\":{}}\"},"
        "{\"FeatureID\":\"Matchmaking\",\"Data\":\"{\\\"QueueEntries\\\":[],\\\"AvailableGameId\\\":"
        "\\\"\\\"}\"},"
        "{\"FeatureID\":\"NewTag\",\"Data\":\"{\\\"UsedNewWordIds\\\":[]}\"},"
        "{\"FeatureID\":\"RecentlyJoinedFriendsKD\",\"Data\":\"{\\\"NumOfInvitedFriendsJoinedProgress\\\":0,"
        "\\\"TimeWhenNoAdsEnd\\\":0}\"},"
        "{\"FeatureID\":\"Sales\",\"Data\":\"{\\\"LastSalesSeenTime\\\":-1,"
        "\\\"LastSalesPurchaseTime\\\":-1}\"},"
        "{\"FeatureID\":\"StreakChallengeData\",\"Data\":\"{\\\"StartedTime\\\":0,"
        "\\\"MaxStreak\\\":0,\\\"ExperimentVariant\\\":0,\\\"RewardedState\\\":[],"
        "\\\"MilestoneStartedTimes\\\":[]}\"}]");
    EXPECT_NE(dynamic_cast<MatchmakingData*>(state.GetFeatureData("Matchmaking")), nullptr);
    EXPECT_NE(dynamic_cast<NewTagData*>(state.GetFeatureData("NewTag")), nullptr);
    EXPECT_NE(dynamic_cast<KDQuestEventsData*>(state.GetFeatureData("Events")), nullptr);
    EXPECT_NE(dynamic_cast<RecentlyJoinedFriendsData*>(state.GetFeatureData("RecentlyJoinedFriendsKD")),
              nullptr);
}

TEST(IncrementalFeatureStateTest, UnknownAndTextOnlyIdsPassThroughByteForByteAndTheLaterOfTwoEqualIdsWins) {
    IncrementalFeatureState state;
    const std::string odd = "{ \"a\" : [1, 2.50, \"\\u00e9\\\"q\"] }";
    rapidjson::StringBuffer escaped;
    rapidjson::Writer<rapidjson::StringBuffer> writer(escaped);
    writer.String(odd.c_str());
    const std::string data = escaped.GetString();
    // The second Sales entry names only the purchase time, and the 5 of the first stays, so a
    // later entry replaces just what it names. The last three entries, a bare number, a numeric id
    // and an id without Data, do not make the read fail.
    ReadStored(state,
               "[{\"FeatureID\":\"Sales\",\"Data\":\"{\\\"LastSalesSeenTime\\\":5}\"},"
               "{\"FeatureID\":\"Sales\",\"Data\":\"{\\\"LastSalesPurchaseTime\\\":9}\"},"
               "{\"FeatureID\":\"Zeta\",\"Data\":" +
                   data + "},{\"FeatureID\":\"RecentlyJoinedFriendsKD\",\"Data\":" + data +
                   "},"
                   "7,{\"FeatureID\":3,\"Data\":\"x\"},{\"FeatureID\":\"Bad\"}]",
               11);
    EXPECT_EQ(state.GetRevision(), 11u);
    EXPECT_EQ(Sales(state).GetLastSalesSeenTime(), 5);
    EXPECT_EQ(Sales(state).GetLastSalesPurchaseTime(), 9);
    EXPECT_EQ(state.GetFeatureTexts().at("Zeta"), odd);
    EXPECT_EQ(state.GetFeatureTexts().at("RecentlyJoinedFriendsKD"), odd);
    EXPECT_EQ(state.GetFeatureTexts().count("Bad"), 0u);

    IncrementalFeatureState again;
    // A second trip through write and read must give the same map, which fails if escaping on the
    // way out and unescaping on the way in do not cancel out.
    ReadStored(again, Written(state));
    EXPECT_EQ(again.GetFeatureTexts(), state.GetFeatureTexts());
    const std::string text = Written(again);
    EXPECT_LT(text.find("\"Sales\""), text.find("\"StreakChallengeData\""));
    EXPECT_LT(text.find("\"StreakChallengeData\""), text.find("\"Zeta\""));
}

TEST(IncrementalFeatureStateTest, UnreadableDataKeepsTheRecordsAndWritesTheSixIdsOnly) {
    IncrementalFeatureState state;
    Sales(state).SetLastSalesSeenTime(42);
    ServerBlob empty(1ULL, "%s", "incfeature");
    empty.SetRevision(3);
    // A blob without data makes the read return false, while the two texts below are reported as
    // read although nothing is taken from them.
    EXPECT_FALSE(state.ReadFromBlob(&empty));
    // The first text does not parse; the second is valid JSON but a lone object where an array is
    // needed, so its Zeta entry must not be kept.
    for (const char* text : {"not json", "{\"FeatureID\":\"Zeta\",\"Data\":\"{}\"}"}) {
        ReadStored(state, text);
        EXPECT_EQ(Sales(state).GetLastSalesSeenTime(), 42) << text;
        EXPECT_EQ(state.GetFeatureTexts().size(), 6u) << text;
    }
}

struct LoginRevisionCase {
    const char* name;
    const char* login;
    uint64_t revision;
};

class LoginFormRevision : public ::testing::TestWithParam<LoginRevisionCase> {};

TEST_P(LoginFormRevision, OnlyAWholeNumberUpToTwoToThe53IsARevision) {
    IncrementalFeatureState state;
    // A refused revision leaves the old one in place, so the cases that expect 3 are the refusals.
    state.SetRevision(3);
    rapidjson::Document login;
    ASSERT_TRUE(cocos2d::JsonReader::parse(GetParam().login, login));
    ServerBlob blob(1ULL, "%s", "incfeature");
    state.SaveToBlob(&blob, login);
    EXPECT_EQ(state.GetRevision(), GetParam().revision);
    EXPECT_EQ(blob.GetRevision(), static_cast<long long>(GetParam().revision));
}

// 2^53 is 9007199254740992, the end of the range in which a double holds every whole number.
// 9007199254740993 would round to it as a double, so refusing it takes a check on the integer
// itself; 7.0 passes because it has no fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginFormRevision,
    ::testing::Values(LoginRevisionCase{"Seven", "{\"revision\":7,\"value\":[]}", 7},
                      LoginRevisionCase{"SevenAsDouble", "{\"revision\":7.0,\"value\":[]}", 7},
                      LoginRevisionCase{"TwoToThe53", "{\"revision\":9007199254740992}", 9007199254740992ULL},
                      LoginRevisionCase{"Missing", "{\"value\":[]}", 3},
                      LoginRevisionCase{"Negative", "{\"revision\":-1}", 3},
                      LoginRevisionCase{"Huge", "{\"revision\":1e300}", 3},
                      LoginRevisionCase{"Fraction", "{\"revision\":7.5}", 3},
                      LoginRevisionCase{"BeyondTwoToThe53", "{\"revision\":9007199254740993}", 3},
                      LoginRevisionCase{"Text", "{\"revision\":\"7\"}", 3}),
    [](const ::testing::TestParamInfo<LoginRevisionCase>& info) { return std::string(info.param.name); });

TEST(IncrementalFeatureStateTest, ALoginFormValueThatIsNoArrayReadsNoRecordButTheWriteHoldsTheSix) {
    IncrementalFeatureState state;
    Sales(state).SetLastSalesSeenTime(8);
    rapidjson::Document login;
    // The value is the text of an array, not an array, so it offers no entries; the 8 set
    // beforehand has to survive and be written out.
    ASSERT_TRUE(cocos2d::JsonReader::parse("{\"revision\":2,\"value\":\"[]\"}", login));
    ServerBlob blob(1ULL, "%s", "incfeature");
    state.SaveToBlob(&blob, login);
    EXPECT_NE(BlobText(blob).find("LastSalesSeenTime\\\":8"), std::string::npos);
    EXPECT_NE(BlobText(blob).find("\"StreakChallengeData\""), std::string::npos);
}

TEST(IncrementalFeatureStateTest, TenThousandUnknownEntriesAreAllKept) {
    std::string text = "[";
    for (int i = 0; i < 10000; ++i) {
        text +=
            (i ? "," : "") + std::string("{\"FeatureID\":\"u") + std::to_string(i) + "\",\"Data\":\"{}\"}";
    }
    text += "]";
    IncrementalFeatureState state;
    ReadStored(state, text);
    // The 10,000 ids just read plus the six the state has on its own.
    EXPECT_EQ(state.GetFeatureTexts().size(), 10006u);
    IncrementalFeatureState again;
    ReadStored(again, Written(state));
    EXPECT_EQ(again.GetFeatureTexts(), state.GetFeatureTexts());
}

}  // namespace
