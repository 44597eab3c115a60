// Request bodies nested far too deep, sent to every call that reads a JSON body: each is answered
// with an error, and the server goes on serving.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "GameServer.h"
#include "Secrets.h"
#include "support/TempFolder.h"

namespace {

constexpr char kApp[] = "vellorymobile";
constexpr char kSecret[] = "Tq2UdJd9GrAq3CuBo2Zq";

// The signature is made over the plain device id, while the query carries its comma
// percent-encoded; both must name the same device. The text ends in "&" so that callers append
// their parameters directly.
std::string Signed() {
    return std::string("?app_name=") + kApp +
           "&device_id=iPhone9%2C1&signature=" + gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) +
           "&sku=paid&v=1&";
}

// A request that got no reply becomes a JSON null, so callers can test IsObject() without looking
// at the connection first.
rapidjson::Document Parsed(const httplib::Result& reply) {
    rapidjson::Document document;
    document.Parse(reply ? reply->body.c_str() : "null");
    return document;
}

// Empty both for a success and for no reply at all, so only a comparison with a named error proves
// that the server answered.
std::string ErrorOf(const rapidjson::Document& reply) {
    if (!reply.IsObject() || !reply.HasMember("error_code") || !reply["error_code"].IsString()) return "";
    return reply["error_code"].GetString();
}

struct BodyCase {
    const char* name;
    const char* call;
};

// Each case gets its own server, database folder and account. The folder is declared before the
// server, so it is destroyed after it.
class DeepBodyTest : public ::testing::TestWithParam<BodyCase> {
protected:
    void SetUp() override {
        gameserver::Options options;
        options.databasePath = folder.path() + "server.db3";
        // A fixed time gives the test a known value to look for in the server_time reply.
        options.clock = [] { return 1234567890LL; };
        server = std::make_unique<gameserver::GameServer>(options);
        const int port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        const auto account = Parsed(client->Get(
            ("/mobile_controller/create_email_login" + Signed() + "email_address=deep%40body.test").c_str()));
        // A fatal failure here skips the test body, which needs the session to build its call.
        ASSERT_TRUE(account.IsObject() && account.HasMember("session_id"));
        session = account["session_id"].GetString();
    }
    void TearDown() override { server->Stop(); }

    cctest::TempFolder folder;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<httplib::Client> client;
    std::string session;
};

TEST_P(DeepBodyTest, TheCallIsRefusedAndTheServerKeepsServing) {
    const std::string hostile(2000000, '[');
    // Two million arrays opened and none closed: a parser that recursed once per bracket would
    // exhaust the stack, and as the server runs inside the test's process, the whole test run
    // would end with it.
    const std::string target = std::string("/mobile_controller/") + GetParam().call + Signed() +
                               "session_id=" + session + "&lb_id=weekly";
    // A dropped connection would give "" here, so this also proves that a reply came back.
    EXPECT_EQ(ErrorOf(Parsed(client->Post(target.c_str(), hostile, "application/json"))), "invalid_params");
    // A second, ordinary request shows that the server outlived the first one; its time must be
    // the fixed clock's.
    const auto time = Parsed(client->Get(("/mobile_controller/server_time" + Signed()).c_str()));
    ASSERT_TRUE(time.IsObject());
    EXPECT_EQ(time["ts"].GetInt64(), 1234567890);
}

INSTANTIATE_TEST_SUITE_P(Calls, DeepBodyTest,
                         ::testing::Values(BodyCase{"BombReward", "incBombs"},
                                           BodyCase{"SocialLookup", "multi_fb_mobile_user_lookup"},
                                           BodyCase{"SaveDevice", "save_device_id"},
                                           BodyCase{"LeaderboardRead", "get_leader_board"},
                                           BodyCase{"RandomMatch", "v2_random_matchmaking"}),
                         [](const ::testing::TestParamInfo<BodyCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
