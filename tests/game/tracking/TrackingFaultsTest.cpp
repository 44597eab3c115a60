// Every count reaches the tracking service once, in order, whatever goes wrong with an exchange.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ExperimentManager.h"
#include "GameSettings.h"
#include "TrackingFixture.h"
#include "base/Director.h"
#include "support/DirectorEnd.h"
#include "tracking/TrackingApps.h"
#include "tracking/TrackingLimits.h"

namespace gametest {
namespace {

struct BatchFault {
    const char* name;
    gameserver::FaultKind kind;
    // How many exchanges in a row meet it: six outlast the transport's own resends.
    int calls;
};

class BatchFaultTest : public TrackingTest, public ::testing::WithParamInterface<BatchFault> {};

// The count sent afterwards shows that the queue moves on after the fault and that the failed
// batch is not sent in again behind it.
TEST_P(BatchFaultTest, TheBatchIsStoredOnceInOrder) {
    StartGame();
    ASSERT_TRUE(Settle());
    // The fault is added only after the first Settle, so the registration and the token request
    // pass and the batch is what meets it.
    server->GetFaults().Add({GetParam().kind}, GetParam().calls);
    QueueCounts(3);
    ASSERT_TRUE(Settle());
    web->AddCall(Count("after"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"c0", "c1", "c2", "after"}));
}

// In the CarriedOut cases the service has already stored the batch when the answer is lost. The
// client cannot know this and sends it again, so the service must recognise the repeat.
INSTANTIATE_TEST_SUITE_P(
    Faults, BatchFaultTest,
    ::testing::Values(BatchFault{"ServerError", gameserver::FaultKind::ServerError, 1},
                      BatchFault{"TruncatedReply", gameserver::FaultKind::TruncateBody, 1},
                      BatchFault{"CarriedOutReplyDropped", gameserver::FaultKind::CarryOutThenDropReply, 1},
                      BatchFault{"CarriedOutEveryReplyDropped", gameserver::FaultKind::CarryOutThenDropReply,
                                 6},
                      BatchFault{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError, 3},
                      BatchFault{"ConnectionDropped", gameserver::FaultKind::DropReply, 6}),
    [](const ::testing::TestParamInfo<BatchFault>& info) { return std::string(info.param.name); });

using TrackingFaultsTest = TrackingTest;

TEST_F(TrackingFaultsTest, ARefusedBatchIsDroppedAndLaterCountsGo) {
    StartGame();
    ASSERT_TRUE(Settle());
    // A method the service does not know: the client cannot tell.
    XCall unknown("Track.logFoo", true);
    unknown.AddArg("counter", "x");
    web->AddCall(unknown);
    // Settling shows that a refusal is final. If the refused call were tried again without end,
    // the two counts queued next would be stuck behind it.
    ASSERT_TRUE(Settle());
    QueueCounts(2);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"c0", "c1"}));
}

TEST_F(TrackingFaultsTest, ABatchCarriedOutBeforeTheServerRestartsIsStoredOnce) {
    StartGame();
    ASSERT_TRUE(Settle());
    // Cleared so that the wait below sees the end of this batch and not one from the launch.
    starts.clear();
    ends.clear();
    server->GetFaults().Add({gameserver::FaultKind::CarryOutThenDropReply}, 6);
    QueueCounts(2);
    // The transport gave up on the batch; the client waits a second before it goes again.
    ASSERT_TRUE(RunUntil([this] { return ends.size() == 1; }));
    // The service holds both counts by now, although the client has had no answer and still plans
    // to send them.
    ASSERT_EQ(StoredCounters().size(), 2u);
    // The service has to come back on the same port, because the running game goes on using the
    // address it started with.
    const int oldPort = port;
    StopServer();
    ASSERT_TRUE(StartServer(oldPort));
    // The batch goes out again to a service that has restarted in between, so what it knows of
    // handled batches must outlive the restart, or c0 and c1 would be stored twice.
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"c0", "c1"}));
}

// The player who made a count, as its stored arguments name him.
std::string MakerOf(const StoredCall& call) {
    const std::string key = "\"SNUid\":\"";
    const size_t at = call.args.find(key);
    // Gives an empty text when the key is missing, which matches no player and so fails the
    // caller's check.
    if (at == std::string::npos) return "";
    const size_t start = at + key.size();
    // The value runs to the next quote, which is enough for ids made of digits: "SNUid":"42" gives
    // 42.
    return call.args.substr(start, call.args.find('"', start) - start);
}

