// The loopback game server seen from the wire, as any client would see it.
#include "GameServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Secrets.h"
#include "support/TempFolder.h"

namespace {

using gameserver::GameServer;

constexpr char kApp[] = "vellorymobile";
constexpr char kSecret[] = "Tq7RvLm2XcZe9KsPw3Hd";

class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameserver::Options options;
        options.databasePath = folder.path() + "/server.db3";
        options.clock = [] { return 1234567890LL; };
        server = std::make_unique<GameServer>(options);
        port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
    }
    void TearDown() override { server->Stop(); }

    static std::string Signed(const std::string& device = "iPhone9%2C1", const std::string& signature = "") {
        const std::string sig =
            signature.empty() ? gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) : signature;
        return std::string("?app_name=") + kApp + "&device_id=" + device + "&signature=" + sig +
               "&sku=paid&v=1&";
    }
    static std::string Plain() { return std::string("?app_name=") + kApp + "&sku=paid&v=1&"; }

    rapidjson::Document GetJson(const std::string& target) {
        rapidjson::Document document;
        const auto reply = client->Get(target.c_str());
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    }

    static std::string ErrorOf(const rapidjson::Document& reply) {
        return reply.IsObject() && reply.HasMember("error_code") ? reply["error_code"].GetString() : "";
    }

    // A new account's session and password.
    std::pair<std::string, std::string> CreateAccount(const std::string& email) {
        const auto reply =
            GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=" + email);
        EXPECT_TRUE(reply.IsObject() && reply.HasMember("session_id")) << ErrorOf(reply);
        if (!reply.IsObject() || !reply.HasMember("session_id")) return {};
        return {reply["session_id"].GetString(), reply["password"].GetString()};
    }

    cctest::TempFolder folder;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<httplib::Client> client;
    int port = 0;
};

TEST_F(GameServerTest, ServerTimeComesFromItsClock) {
    const auto reply = GetJson("/mobile_controller/server_time" + Signed());
    ASSERT_TRUE(reply.IsObject());
    EXPECT_TRUE(reply["success"].GetBool());
    EXPECT_EQ(reply["ts"].GetInt64(), 1234567890);
}

struct IdentityCase {
    const char* label;
    std::string query;
    const char* error;
};

class GameServerIdentityTest : public GameServerTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(GameServerIdentityTest, SignedCallsCheckTheIdentity) {
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/server_time" + GetParam().query)), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameServerIdentityTest,
    ::testing::Values(
        IdentityCase{"NoAppName", "?device_id=x&signature=y&", "missing_app_name"},
        IdentityCase{"OtherApp", "?app_name=other&device_id=x&signature=y&", "invalid_app_name"},
        IdentityCase{"NoDevice", "?app_name=vellorymobile&signature=y&", "missing_device_id"},
        IdentityCase{"NoSignature", "?app_name=vellorymobile&device_id=x&", "missing_signature"},
        IdentityCase{"WrongSignature", "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=0123&",
                     "invalid_signature"},
        IdentityCase{"SignatureOfAnotherDevice",
                     "?app_name=vellorymobile&device_id=iPad&signature=" +
                         gameserver::Secrets::Signature(kApp, "iPhone9,1", kSecret) + "&",
                     "invalid_signature"}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) { return std::string(info.param.label); });

TEST_F(GameServerTest, PasswordsAreKeptOnlyAsSaltedHashes) {
    const auto [session, password] = CreateAccount("a%40b.test");
    ASSERT_FALSE(password.empty());
    const auto [otherSession, otherPassword] = CreateAccount("c%40d.test");
    server->Stop();
    std::ifstream file(folder.path() + "/server.db3", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("a@b.test"), std::string::npos);
    EXPECT_EQ(bytes.find(password), std::string::npos);
    EXPECT_EQ(bytes.find(otherPassword), std::string::npos);
    EXPECT_NE(gameserver::Secrets::HashPassword("same", "salt-one"),
              gameserver::Secrets::HashPassword("same", "salt-two"));
}

