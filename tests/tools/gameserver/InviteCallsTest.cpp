// The calls an invitation makes: the install check, new only at a device's first check, and the
// any-amount reward, paid once per request id even when the server restarts between two attempts.
#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "GameServerFixture.h"

namespace {

class InviteCallsTest : public GameServerFixture {
protected:
    void RestartServer() {
        server->Stop();
        gameserver::Options options;
        options.databasePath = DatabasePath();
        options.clock = [] { return 1234567890LL; };
        server = std::make_unique<gameserver::GameServer>(options);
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

TEST_F(InviteCallsTest, AGrantSentAgainAfterARestartIsPaidOnce) {
    const Login a = CreateAccount("a%40example.test");
    EXPECT_EQ(Balance(Reward(a, 10, "grant-1")), 10);
    RestartServer();
    EXPECT_EQ(Balance(Reward(a, 10, "grant-1")), 10);
    EXPECT_EQ(Balance(Reward(a, 10, "grant-2")), 20);
    EXPECT_EQ(ErrorOf(Reward(a, 2147483647, "grant-3")), "invalid_params");
    EXPECT_EQ(Balance(Reward(a, 0, "grant-4")), 20);
}

}  // namespace
