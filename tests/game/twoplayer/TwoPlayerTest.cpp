#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "ConfigDocuments.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "support/TempFolder.h"

namespace gametest {
namespace {

std::string ThisProgram() {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Two players, each in a process of their own running the whole game headless, against one loopback
// server in this process (where faults can be armed). Every wait is a bounded number of scripted
// frames.
class TwoPlayerTest : public ::testing::Test {
protected:
    static constexpr int kLoginFrames = 3000;

    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
        gameserver::Options options;
        options.databasePath = serverFolder.path() + "/server.db3";
        server = std::make_unique<gameserver::GameServer>(options);
        ASSERT_GT(server->Start(), 0);
    }

    void TearDown() override {
        for (auto* player : {&a, &b}) {
            if (*player) EXPECT_EQ((*player)->Quit(), 0);
            player->reset();
        }
        if (server) server->Stop();
    }

    std::unique_ptr<PlayerProcess> StartPlayer(const std::string& name, const std::string& seed) {
        const std::string base = server->BaseURL();
        std::map<std::string, std::string> env = {
            {"CC_TWOPLAYER_CLIENT", "1"},
            {"CC_DATA_DIR", dataFolder.path() + "/" + name},
            {"CC_PLAYER_NAME", name},
            {"CC_RANDOM_SEED", seed},
            {"CC_SERVER_MAIN_URL", base},
            {"CC_SERVER_MOBILE_DATA_URL", base},
            {"CC_CONFIG_URL", base + gameserver::kStaticBasePath},
            {"CC_DRAWINGS_URL", base + "drawings"},
            {"CC_TRACKING_URL", base},
            {"CC_TRACKING_SCHEME", "http"},
        };
        auto player = std::make_unique<PlayerProcess>(ThisProgram(), env);
        EXPECT_TRUE(player->Running()) << name;
        return player;
    }

    cctest::TempFolder serverFolder;
    cctest::TempFolder dataFolder;
    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<PlayerProcess> a;
    std::unique_ptr<PlayerProcess> b;
};

TEST_F(TwoPlayerTest, BothPlayersSignUpOnTheirFirstRun) {
    a = StartPlayer("player1", "1");
    b = StartPlayer("player2", "2");
    EXPECT_EQ(a->Call("until-user " + std::to_string(kLoginFrames)).substr(0, 2), "ok") << a->Call("status");
    EXPECT_EQ(b->Call("until-user " + std::to_string(kLoginFrames)).substr(0, 2), "ok") << b->Call("status");
    const std::string idA = a->Call("user");
    const std::string idB = b->Call("user");
    EXPECT_NE(idA, idB);
    EXPECT_NE(idA, "ok 0");
    EXPECT_NE(idB, "ok 0");
    for (auto* player : {a.get(), b.get()}) {
        EXPECT_EQ(player->Call("until-state 15 600").substr(0, 2), "ok") << player->Call("status");
    }
}

}  // namespace
}  // namespace gametest
