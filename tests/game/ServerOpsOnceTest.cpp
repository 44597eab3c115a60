// A call the server carried out is applied once, whatever became of its reply: appends, coin spending
// and blob creation against the loopback server's faults, seen in the server's state and in the
// requester's callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ConnectionGate.h"
#include "GameSettings.h"
#include "ServerBlob.h"
#include "ServerOpsFixture.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "engine/network/NetworkTestSupport.h"

namespace {

using gameserver::FaultKind;
using gametest::RequestRecorder;
using Y = YondelServer;

// In the first two the server does the work and the client gets no reply or an error; in the third
// the connections fail before the server sees anything.
enum class Trouble { CarryOutThenDropReply, CarryOutThenServerError, RefusedThreeTimes };

// Adds helpers that make one call and wait for it, and others that read the server's state back as
// short strings. The tables' rows are built from these and compare the strings with what a single
// application leaves.
class ServerOpsOnceTest : public gametest::ServerOpsTest {
protected:
    // The client reaches the server through a gate that can refuse connections.
    void SetUp() override {
        // The base comes first, as the gate needs the port of a running server. The account is
        // therefore made over the direct connection.
        gametest::ServerOpsTest::SetUp();
        const std::string base = server->BaseURL();
        // The port follows the last colon, since the scheme has one as well: a base ending in
        // ":5123" gives 5123.
        gate = std::make_unique<gametest::ConnectionGate>(std::stoi(base.substr(base.rfind(':') + 1)));
        gateMain = std::make_unique<gametest::ScopedEnv>("CC_SERVER_MAIN_URL", gate->BaseURL().c_str());
        gateData =
            std::make_unique<gametest::ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", gate->BaseURL().c_str());
        // The addresses have changed, so the client is initialised again, and its name, key and
        // device id are set again after that.
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
    }

public:
    // Used by the table's rows.
    ServerBlob* NewBlob(const char* name, const std::string& data = "") {
        auto* blob = new ServerBlob(userId, "%s", name);
        blob->SetData(data);
        return blob;
    }

    // The recorder lives only in this function, so the reply has to arrive before it returns. The
    // result is handed back by value.
    gametest::Seen Run(const std::function<void(IRequestCallBack*)>& start,
                       const std::function<void(YondelServerOp*)>& onCallback = nullptr) {
        RequestRecorder recorder;
        recorder.onCallback = onCallback;
        start(&recorder);
        EXPECT_TRUE(Await(recorder));
        return recorder.seen;
    }

    // Text and revision in one string: "A@2" is the text A at revision 2. A read that fails gives
    // "none".
    std::string BlobOnServer(const char* name) {
        const gametest::Seen read = Run([this, name](auto* cb) { Y::ReadBlob(NewBlob(name), cb, nullptr); });
        if (read.result != 1) return "none";
        return read.blobData + "@" + std::to_string(read.blobRevision);
    }

    // Coins the player holds on the server before the call.
    void GiveCoins(long long coins) { server->SetCoins(static_cast<long long>(userId), coins); }

    // Gives "-1" if the call fails or the reply lacks the balance, which no row expects.
    std::string CoinsOnServer() {
        long long coins = -1;
        Run([](auto* cb) { Y::GetCurrencyBalance(cb, nullptr); },
            [&coins](YondelServerOp* op) {
                if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard"))
                    coins = op->reply["gc_mqhr_hard"].GetInt64();
            });
        return std::to_string(coins);
    }

protected:
    // Must run after the row's preparation, whose own requests would otherwise use up the fault
    // and be counted as received.
    void Arm(Trouble trouble) {
        server->ClearReceived();
        if (trouble == Trouble::CarryOutThenDropReply)
            server->GetFaults().Add({FaultKind::CarryOutThenDropReply});
        if (trouble == Trouble::CarryOutThenServerError)
            server->GetFaults().Add({FaultKind::CarryOutThenServerError});
        // The gate refuses, not the server, so these attempts do not show in the server's log.
        if (trouble == Trouble::RefusedThreeTimes) gate->Refuse(3);
    }

