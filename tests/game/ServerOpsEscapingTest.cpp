// Outside texts (reasons, board and milestone ids, property names, tokens, names) reach the server as
// exactly the text given, in exactly one parameter, whatever characters they hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "GameServer.h"
#include "GameSettings.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"

namespace {

using gametest::RequestRecorder;

// One client call that carries an outside text. The suite crosses the rows with the hostile texts,
// so a new row is tried with each text without further code.
struct Field {
    // First half of the test's name, so it must be unique among the rows and hold only letters,
    // digits and underscores.
    const char* name;
    // The query parameter the text goes into.
    const char* param;
    std::function<void(const std::string& text, IRequestCallBack* callback)> call;
    // What the server must see for the text given.
    std::function<std::string(std::string)> expected = [](std::string text) { return text; };
};

// The table is built on first use, so the suite's instantiation finds it filled whenever it asks
// for the size.
const std::vector<Field>& Fields() {
    using Y = YondelServer;
    static const std::vector<Field> fields = {
        {"RewardReason", "reason",
         [](const std::string& t, auto* cb) { Y::RequestReward(Y::Reward1Coin, 555, t.c_str(), "", cb, nullptr, 0); }},
        {"PlainRewardReason", "reason",
         [](const std::string& t, auto* cb) { Y::RequestReward(Y::Reward1Coin, 0, t.c_str(), "", cb, nullptr, 0); }},
        {"BombRewardReason", "reason",
         [](const std::string& t, auto* cb) { Y::RequestBombReward(1, t.c_str(), cb, nullptr); }},
        {"SpendReason", "reason", [](const std::string& t, auto* cb) { Y::SpendCoins(1, t.c_str(), "", cb, nullptr); },
         [](std::string t) {
             // Spending sends its reason with underscores for spaces: "two words here" must arrive
             // as "two_words_here". Other characters still have to come through unchanged.
             std::replace(t.begin(), t.end(), ' ', '_');
             return t;
         }},
        {"WeeklyBoardId", "wc_id",
         [](const std::string& t, auto* cb) {
             Y::UpdateChallengeLeaderBoard(t.c_str(), "m", "a", 1, 1, 1, "g", 1, true, cb, nullptr);
         }},
        {"TimerBoardId", "gc_id",
         [](const std::string& t, auto* cb) {
             Y::UpdateChallengeLeaderBoard("w", "m", "a", 1, 1, 1, t.c_str(), 1, true, cb, nullptr);
         }},
        {"BoardId", "lb_id",
         [](const std::string& t, auto* cb) {
             Y::GetChallengeLeaderBoard(t.c_str(), {}, Y::LeaderboardBoard, false, cb, nullptr);
         }},
        {"CountedBoardId", "lb_id",
         [](const std::string& t, auto* cb) { Y::GetChallengePlayerCount(t.c_str(), cb, nullptr); }},
        {"MilestoneId", "ms_id",
         [](const std::string& t, auto* cb) { Y::GrantChallengeMilestoneReward(t.c_str(), {}, cb, nullptr); }},
        {"PropertyName", "prop", [](const std::string& t, auto* cb) { Y::Query(t.c_str(), cb, nullptr); }},
        {"BadgeOS", "os",
         [](const std::string& t, auto* cb) { Y::ResetNotificationBadge("tok", t.c_str(), cb, nullptr); }},
        {"UserName", "lookup_id", [](const std::string& t, auto* cb) { Y::LookupUserByName(t.c_str(), cb, nullptr); }},
        {"AccessToken", "fb_access_token",
         [](const std::string& t, auto* cb) {
             // The login call takes no token argument, so the text goes in through the shared
             // plug-in. The next test's SetUp replaces the plug-in's state, so the token does not
             // leak.
             gametest::ServerOpsTest::SocialNetwork().token = t;
             Y::DoFacebookLogin(cb, nullptr);
         }},
        {"ApnsToken", "token", [](const std::string& t, auto* cb) { Y::StoreAPNSToken(t.c_str(), cb, nullptr); }},
    };
    return fields;
}

struct Hostile {
    const char* name;
    const char* text;
};

// Each text breaks a query that is put together without escaping: the ampersand adds a second
// session_id, the hash starts a fragment, a plus is read back as a space. In the UTF-8 text, \x62
// stands in place of a plain b, which would be taken as one more hex digit of \xBC.
const Hostile kHostile[] = {
    {"Ampersand", "a&session_id=stolen"},
    {"Equals", "k=v"},
    {"Hash", "x#fragment"},
    {"Spaces", "two words here"},
    {"Utf8", "\xC3\xBC\x62\xC3\xA9r \xE2\x9C\x93"},
    {"PercentAndPlus", "50%+1"},
};

// The parameter is a pair of indexes, first into Fields(), then into kHostile. The order must
// match the one in Combine below.
class ServerOpsEscapingTest : public gametest::ServerOpsTest,
                              public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(ServerOpsEscapingTest, TheTextArrivesWholeInItsOwnParameter) {
    const Field& field = Fields()[std::get<0>(GetParam())];
    const std::string text = kHostile[std::get<1>(GetParam())].text;
    RequestRecorder recorder;
    field.call(text, &recorder);
    // Idleness is awaited, not a good result: the test judges what was sent, however the call
    // ended.
    ASSERT_TRUE(AwaitIdle());
    const auto received = Received();
    ASSERT_EQ(received.size(), 1u);
    const std::string& target = received[0].target;
    // The raw target is checked before decoding, as an unescaped hash or space can no longer be
    // told from an escaped one afterwards.
    EXPECT_EQ(target.find('#'), std::string::npos);
    EXPECT_EQ(target.find(' '), std::string::npos);
    // A multimap keeps repeated names, so a parameter sent twice shows in the count.
    std::multimap<std::string, std::string> params;
    httplib::detail::parse_query_text(target.substr(target.find('?') + 1), params);
    ASSERT_EQ(params.count(field.param), 1u) << target;
    EXPECT_EQ(params.find(field.param)->second, field.expected(text)) << target;
    EXPECT_EQ(params.count("k"), 0u);
    const auto session = params.find("session_id");
    // Not every call has to carry a session. Where one does, it must be the client's own and the
    // only one, which "a&session_id=stolen" would spoil if it were split.
    if (session != params.end()) {
        EXPECT_EQ(params.count("session_id"), 1u);
        EXPECT_EQ(session->second, GameSettings::GetSessionID());
    }
}

INSTANTIATE_TEST_SUITE_P(
    HostileTexts, ServerOpsEscapingTest,
    ::testing::Combine(::testing::Range<size_t>(0, Fields().size()), ::testing::Range<size_t>(0, std::size(kHostile))),
    [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
        // The indexes (3, 3), for example, give "SpendReason_Spaces".
        return std::string(Fields()[std::get<0>(info.param)].name) + "_" + kHostile[std::get<1>(info.param)].name;
    });

}  // namespace
