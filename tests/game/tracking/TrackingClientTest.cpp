// The game's tracking client against the loopback tracking service: identity, batches, and every
// count stored once through failed exchanges, lost replies and restarts of either side.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "ExperimentManager.h"
#include "GameSettings.h"
#include "TrackingFixture.h"
#include "UAWrapperSDK/AttributionClient.h"
#include "UAWrapperSDK/Tracker.h"
#include "YondelServer.h"
#include "tracking/TrackingApps.h"

namespace gametest {
namespace {

// Accepts lower case only. An empty text passes as well, so callers check the length on their own.
// The cast is needed because the character functions are undefined for negative values.
bool IsHex(const std::string& text) {
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Shows how often the attribution tracker reported a launch.
size_t AppOpens() {
    size_t opens = 0;
    for (const auto& event : AttributionClient::GetSentEvents()) opens += event.name == "AppOpen" ? 1 : 0;
    return opens;
}

// Builds the whole body for the counts first and second from a player without a login. Each call
// repeats the ids in its own arguments, with xid and SNUid the same here, while the application's
// token stands once after the list. The two braces that end the tail close the arguments and the
// call.
std::string ExpectedBatch(const std::string& xid) {
    const std::string tail = "\"xid\":\"" + xid + "\",\"overrideSnid\":\"24\",\"SNUid\":\"" + xid +
                             "\",\"logWithSNUid\":\"true\"}}";
    return "{\"calls\":[{\"method\":\"Track.logCount\",\"args\":{\"counter\":\"first\"," + tail +
           ",{\"method\":\"Track.logCount\",\"args\":{\"counter\":\"second\"," + tail +
           "],\"token\":{\"appId\":\"" + TrackingApps::kEditionC.id + "\",\"snId\":\"31\",\"secret\":\"" +
           TrackingApps::kEditionC.secret + "\"}}";
}

using TrackingClientTest = TrackingTest;

TEST_F(TrackingClientTest, AFirstLaunchRegistersRenewsTheTokenThenSendsTheWaitingCounts) {
    // A source that yields only sevens makes the generated password known beforehand: ten digits,
    // 7777777777.
    XTRackWebInterface::SetRandomSource([] { return 7u; });
    StartGame();
    web->AddCall(Count("first"));
    web->AddCall(Count("second"));
    ASSERT_TRUE(Settle());

    const std::vector<gameserver::Received> requests = TrackingRequests();
    // One request each for the registration, the token and the batch that holds both counts. The
    // first two carry their payload in the request target, the batch in its body.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(PayloadOf(requests[0].target),
              "{\"calls\":[{\"method\":\"Auth.registerDevice\",\"args\":{\"password\":\"7777777777\"}}]}");
    EXPECT_EQ(PayloadOf(requests[1].target),
              "{\"calls\":[{\"method\":\"Auth.issueToken\",\"args\":{\"appId\":\"" +
                  std::string(TrackingApps::kEditionC.id) + "\",\"password\":\"7777777777\",\"userId\":\"" +
                  GameSettings::GetAnonUserID() + "\"}}]}");
    EXPECT_EQ(requests[2].method, "POST");
    EXPECT_EQ(PayloadOf(requests[2].body), ExpectedBatch("20000000001"));

    EXPECT_EQ(GameSettings::GetXID(), 20000000001ULL);
    EXPECT_FALSE(GameSettings::GetAnonUserID().empty());
    EXPECT_EQ(GameSettings::GetAnonToken().size(), 32u);
    EXPECT_TRUE(IsHex(GameSettings::GetAnonToken()));
    // A token lasts 86400 seconds, one day, from the service's time.
    EXPECT_EQ(GameSettings::GetAnonTokenExpiry(), static_cast<unsigned long long>(kNow + 86400));
    EXPECT_EQ(GameSettings::GetAnonUserPassword(), "7777777777");
    // The new id is announced once, and by the end of the launch the attribution tracker is
    // running.
    EXPECT_EQ(xidEvents, std::vector<std::string>{"20000000001"});
    EXPECT_TRUE(Tracker::IsInitialized());
    EXPECT_EQ(AppOpens(), 1u);
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(TrackingClientTest, TheIssuedTokenLoadsTheServersVariants) {
    experiments.SetVariant("kd_viral_games", "3");
    StartGame();
    // The experiments are asked for only once the token is valid.
    ASSERT_TRUE(RunUntil([this] { return web->IsTokenValid(); }));
    ExperimentManager* manager = ExperimentManager::getInstance();
    manager->RPOXExperimentCall(0);
    ASSERT_TRUE(RunUntil([manager] { return manager->IsExperimentsLoaded(); }));
    EXPECT_EQ(manager->getExperimentValue(ExperimentManager::KD_VIRAL_GAMES), 3);
}

TEST_F(TrackingClientTest, CountsGoAHundredToABatchInTheOrderTheyWereMade) {
    StartGame();
    ASSERT_TRUE(Settle());
    const size_t before = TrackingRequests().size();
    QueueCounts(250);
    ASSERT_TRUE(Settle());
    // 250 counts make batches of 100, 100 and 50, so three more requests.
    EXPECT_EQ(TrackingRequests().size(), before + 3);
    std::vector<std::string> expected;
    for (int i = 0; i < 250; ++i) expected.push_back("c" + std::to_string(i));
    EXPECT_EQ(StoredCounters(), expected);
}

TEST_F(TrackingClientTest, AnExpiredTokenIsRenewed) {
    StartGame();
    ASSERT_TRUE(Settle());
    const std::string first = GameSettings::GetAnonToken();
    const size_t before = TrackingRequests().size();
    // The first token expires at exactly this second, and that already counts as expired. The new
    // one then lasts until kNow + 2 * 86400.
    serverNow = kNow + 86400;
    ASSERT_TRUE(RunUntil([&first] { return GameSettings::GetAnonToken() != first; }));
    // Some more frames, to show that a single renewal is enough and no second one follows.
    for (int frame = 0; frame < 8; ++frame) Frame();
    EXPECT_EQ(TrackingRequests().size(), before + 1);
    EXPECT_EQ(GameSettings::GetAnonTokenExpiry(), static_cast<unsigned long long>(kNow + 2 * 86400));
}

// Past 2038 the token the service issues is still seen as valid, and the counts go.
TEST_F(TrackingClientTest, CountsGoWhenTheServerTimeIsPastThirtyTwoBits) {
    // 2^31 is the first value past a signed 32-bit number. The shift is done on a long long,
    // because in a 32-bit int it would not fit.
    serverNow = (1LL << 31) + 100;
    StartGame();
    web->AddCall(Count("late"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), std::vector<std::string>{"late"});
    EXPECT_EQ(GameSettings::GetAnonTokenExpiry(), static_cast<unsigned long long>((1LL << 31) + 100 + 86400));
}

TEST_F(TrackingClientTest, NothingGoesOverAnotherSchemeThanTheConfiguredOne) {
    ScopedEnv secure("CC_TRACKING_SCHEME", "https");
    StartGame();
    web->AddCall(Count("kept"));
    // The queue cannot empty here, so the test runs a fixed number of frames and then checks that
    // nothing went out, not even a registration, and that the count still waits.
    for (int frame = 0; frame < 40; ++frame) Frame();
    EXPECT_TRUE(TrackingRequests().empty());
    EXPECT_EQ(GameSettings::GetXID(), 0u);
    EXPECT_TRUE(web->HasWaitingCalls());
}

TEST_F(TrackingClientTest, AGameRestartKeepsTheIdentityAndSendsNoRequestBeforeACount) {
    StartGame();
    ASSERT_TRUE(Settle());
    StopGame();
    const size_t before = TrackingRequests().size();

    StartGame();
    // Twenty idle frames must stay silent. The stored token is still valid, so the count added
    // afterwards needs just one request and neither a registration nor a renewal.
    for (int frame = 0; frame < 20; ++frame) Frame();
    EXPECT_EQ(TrackingRequests().size(), before);
    web->AddCall(Count("later"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(TrackingRequests().size(), before + 1);
    EXPECT_EQ(GameSettings::GetXID(), 20000000001ULL);
    EXPECT_EQ(Devices(), 1);
    // The id is announced again at the second start, with the same value as at the first.
    EXPECT_EQ(xidEvents, (std::vector<std::string>{"20000000001", "20000000001"}));
    EXPECT_EQ(AppOpens(), 1u);
}

TEST_F(TrackingClientTest, AStoredIdWithoutPasswordRegistersAgainAndKeepsItsId) {
    // Only the id is stored, with no password or token beside it. The client has to register a
    // device, but the id it already holds wins over a new one, and the count is stored under it.
    GameSettings::SetXID(20000000777ULL);
    StartGame();
    web->AddCall(Count("kept"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Devices(), 1);
    EXPECT_EQ(GameSettings::GetXID(), 20000000777ULL);
    EXPECT_TRUE(web->IsTokenValid());
    ASSERT_EQ(Stored().size(), 1u);
    EXPECT_EQ(Stored()[0].player, "20000000777");
}

}  // namespace
}  // namespace gametest
