// A request id the server has seen is answered with the first reply and changes nothing, as the
// server's own blobs show.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "GameServerFixture.h"
#include "support/WaitBudget.h"

namespace {

// A call held by its fault: `holding` is set once it waits, and it goes on once `release` is.
struct HeldCall {
    std::promise<void> holding;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gameserver::Fault Fault(gameserver::FaultKind kind) {
        return {kind, 0, [this, released = released] {
                    holding.set_value();
                    released.wait();
                }};
    }
};

class RepeatedCallsTest : public gameservertest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        const gameservertest::Login login = CreateAccount("a%40b.test");
        ASSERT_FALSE(login.session.empty());
        session = login.session;
        user = std::to_string(login.userId);
        ASSERT_EQ(Post("create", "", "").first, 200);
    }

    // A blob call on the player's queue; the status and body of the reply, or 0 when none came.
    std::pair<int, std::string> Post(const std::string& call, const std::string& requestId,
                                     const std::string& body) {
        httplib::Client client("127.0.0.1", port);
        std::string target = "/mobile_controller/blob/" + call +
                             "?app_name=vellorymobile&sku=paid&v=1&key=" + user +
                             "%3Aqueue&bucket=&session_id=" + session;
        if (!requestId.empty()) target += "&request_id=" + requestId;
        const auto reply = client.Post(target.c_str(), body, "application/octet-stream");
        if (!reply) return {0, ""};
        return {reply->status, reply->body};
    }

    std::string Queue() {
        httplib::Client client("127.0.0.1", port);
        const auto reply =
            client.Get(("/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" + user +
                        "%3Aqueue&bucket=&session_id=" + session)
                           .c_str());
        return reply ? reply->body + "@" + reply->get_header_value("blob-revision") : "no reply";
    }

    std::string session;
    std::string user;
};

TEST_F(RepeatedCallsTest, ARepeatedIdGetsTheFirstReplyAndAppliesNothing) {
    const auto first = Post("append", "id-1", "A");
    const auto repeat = Post("append", "id-1", "A");
    EXPECT_EQ(repeat, first);
    EXPECT_EQ(Queue(), "A@2");
    // Another id, or none, is another call.
    EXPECT_NE(Post("append", "id-2", "B"), first);
    Post("append", "", "C");
    Post("append", "", "C");
    EXPECT_EQ(Queue(), "ABCC@5");
}

TEST_F(RepeatedCallsTest, ARepeatWhileTheFirstIsCarriedOutWaitsForIt) {
    HeldCall held;
    server->GetFaults().Add(held.Fault(gameserver::FaultKind::Hold));
    std::pair<int, std::string> first;
    std::thread firstCall([&] { first = Post("append", "id-1", "A"); });
    held.holding.get_future().wait();
    std::pair<int, std::string> repeat;
    std::thread repeatCall([&] { repeat = Post("append", "id-1", "A"); });
    const bool waited = cctest::waitUntil([&] { return server->GetRequestLedger().Waiting() == 1; });
    held.release.set_value();
    firstCall.join();
    repeatCall.join();
    EXPECT_TRUE(waited);
    EXPECT_EQ(first.first, 200);
    EXPECT_EQ(repeat, first);
    EXPECT_EQ(Queue(), "A@2");
}

TEST_F(RepeatedCallsTest, OnlyTheNewestIdsAreKept) {
    Post("append", "oldest", "A");
    for (size_t i = 0; i < gameserver::RequestLedger::kKeptPerUser; ++i)
        Post("append", "id-" + std::to_string(i), "");
    Post("append", "oldest", "A");
    EXPECT_EQ(Queue().substr(0, 3), "AA@");
}

// The file drops the replies beyond the newest a batch at a time: one it still holds answers no repeat,
// and the call carried out again keeps its new reply, which answers a repeat after a restart.
TEST_F(RepeatedCallsTest, AnIdCarriedOutAgainAfterFallingBehindIsKeptAnew) {
    Post("append", "oldest", "A");
    for (size_t i = 0; i < gameserver::RequestLedger::kKeptPerUser; ++i)
        Post("append", "id-" + std::to_string(i), "");
    Post("append", "oldest", "A");
    Restart();
    Post("append", "oldest", "A");
    EXPECT_EQ(Queue().substr(0, 3), "AA@");
}

TEST_F(RepeatedCallsTest, FaultsThatCarryTheCallOutStillApplyItOnce) {
    server->GetFaults().Add({gameserver::FaultKind::CarryOutThenDropReply});
    EXPECT_EQ(Post("append", "id-1", "A").first, 0);
    server->GetFaults().Add({gameserver::FaultKind::CarryOutThenServerError});
    EXPECT_EQ(Post("append", "id-2", "B").first, 500);
    EXPECT_EQ(Queue(), "AB@3");
    const auto repeat = Post("append", "id-1", "A");
    EXPECT_EQ(repeat.first, 200);
    EXPECT_NE(repeat.second.find("\"blob-revision\":2"), std::string::npos) << repeat.second;
    EXPECT_EQ(Queue(), "AB@3");
}

// A held call whose reply is then lost: nothing is carried out until it is released, then it is, once.
TEST_F(RepeatedCallsTest, AHeldCallIsCarriedOutOnlyOnceReleasedAndItsReplyLost) {
    HeldCall held;
    server->GetFaults().Add(held.Fault(gameserver::FaultKind::HoldThenDropReply));
    std::pair<int, std::string> answer{-1, ""};
    std::thread call([&] { answer = Post("append", "id-1", "A"); });
    held.holding.get_future().wait();
    EXPECT_EQ(Queue(), "@1");
    held.release.set_value();
    call.join();
    EXPECT_EQ(answer.first, 0);
    EXPECT_EQ(Queue(), "A@2");
    EXPECT_EQ(Post("append", "id-1", "A").first, 200);
    EXPECT_EQ(Queue(), "A@2");
}

}  // namespace
