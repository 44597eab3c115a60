// What the server answered, paid and numbered is kept in its file: after a restart a repeated request
// id still gets its first reply, a paid milestone pays no more, and push ids keep growing.
#include <string>

#include "GameServerFixture.h"
#include "Storage.h"

namespace {

using namespace gameservertest;

class RestartTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        gameserver::Challenge challenge;
        challenge.drawings.push_back({"1:wc1", "artist", 1, 5, "t"});
        challenge.milestones.push_back({1, 1, 2});
        options.challenge = challenge;
    }
    void SetUp() override {
        GameServerFixture::SetUp();
        sender = CreateAccount("a%40x.test");
        receiver = CreateAccount("b%40x.test");
    }
    std::string Path(const Login& who, const std::string& path, const std::string& query) const {
        return "/mobile_controller/" + path + Signed() + "session_id=" + who.session + "&" + query;
    }
    // The ids of the pushes that reached the receiver's device after the id given.
    std::vector<long long> Pushes(long long after) {
        const rapidjson::Document reply =
            GetJson(Path(receiver, "device_pushes", "token=device-b&after=" + std::to_string(after)));
        std::vector<long long> ids;
        if (!reply.IsObject() || !reply.HasMember("pushes")) return ids;
        for (const auto& push : reply["pushes"].GetArray()) ids.push_back(push["id"].GetInt64());
        return ids;
    }
    void Push() {
        EXPECT_EQ(ErrorOf(GetJson(Path(receiver, "store_apns_token", "token=device-b"))), "");
        Send();
    }
    void Send() {
        EXPECT_EQ(ErrorOf(PostJson(Path(sender, "ios_push_notification",
                                        "mobile_user_id=" + std::to_string(receiver.userId)),
                                   R"({"alert":"Your turn","badge":1,"name":"turn_event"})")),
                  "");
    }

    Login sender;
    Login receiver;
};

TEST_F(RestartTest, RepliesPaymentsAndPushIdsOutliveARestart) {
    const std::string queue = std::to_string(receiver.userId) + "%3Acommandqueue";
    ASSERT_EQ(ErrorOf(Blob("create", queue, receiver.session, "\n", "&permission=everyone")), "");
    const rapidjson::Document first = Blob("append", queue, sender.session, "{}\n", "&request_id=append-1");
    ASSERT_TRUE(Succeeded(first));
    const std::string milestone = "ms_1_wc_" + std::to_string(gameserver::Challenge::WeekAt(1234567890).cid);
    const std::string claim = Path(sender, "grant_challenge_reward", "ms_id=" + milestone);
    ASSERT_EQ(PostJson(claim, "{}")["awarded"].GetInt(), 1);
    Push();
    Push();
    const std::vector<long long> before = Pushes(0);
    ASSERT_EQ(before.size(), 2u);

    Restart();
    const rapidjson::Document repeat = Blob("append", queue, sender.session, "{}\n", "&request_id=append-1");
    EXPECT_EQ(repeat["blob-revision"].GetInt64(), first["blob-revision"].GetInt64());
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + "key=" + queue +
                                   "&bucket=&session_id=" + receiver.session)
                                      .c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, "\n{}\n") << "appended once";
    EXPECT_EQ(PostJson(claim, "{}")["awarded"].GetInt(), 0);
    Push();
    const std::vector<long long> after = Pushes(before.back());
    ASSERT_EQ(after.size(), 1u) << "the device's cursor names the push it saw last";
    EXPECT_GT(after[0], before.back());
}

// The device stored its token once, before the restart: a push noted before the restart and not yet
// fetched, and one noted after it, both reach it, and its badge counts both.
TEST_F(RestartTest, ADeviceAndThePushesOnTheirWayOutliveARestart) {
    Push();
    Restart();
    Send();
    const std::vector<long long> ids = Pushes(0);
    ASSERT_EQ(ids.size(), 2u) << "no token stored again after the restart";
    EXPECT_LT(ids[0], ids[1]);
    const rapidjson::Document reply = GetJson(Path(receiver, "device_pushes", "token=device-b&after=0"));
    EXPECT_EQ(reply["badge"].GetInt(), 2);
}

// A server started again, before any call, holds no transaction on its file: another connection (the
// tools reading the file, a test's look at the records) gets it at once.
TEST_F(RestartTest, AServerJustStartedLeavesItsFileFree) {
    Restart();
    gameserver::Storage other(DatabasePath(), 100);
    other.SetCoins(receiver.userId, 7);
    EXPECT_EQ(other.FinishCall(), gameserver::StorageOutcome::Done);
}

}  // namespace
