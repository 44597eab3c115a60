// The drawings content host of the loopback server: a stored drawing at its folder and key.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "GameServer.h"
#include "Secrets.h"

namespace {

class DrawingHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<gameserver::GameServer>();
        const int port = server->Start();
        ASSERT_GT(port, 0);
        client = std::make_unique<httplib::Client>("127.0.0.1", port);
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq7RvLm2XcZe9KsPw3Hd");
        const auto reply =
            client->Get(("/mobile_controller/create_email_login?app_name=vellorymobile&device_id="
                         "iPhone9%2C1&signature=" +
                         signature + "&sku=paid&v=1&email_address=a%40b.test")
                            .c_str());
        ASSERT_TRUE(reply);
        rapidjson::Document document;
        document.Parse(reply->body.c_str());
        ASSERT_TRUE(document.IsObject() && document.HasMember("session_id"));
        session = document["session_id"].GetString();
        user = std::to_string(document["user_id"].GetInt64());
    }
    void TearDown() override { server->Stop(); }

    void Store(const std::string& name, const std::string& bytes) {
        const auto reply =
            client->Post(("/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" + user +
                          "%3A" + name + "&bucket=&session_id=" + session)
                             .c_str(),
                         bytes, "application/octet-stream");
        ASSERT_TRUE(reply && reply->status == 200);
    }

    int Status(const std::string& path) {
        const auto reply = client->Get(path.c_str());
        return reply ? reply->status : 0;
    }

    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<httplib::Client> client;
    std::string session;
    std::string user;
};

TEST_F(DrawingHostTest, ServesStoredDrawingsOnlyAtTheirFolder) {
    Store("drawing_abc123xyz_1", std::string("\x10\x00\x7f", 3));
    Store("game_abc123xyz", "{}");
    const auto drawing = client->Get(("/drawings/zyx32/" + user + "%3Adrawing_abc123xyz_1").c_str());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->status, 200);
    EXPECT_EQ(drawing->body, std::string("\x10\x00\x7f", 3));
    EXPECT_EQ(Status("/drawings/abc12/" + user + "%3Adrawing_abc123xyz_1"), 404);
    EXPECT_EQ(Status("/drawings/zyx32/" + user + "%3Adrawing_abc123xyz_2"), 404);
    // Only drawings are public: other records need a session.
    EXPECT_EQ(Status("/drawings/zyx32/" + user + "%3Agame_abc123xyz"), 404);
}

}  // namespace