TEST_F(GameServerTest, LoginNeedsTheRightPassword) {
    const auto [session, password] = CreateAccount("a%40b.test");
    const std::string login = "/mobile_controller/login" + Signed() + "email_address=a%40b.test&password=";
    EXPECT_EQ(ErrorOf(GetJson(login)), "invalid_password");
    EXPECT_EQ(ErrorOf(GetJson(login + "wrong")), "invalid_password");
    EXPECT_EQ(ErrorOf(GetJson("/mobile_controller/login" + Signed() + "email_address=x%40y.test&password=p")),
              "invalid_account");
    const auto good = GetJson(login + password);
    ASSERT_TRUE(good.IsObject() && good.HasMember("session_id"));
    EXPECT_NE(std::string(good["session_id"].GetString()), session);
    const auto taken =
        GetJson("/mobile_controller/create_email_login" + Signed() + "email_address=a%40b.test");
    EXPECT_EQ(ErrorOf(taken), "validation");
    EXPECT_STREQ(taken["error_details"]["email"][0].GetString(), "unique");
}

TEST_F(GameServerTest, OnlyTheOwnerReplacesABlobButOthersMayAppendAndRead) {
    const auto owner = CreateAccount("o%40x.test").first;
    const auto other = CreateAccount("p%40x.test").first;
    const std::string key = "key=1%3Aqueue&bucket=&session_id=";
    auto post = [this](const std::string& call, const std::string& query, const std::string& body) {
        rapidjson::Document document;
        const auto reply =
            client->Post(("/mobile_controller/blob/" + call + Plain() + query).c_str(), body, "text/plain");
        document.Parse(reply ? reply->body.c_str() : "null");
        return document;
    };
    EXPECT_TRUE(post("create", key + owner, "a")["success"].GetBool());
    EXPECT_EQ(ErrorOf(post("store", key + other, "b")), "permission");
    EXPECT_EQ(ErrorOf(post("cas", key + other + "&revision=1", "b")), "permission");
    EXPECT_EQ(post("append", key + other, "c")["blob-revision"].GetInt(), 2);
    EXPECT_EQ(ErrorOf(post("store", key + "nobody", "d")), "login");
    const auto read = client->Get(("/mobile_controller/blob/read" + Plain() + key + other).c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, "ac");
    EXPECT_EQ(read->get_header_value("blob-revision"), "2");
    const auto missing = client->Get(
        ("/mobile_controller/blob/car" + Plain() + "key=1%3Anone&session_id=" + owner + "&revision=0")
            .c_str());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->get_header_value("error_code"), "invalid_key");
}

TEST_F(GameServerTest, AFormEncodedBodyNeverAddsParameters) {
    const auto owner = CreateAccount("o%40x.test").first;
    const std::string target =
        "/mobile_controller/blob/create" + Plain() + "key=2%3Ag&bucket=&session_id=" + owner;
    const auto reply =
        client->Post(target.c_str(), "bucket=virus&key=2%3Aother", "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    const auto read = client->Get(
        ("/mobile_controller/blob/read" + Plain() + "key=2%3Ag&bucket=&session_id=" + owner).c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->body, "bucket=virus&key=2%3Aother");
}

TEST_F(GameServerTest, FaultsApplyToTheNextCallsInOrder) {
    server->GetFaults().Add({gameserver::FaultKind::ServerError});
    server->GetFaults().Add({gameserver::FaultKind::RevisionMismatch});
    server->GetFaults().Add({gameserver::FaultKind::TruncateBody});
    server->GetFaults().Add({gameserver::FaultKind::DropReply});
    const std::string time = "/mobile_controller/server_time" + Signed();
    auto first = client->Get(time.c_str());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 500);
    EXPECT_EQ(ErrorOf(GetJson(time)), "revision_mismatch");
    const auto cut = client->Get(time.c_str());
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->body, std::string(R"({"success":true,"ts":1234567890})").substr(0, 16));
    EXPECT_FALSE(client->Get(time.c_str()));
    EXPECT_EQ(GetJson(time)["ts"].GetInt64(), 1234567890);
    EXPECT_EQ(server->GetReceived().size(), 5u);
}

}  // namespace