// Counts made while the service is away wait in the queue; a logout and another login before they go
// leave each under the ids of the player who made it.
TEST_F(TrackingFaultsTest, EachCountGoesUnderTheIdsOfThePlayerWhoMadeIt) {
    const int oldPort = port;
    // The service is stopped before the game starts, so not even the registration can go through
    // and all five counts have to wait.
    StopServer();
    StartGame();
    GameSettings::SetMobileUserID(42);
    GameSettings::SetIsLoggedIn(true);
    for (int i = 0; i < 3; ++i) web->AddCall(Count("of42_" + std::to_string(i)));
    // Frames pass while 42 is still logged in. The ids must be fixed to these counts by the time
    // of the logout, and not looked up when they are sent.
    for (int i = 0; i < 8; ++i) Frame();
    GameSettings::SetIsLoggedIn(false);
    GameSettings::SetMobileUserID(0);
    GameSettings::SetMobileUserID(77);
    GameSettings::SetIsLoggedIn(true);
    for (int i = 0; i < 2; ++i) web->AddCall(Count("of77_" + std::to_string(i)));
    ASSERT_TRUE(StartServer(oldPort));
    ASSERT_TRUE(Settle());
    const std::vector<StoredCall> stored = Stored();
    ASSERT_EQ(stored.size(), 5u);
    for (const StoredCall& call : stored) {
        // The counter's prefix tells who made the count, and both SNUid and primaryXid have to
        // name that same player.
        const std::string made = call.args.find("of42_") != std::string::npos ? "42" : "77";
        EXPECT_EQ(MakerOf(call), made) << call.args;
        EXPECT_NE(call.args.find("\"primaryXid\":\"" + made + "\""), std::string::npos) << call.args;
    }
}

TEST_F(TrackingFaultsTest, ARegistrationWhoseRepliesAreLostKeepsItsId) {
    // Every exchange of the first registration is carried out and its reply lost. The client has
    // to repeat it in a way the service recognises, or there would be a second device with another
    // id.
    server->GetFaults().Add({gameserver::FaultKind::CarryOutThenDropReply}, 6);
    StartGame();
    web->AddCall(Count("once"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Devices(), 1);
    EXPECT_EQ(GameSettings::GetXID(), 20000000001ULL);
    EXPECT_EQ(StoredCounters(), std::vector<std::string>{"once"});
}

TEST_F(TrackingFaultsTest, ARenewalAnswered500GoesAgainAfterASecondAndTheVariantsLoad) {
    experiments.SetVariant("kd_viral_games", "2");
    // The registration passes; the renewal that follows it is answered 500.
    server->GetFaults().Add({gameserver::FaultKind::Delay});
    // Faults are used up in the order they were added, one for each exchange, so the Delay is
    // spent on the registration and this one meets the renewal.
    server->GetFaults().Add({gameserver::FaultKind::ServerError});
    StartGame();
    ASSERT_TRUE(RunUntil([this] { return web->IsTokenValid(); }));
    ASSERT_EQ(ends.size(), 2u);
    ASSERT_EQ(starts.size(), 1u);
    // The one recorded start must follow the first recorded end by a second, give or take a frame.
    EXPECT_NEAR(starts[0] - ends[0], 1.0f, kFrameSeconds);
    // The registration, the renewal that failed and the one that worked.
    EXPECT_EQ(TrackingRequests().size(), 3u);
    ExperimentManager* manager = ExperimentManager::getInstance();
    manager->RPOXExperimentCall(0);
    ASSERT_TRUE(RunUntil([manager] { return manager->IsExperimentsLoaded(); }));
    EXPECT_EQ(manager->getExperimentValue(ExperimentManager::KD_VIRAL_GAMES), 2);
}

TEST_F(TrackingFaultsTest, AnOutageLongerThanEveryWaitEndsWithEveryCountSentOnce) {
    StartGame();
    ASSERT_TRUE(Settle());
    const int oldPort = port;
    StopServer();
    starts.clear();
    ends.clear();
    QueueCounts(3, "down");
    // The waits of 1, 2, 4, 8, 16, 32 and 60 seconds add up to 123, so 150 seconds of frames leave
    // room for all of them.
    for (float t = 0; t < 150; t += kFrameSeconds) Frame();
    // One request at a time, each after the last one failed and the wait doubled, up to a minute.
    ASSERT_GE(starts.size(), 7u);
    const float waits[] = {1, 2, 4, 8, 16, 32, 60};
    // Checks the seven waits between the first eight starts. The second condition ends the loop
    // early if only seven starts were recorded.
    for (size_t i = 0; i + 1 < 8 && i + 1 < starts.size(); ++i) {
        ASSERT_LT(i, ends.size());
        // The next request must not start before the last one has ended.
        EXPECT_GE(starts[i + 1], ends[i]);
        EXPECT_NEAR(starts[i + 1] - ends[i], waits[i], kFrameSeconds) << "wait " << i;
    }
    // The counts from the outage are still waiting when the new ones join them, and have to be
    // stored ahead of them.
    ASSERT_TRUE(StartServer(oldPort));
    QueueCounts(2, "up");
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"down0", "down1", "down2", "up0", "up1"}));
}