    std::unique_ptr<gametest::ConnectionGate> gate;
    std::unique_ptr<gametest::ScopedEnv> gateMain;
    std::unique_ptr<gametest::ScopedEnv> gateData;
};

// A call to be tried under each trouble. The functions get the fixture as an argument, because the
// table is shared and outlives any one test.
struct CallCase {
    const char* name;
    // Brings the server to the state the call starts from.
    std::function<void(ServerOpsOnceTest&)> prepare;
    std::function<void(ServerOpsOnceTest&, IRequestCallBack*)> start;
    // What the server holds afterwards, and what it must hold after one application.
    std::function<std::string(ServerOpsOnceTest&)> state;
    std::string once;
};

// The expected states tell one application from two: 40 coins less 10 leave 30, where a second
// spend would leave 20. The appended blob is at revision 1 when created and at 2 after one append.
const std::vector<CallCase>& Calls() {
    static const std::vector<CallCase> calls = {
        {"Append",
         [](ServerOpsOnceTest& t) {
             // An append needs a blob to add to, so an empty one is created first.
             t.Run([&t](auto* cb) { Y::CreateBlob(t.NewBlob("commandqueue"), cb, nullptr); });
         },
         [](ServerOpsOnceTest& t, IRequestCallBack* cb) {
             Y::AppendBlob(t.NewBlob("commandqueue", "A"), cb, nullptr);
         },
         [](ServerOpsOnceTest& t) { return t.BlobOnServer("commandqueue"); }, "A@2"},
        {"SpendCoins",
         [](ServerOpsOnceTest& t) { t.GiveCoins(40); },
         [](ServerOpsOnceTest&, IRequestCallBack* cb) {
             Y::SpendCoins(10, "refresh word", "word", cb, nullptr);
         },
         [](ServerOpsOnceTest& t) { return t.CoinsOnServer(); }, "30"},
        {"CreateBlob", [](ServerOpsOnceTest&) {},
         [](ServerOpsOnceTest& t, IRequestCallBack* cb) {
             Y::CreateBlob(t.NewBlob("game_1", "x"), cb, nullptr);
         },
         [](ServerOpsOnceTest& t) { return t.BlobOnServer("game_1"); }, "x@1"},
    };
    return calls;
}

// What the requester and the server each see of a trouble, the same for all calls in the table.
struct TroubleCase {
    const char* name;
    Trouble trouble;
    // The one outcome the requester hears, and the requests that reach the server.
    int result;
    int errorCode;
    // Requests that got through to the server. Three refusals followed by a success count as 1.
    size_t received;
};

// A server error is a reply, so it is reported and not sent again: one request and result 3,
// though the work was done. A lost reply is sent again and ends well.
const std::vector<TroubleCase>& Troubles() {
    static const std::vector<TroubleCase> troubles = {
        // The transport sends again; the server answers the repeat with the first reply.
        {"CarryOutThenDropReply", Trouble::CarryOutThenDropReply, 1, Y::ErrorNone, 2},
        {"CarryOutThenServerError", Trouble::CarryOutThenServerError, 3, Y::ErrorServer, 1},
        {"RefusedThreeTimes", Trouble::RefusedThreeTimes, 1, Y::ErrorNone, 1},
    };
    return troubles;
}

// The first index picks the call, the second the trouble, in the order given to Combine.
class ServerOpsOnceTableTest : public ServerOpsOnceTest,
                               public ::testing::WithParamInterface<std::tuple<size_t, size_t>> {};

TEST_P(ServerOpsOnceTableTest, TheServerHoldsOneApplicationAndTheRequesterHearsOnce) {
    const CallCase& call = Calls()[std::get<0>(GetParam())];
    const TroubleCase& trouble = Troubles()[std::get<1>(GetParam())];
    call.prepare(*this);
    Arm(trouble.trouble);
    RequestRecorder recorder;
    call.start(*this, &recorder);
    ASSERT_TRUE(Await(recorder));
    // Runs on for a while after the first callback, so that a second one or a late resend would be
    // counted.
    cctest::pumpFrames(20);
    EXPECT_EQ(recorder.seen.calls, 1);
    EXPECT_EQ(recorder.seen.result, trouble.result);
    EXPECT_EQ(recorder.seen.errorCode, trouble.errorCode);
    EXPECT_EQ(server->GetReceived().size(), trouble.received);
    if (trouble.trouble == Trouble::RefusedThreeTimes) {
        // Shows that the refusals really happened and the call did not simply succeed at once.
        EXPECT_EQ(gate->Refused(), 3);
    }
    // The state is read last, because reading it makes requests of its own that would raise the
    // received count.
    EXPECT_EQ(call.state(*this), call.once);
}

INSTANTIATE_TEST_SUITE_P(AppendSpendCreate, ServerOpsOnceTableTest,
                         ::testing::Combine(::testing::Range<size_t>(0, Calls().size()),
                                            ::testing::Range<size_t>(0, Troubles().size())),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, size_t>>& info) {
                             // The indexes (0, 0) give "Append_CarryOutThenDropReply".
                             return std::string(Calls()[std::get<0>(info.param)].name) + "_" +
                                    Troubles()[std::get<1>(info.param)].name;
                         });

