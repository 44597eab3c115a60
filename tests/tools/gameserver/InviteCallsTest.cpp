// The calls an invitation makes: the install check, new only at a device's first check, and the
// any-amount reward, paid for the installs the server itself counted (a new device whose player names
// the inviter), once per request id even when the server restarts between two attempts.
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "ExperimentService.h"
#include "GameServerFixture.h"

namespace {

class InviteCallsTest : public GameServerFixture {
protected:
    // The served share reward is the fifth of the document's ("native_share_incentive"): 25 a friend.
    void SetUp() override {
        GameServerFixture::SetUp();
        experiments.SetVariant("native_share_incentive", "5");
        server->SetExperiments(&experiments);
    }
    void RestartServer() {
        server->Stop();
        gameserver::Options options;
        options.databasePath = DatabasePath();
        options.clock = [] { return 1234567890LL; };
        server = std::make_unique<gameserver::GameServer>(options);
        server->SetExperiments(&experiments);
        port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    rapidjson::Document Check(const Login& who, const std::string& udid, const std::string& requestId) {
        rapidjson::StringBuffer text;
        rapidjson::Writer<rapidjson::StringBuffer> writer(text);
        writer.StartObject();
        writer.Key("udid");
        writer.String(udid.data(), static_cast<rapidjson::SizeType>(udid.size()));
        writer.EndObject();
        return PostJson("/mobile_controller/check_is_new_install_by_invite" + Signed() +
                            "session_id=" + who.session + "&request_id=" + requestId,
                        text.GetString());
    }
    static bool IsNew(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("is_new_device") && reply["is_new_device"].IsTrue();
    }
    rapidjson::Document Reward(const Login& who, int coins, const std::string& requestId) {
        return GetJson("/mobile_controller/reward" + Signed() + "session_id=" + who.session +
                       "&reward_id=9876&coin_amount=" + std::to_string(coins) +
                       "&reason=&request_id=" + requestId);
    }
    static long long Balance(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("gc_mqhr_hard") ? reply["gc_mqhr_hard"].GetInt64() : -1;
    }
    // The coins the grant paid, as its reply tells the game.
    static long long Paid(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("reward_amount") ? reply["reward_amount"].GetInt64() : -1;
    }
    std::string Queue(const Login& owner) const {
        return "key=" + std::to_string(owner.userId) + "%3Acommandqueue&bucket=&session_id=" + owner.session;
    }
    void MakeQueue(const Login& owner) {
        ASSERT_EQ(
            ErrorOf(PostJson(
                "/mobile_controller/blob/create" + Plain() + Queue(owner) + "&permission=everyone", "\n")),
            "");
    }
    std::string Append(const Login& who, const Login& owner, const std::string& line) {
        return ErrorOf(PostJson("/mobile_controller/blob/append" + Plain() +
                                    "key=" + std::to_string(owner.userId) +
                                    "%3Acommandqueue&bucket=&session_id=" + who.session,
                                line + "\n"));
    }
    // A friend installs through the inviter's invitation, as the game does it: he names the inviter in
    // the inviter's queue and asks whether his device is new.
    Login FriendInstalls(const Login& inviter, int n) {
        const Login friendLogin = CreateAccount("friend" + std::to_string(n) + "%40example.test");
        const std::string id = std::to_string(friendLogin.userId);
        EXPECT_EQ(Append(friendLogin, inviter, R"({"Type":"recently_joined_friend","friend_id":)" + id + "}"),
                  "");
        EXPECT_TRUE(IsNew(Check(friendLogin, "device-" + std::to_string(n), "check-" + std::to_string(n))));
        return friendLogin;
    }

    gameserver::ExperimentService experiments;
};

TEST_F(InviteCallsTest, ADeviceIsNewOnlyAtItsFirstCheckAcrossPlayersAndRestarts) {
    const Login a = CreateAccount("a%40example.test");
    const Login b = CreateAccount("b%40example.test");
    EXPECT_TRUE(IsNew(Check(a, "dev-1", "r1")));
    EXPECT_TRUE(IsNew(Check(a, "dev-1", "r1"))) << "the same check sent again";
    EXPECT_FALSE(IsNew(Check(b, "dev-1", "r2")));
    RestartServer();
    EXPECT_TRUE(IsNew(Check(a, "dev-1", "r1"))) << "the first check sent again after a restart";
    EXPECT_FALSE(IsNew(Check(a, "dev-1", "r3")));
    EXPECT_TRUE(IsNew(Check(b, "dev-2", "r4")));
}

struct DeviceCase {
    const char* name;
    std::string udid;
    bool accepted;
};

class InviteDeviceIdTest : public InviteCallsTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(InviteDeviceIdTest, OnlyPrintableDeviceIdsUpTo128BytesAreChecked) {
    const Login a = CreateAccount("a%40example.test");
    const rapidjson::Document reply = Check(a, GetParam().udid, "r1");
    EXPECT_EQ(ErrorOf(reply).empty(), GetParam().accepted) << ErrorOf(reply);
    EXPECT_EQ(IsNew(reply), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, InviteDeviceIdTest,
    ::testing::Values(DeviceCase{"Plain", "dev-1", true}, DeviceCase{"Longest", std::string(128, 'x'), true},
                      DeviceCase{"Empty", "", false}, DeviceCase{"TooLong", std::string(129, 'x'), false},
                      DeviceCase{"Control", "dev\x01", false}, DeviceCase{"NotAscii", "d\xc3\xa9v", false}),
    [](const ::testing::TestParamInfo<DeviceCase>& info) { return std::string(info.param.name); });

// Two counted installs are worth 50 coins at most (25 a friend).
TEST_F(InviteCallsTest, AGrantSentAgainAfterARestartIsPaidOnce) {
    const Login a = CreateAccount("a%40example.test");
    MakeQueue(a);
    FriendInstalls(a, 1);
    FriendInstalls(a, 2);
    EXPECT_EQ(Balance(Reward(a, 10, "grant-1")), 10);
    RestartServer();
    const rapidjson::Document again = Reward(a, 10, "grant-1");
    EXPECT_EQ(Balance(again), 10);
    EXPECT_EQ(Paid(again), 10);
    EXPECT_EQ(Balance(Reward(a, 10, "grant-2")), 20);
    EXPECT_EQ(ErrorOf(Reward(a, 2147483647, "grant-3")), "invalid_params");
    const rapidjson::Document rest = Reward(a, 1000, "grant-4");
    EXPECT_EQ(Balance(rest), 50) << "what is still owed";
    EXPECT_EQ(Paid(rest), 30);
    EXPECT_EQ(ErrorOf(Reward(a, 25, "grant-5")), "invalid_params");
    EXPECT_EQ(Balance(Reward(a, 0, "grant-6")), 50);
}

// Nine friends join while the inviter is away: his one grant of 225 is paid whole, once. A stranger's
// "friend_installed" line, or a line naming someone else, counts no install.
TEST_F(InviteCallsTest, OnlyInstallsTheServerCountedArePaid) {
    const Login inviter = CreateAccount("inviter%40example.test");
    const Login stranger = CreateAccount("stranger%40example.test");
    MakeQueue(inviter);
    const std::string strangerId = std::to_string(stranger.userId);
    EXPECT_EQ(Append(stranger, inviter,
                     R"({"Type":"friend_installed","friend_id":)" + strangerId + R"(,"Reward":)" +
                         strangerId + R"(,"UserName":"stranger"})"),
              "");
    EXPECT_EQ(Append(stranger, inviter, R"({"Type":"recently_joined_friend","friend_id":12345})"),
              "permission");
    EXPECT_TRUE(IsNew(Check(stranger, "stranger-device", "s-1")));
    EXPECT_EQ(ErrorOf(Reward(inviter, 25, "after-the-stranger")), "invalid_params");
    const Login first = FriendInstalls(inviter, 1);
    for (int n = 2; n <= 9; ++n) FriendInstalls(inviter, n);
    // A friend who checks a second device is one install still.
    EXPECT_TRUE(IsNew(Check(first, "second-device", "c-2")));
    EXPECT_EQ(Balance(Reward(inviter, 225, "nine-friends")), 225);
    EXPECT_EQ(Balance(Reward(inviter, 225, "nine-friends")), 225) << "the same grant again";
    EXPECT_EQ(ErrorOf(Reward(inviter, 1000, "the-rest")), "invalid_params") << "nine friends bring 25 each";
    EXPECT_EQ(CoinsOf(inviter), 225);
}

// The inviter's game asks for every line in his queue at the served incentive (10 a friend): three
// made-up "friend_installed" lines of a hostile account and one real install bring the real one's 10.
TEST_F(InviteCallsTest, MadeUpInstallLinesBringNothingAtTheServedIncentive) {
    experiments.SetVariant("native_share_incentive", "2");
    const Login inviter = CreateAccount("inviter%40example.test");
    const Login hostile = CreateAccount("hostile%40example.test");
    MakeQueue(inviter);
    for (int line = 0; line < 3; ++line) {
        Append(hostile, inviter,
               R"({"Type":"friend_installed","friend_id":)" + std::to_string(hostile.userId + line) +
                   R"(,"UserName":"made up"})");
    }
    FriendInstalls(inviter, 1);
    const rapidjson::Document paid = Reward(inviter, 40, "four-lines");
    EXPECT_EQ(Balance(paid), 10);
    EXPECT_EQ(Paid(paid), 10) << "the reply tells what was paid, not what was asked for";
    EXPECT_EQ(ErrorOf(Reward(inviter, 30, "the-rest")), "invalid_params");
    EXPECT_EQ(CoinsOf(inviter), 10);
}

// What the inviter does not ask for stays owed: a later grant is paid it.
TEST_F(InviteCallsTest, WhatIsNotAskedForStaysOwed) {
    const Login inviter = CreateAccount("inviter%40example.test");
    MakeQueue(inviter);
    FriendInstalls(inviter, 1);
    FriendInstalls(inviter, 2);
    EXPECT_EQ(Balance(Reward(inviter, 10, "part")), 10);
    EXPECT_EQ(Balance(Reward(inviter, 40, "rest")), 50);
}

}  // namespace