TEST_F(TrackingFaultsTest, AQueueOfAThousandDropsLaterCallsAndSaysHowManyOnce) {
    const int oldPort = port;
    StopServer();
    StartGame();
    // The capture begins before the queue fills, so a message written at any point of the overflow
    // is seen.
    testing::internal::CaptureStdout();
    // These fill the queue exactly. The 5 and the 3 that follow find no room and are dropped over
    // two frames, yet the log gives them as one sum of 8.
    QueueCounts(1000, "q");
    Frame();
    QueueCounts(5, "late");
    Frame();
    QueueCounts(3, "later");
    Frame();
    ASSERT_TRUE(StartServer(oldPort));
    ASSERT_TRUE(Settle());
    // Once the queue has emptied it takes calls again, so 1000 counts and this one are stored.
    web->AddCall(Count("next"));
    ASSERT_TRUE(Settle());
    const std::string logs = testing::internal::GetCapturedStdout();
    const std::vector<std::string> stored = StoredCounters();
    ASSERT_EQ(stored.size(), 1001u);
    EXPECT_EQ(stored.front(), "q0");
    EXPECT_EQ(stored[999], "q999");
    EXPECT_EQ(stored.back(), "next");
    const std::string line = "tracking: 8 calls were dropped while the queue was full";
    EXPECT_NE(logs.find(line), std::string::npos) << logs;
    // The first and the last match are at the same place, so the message was written only once.
    EXPECT_EQ(logs.find("were dropped"), logs.rfind("were dropped"));
}

TEST_F(TrackingFaultsTest, NoLogLineHoldsThePasswordTheTokenTheSecretOrAPayload) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The Delay lets the registration pass and the error meets the token renewal, so the logs also
    // cover a failing exchange, where a client is most likely to write down what it sent.
    server->GetFaults().Add({gameserver::FaultKind::Delay});
    server->GetFaults().Add({gameserver::FaultKind::ServerError});
    StartGame();
    web->AddCall(Count("marker-7f3a"));
    ASSERT_TRUE(Settle());
    // Now a batch gets a reply that is cut short, which puts the marker itself through a failure.
    server->GetFaults().Add({gameserver::FaultKind::TruncateBody});
    web->AddCall(Count("marker-9c2e"));
    ASSERT_TRUE(Settle());
    const std::string logs = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    // Both markers were stored, so they did pass through the client, and their absence from the
    // logs means something.
    ASSERT_EQ(StoredCounters(), (std::vector<std::string>{"marker-7f3a", "marker-9c2e"}));
    for (const std::string& secret :
         {GameSettings::GetAnonUserPassword(), GameSettings::GetAnonToken(), GameSettings::GetAnonUserID(),
          std::string(TrackingApps::kEditionC.secret), std::string("marker-"), std::string("payload")}) {
        // An empty text is found at position 0 of any log, so it would fail the next check for the
        // wrong reason.
        ASSERT_FALSE(secret.empty());
        EXPECT_EQ(logs.find(secret), std::string::npos) << secret;
    }
}

// Texts of quotes: each character is sent as six bytes, so that forty such calls hold more bytes than
// one batch may.
XCall QuotedCount(const std::string& counter, size_t quotes, int texts) {
    XCall call("Track.logCount", true);
    call.AddArg("counter", counter);
    for (int i = 0; i < texts; ++i) call.AddArg("q" + std::to_string(i), std::string(quotes, '"'));
    return call;
}

TEST_F(TrackingFaultsTest, CountsTooLargeForOneBatchGoInSeveralEachWithinTheLimit) {
    StartGame();
    ASSERT_TRUE(Settle());
    std::vector<std::string> expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back("big" + std::to_string(i));
        // 5 texts of 1000 quotes at six bytes each make about 30000 bytes for one call and 1.2
        // million for all forty.
        web->AddCall(QuotedCount(expected.back(), 1000, 5));
    }
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), expected);
    const std::vector<std::string> bodies = BatchBodies();
    // The limit holds for the whole body as sent, with the token and the brackets around the calls
    // included.
    EXPECT_GE(bodies.size(), 2u);
    for (const std::string& body : bodies) EXPECT_LE(body.size(), TrackingLimits::kMaxBatchBytes);
}

