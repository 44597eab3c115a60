// The drawings content host of the loopback server: a stored drawing at its folder and key.
#include <gtest/gtest.h>

#include <string>

#include "GameServerFixture.h"

namespace {

class DrawingHostTest : public gameservertest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        const gameservertest::Login login = CreateAccount("a%40b.test");
        ASSERT_FALSE(login.session.empty());
        session = login.session;
        user = std::to_string(login.userId);
    }

    void Store(const std::string& name, const std::string& bytes, const std::string& bucket = "") {
        const auto reply =
            client->Post(("/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" + user +
                          "%3A" + name + "&bucket=" + bucket + "&session_id=" + session)
                             .c_str(),
                         bytes, "application/octet-stream");
        ASSERT_TRUE(reply && reply->status == 200);
    }

    int Status(const std::string& path) {
        const auto reply = client->Get(path.c_str());
        return reply ? reply->status : 0;
    }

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

// A random game's drawing is stored in the "virus" bucket; the host's address has no bucket in it.
TEST_F(DrawingHostTest, ServesARandomGamesDrawingFromItsBucket) {
    Store("drawing_r4nd0m_2", std::string("\x10\x01\x7f", 3), "virus");
    const auto drawing = client->Get(("/drawings/m0dn4/" + user + "%3Adrawing_r4nd0m_2").c_str());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->status, 200);
    EXPECT_EQ(drawing->body, std::string("\x10\x01\x7f", 3));
}

}  // namespace