// Two creations must differ in their ids, or the second could be taken for a repeat of the first.
// A read changes nothing and goes without one.
TEST_F(ServerOpsOnceTest, EachCallHasItsOwnRequestIdThatReadsDoNotCarry) {
    Run([this](auto* cb) { Y::CreateBlob(NewBlob("game_1", "x"), cb, nullptr); });
    Run([this](auto* cb) { Y::CreateBlob(NewBlob("game_2", "y"), cb, nullptr); });
    Run([this](auto* cb) { Y::ReadBlob(NewBlob("game_1"), cb, nullptr); });
    const auto received = server->GetReceived();
    ASSERT_EQ(received.size(), 3u);
    const auto idOf = [](const std::string& target) {
        const size_t at = target.find("&request_id=");
        // "&request_id=" has 12 characters. The rest of the target is taken as the id, so the
        // length check below also requires it to be the last parameter.
        return at == std::string::npos ? std::string() : target.substr(at + 12);
    };
    EXPECT_EQ(idOf(received[0].target).size(), 32u);
    EXPECT_NE(idOf(received[0].target), idOf(received[1].target));
    EXPECT_EQ(idOf(received[2].target), "");
}

TEST_F(ServerOpsOnceTest, ACallThatNeverGetsAReplyEndsOnceWithoutOne) {
    Run([this](auto* cb) { Y::CreateBlob(NewBlob("commandqueue"), cb, nullptr); });
    server->ClearReceived();
    // The first send is carried out and loses its reply, then each resend loses its reply too, so
    // the client runs out of tries.
    server->GetFaults().Add({FaultKind::CarryOutThenDropReply});
    server->GetFaults().Add({FaultKind::DropReply}, WebRequest::kMaxResends);
    RequestRecorder recorder;
    Y::AppendBlob(NewBlob("commandqueue", "A"), &recorder, nullptr);
    ASSERT_TRUE(Await(recorder));
    cctest::pumpFrames(20);
    EXPECT_EQ(recorder.seen.calls, 1);
    // Result 5 sets a call without any reply apart from one the server answered with an error,
    // which gives 3.
    EXPECT_EQ(recorder.seen.result, 5);
    // The first send and each permitted resend reached the server.
    EXPECT_EQ(server->GetReceived().size(), 1u + WebRequest::kMaxResends);
    // The caller reads the state back and finds the call carried out once.
    EXPECT_EQ(BlobOnServer("commandqueue"), "A@2");
}

}  // namespace