TEST_F(TrackingFaultsTest, ACallTooLargeToGoEvenAloneIsDroppedAndTheCallsAroundItGo) {
    StartGame();
    ASSERT_TRUE(Settle());
    testing::internal::CaptureStdout();
    web->AddCall(Count("before"));
    // 200000 quotes at six bytes each come to 1.2 million bytes in this one call, about as much as
    // the forty calls of the test above together.
    web->AddCall(QuotedCount("huge", 200000, 1));
    web->AddCall(Count("after"));
    ASSERT_TRUE(Settle());
    const std::string logs = testing::internal::GetCapturedStdout();
    // The call is given up with a log line and not kept at the head of the queue, where it would
    // hold back the count behind it.
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"before", "after"}));
    EXPECT_NE(logs.find("tracking: a call the service cannot take was dropped"), std::string::npos) << logs;
}

// One call's extra arguments: how many texts are added and how long each of them is.
struct BeyondLimitsCase {
    const char* name;
    int texts;
    size_t textBytes;
};

class BeyondLimitsTest : public TrackingTest, public ::testing::WithParamInterface<BeyondLimitsCase> {};

TEST_P(BeyondLimitsTest, TheCallIsDroppedAloneAndTheCallsOfItsFrameGo) {
    StartGame();
    ASSERT_TRUE(Settle());
    testing::internal::CaptureStdout();
    web->AddCall(Count("before"));
    XCall call = Count("beyond");
    // With 58 texts, the counter and the six arguments reserved for sending, the first case comes
    // to 65. The second stays far below that and fails by a single byte of text.
    for (int i = 0; i < GetParam().texts; ++i)
        call.AddArg("k" + std::to_string(i), std::string(GetParam().textBytes, 'v'));
    web->AddCall(call);
    // The three calls are made without a frame between them, so turning away everything from that
    // frame would lose the two good ones as well.
    web->AddCall(Count("after"));
    ASSERT_TRUE(Settle());
    const std::string logs = testing::internal::GetCapturedStdout();
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"before", "after"}));
    EXPECT_NE(logs.find("tracking: a call the service cannot take was dropped"), std::string::npos) << logs;
}

// A count has its counter beside the texts given here, and is counted with the most arguments added
// at send time (six).
INSTANTIATE_TEST_SUITE_P(Calls, BeyondLimitsTest,
                         ::testing::Values(BeyondLimitsCase{"TooManyArguments", 58, 1},
                                           BeyondLimitsCase{"ATextOverAKibibyte", 1, 1025}),
                         [](const ::testing::TestParamInfo<BeyondLimitsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TrackingFaultsTest, ACallAtTheLimitsGoes) {
    StartGame();
    ASSERT_TRUE(Settle());
    XCall call = Count("full");
    // 57 texts, the counter and the six reserved arguments make 64, one less than the case refused
    // above. Each text has the full 1024 bytes, so both limits are met at once.
    for (int i = 0; i < 57; ++i) call.AddArg("k" + std::to_string(i), std::string(1024, 'v'));
    web->AddCall(call);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"full"}));
}

TEST_F(TrackingFaultsTest, CallsOfTheFrameTheGameEndsInAreSentAfterTheNextStart) {
    StartGame();
    ASSERT_TRUE(Settle());
    // No frame runs after this call, so the client has had no update in which to send it. It has
    // to be saved when the game ends and picked up by the next start.
    web->AddCall(Count("last"));
    // The game ends: the director's reset, and nothing of the client runs after it.
    cctest::tellTheGamesEnd();
    StopGame();
    StartGame();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(StoredCounters(), (std::vector<std::string>{"last"}));
}

TEST_F(TrackingFaultsTest, TheQueueFileHoldsNoSecretWhileABatchWaits) {
    StartGame();
    ASSERT_TRUE(Settle());
    StopServer();
    QueueCounts(3, "waiting");
    // Gives the client frames in which to write the waiting counts to its queue file. The file is
    // read only after the game has stopped.
    Frame();
    Frame();
    StopGame();
    std::string bytes;
    // SQLite may keep recent writes in the -wal file beside the database, so both are searched. If
    // one of them does not exist, it adds no bytes.
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream file(writable.path() + "tracking.db3" + suffix, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    // Proves that the waiting counts really are in these bytes. Without it the two checks below
    // would also pass on a wrong or empty file.
    ASSERT_NE(bytes.find("waiting2"), std::string::npos);
    EXPECT_EQ(bytes.find(TrackingApps::kEditionC.secret), std::string::npos);
    EXPECT_EQ(bytes.find(GameSettings::GetAnonToken()), std::string::npos);
}

}  // namespace
}  // namespace gametest
