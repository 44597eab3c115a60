// A drawing spread to a stranger, end to end: A plays a game with X (a player the server made, who never
// plays) and sends a drawing; the server spreads it to B, the one other player alive in the pool, who
// shares no game with A. B finds it under his turn, watches A's drawing, guesses it and draws back; the
// random game becomes a normal game of A and B, in which A guesses B's drawing.
#include <gtest/gtest.h>
#include <httplib.h>
#include <rapidjson/document.h>
#undef DELETE

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ExperimentService.h"
#include "GameServer.h"
#include "PlayerProcess.h"
#include "Secrets.h"
#include "TwoPlayerFixture.h"

namespace gametest {
namespace {

class RandomGameSpread : public TwoPlayerFixture {
protected:
    void SetUp() override {
        if (std::getenv("CC_TWOPLAYER_CLIENT") != nullptr) GTEST_SKIP() << "this process is a player";
        options.databasePath = serverFolder.path() + "/server.db3";
        options.viralSpreadFromAnyGame = true;
        server = std::make_unique<gameserver::GameServer>(options);
        experiments.SetVariant("kd_viral_games", "2");
        gameserver::AddExperimentCalls(*server, experiments);
        const int port = server->Start();
        ASSERT_GT(port, 0);
        idX = MakeServerPlayer(port, "x@example.test", "playerX");
        ASSERT_FALSE(idX.empty());
        playerEnv["CC_TRACKING_URL"] = server->BaseURL() + gameserver::kExperimentsPath;
        playerEnv["CC_TWOPLAYER_ANON_TOKEN"] = "anon-token";
        playerEnv["CC_TWOPLAYER_PUSHES"] = "1";
    }

    // An account made at the server, with its record and an empty command queue, that no process plays.
    std::string MakeServerPlayer(int port, const std::string& email, const std::string& name) {
        httplib::Client client("127.0.0.1", port);
        const std::string signedQuery =
            "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq7RvLm2XcZe9KsPw3Hd") +
            "&sku=paid&v=1&";
        const auto reply = client.Get(
            ("/mobile_controller/create_email_login" + signedQuery + "email_address=" + email).c_str());
        rapidjson::Document login;
        login.Parse(reply ? reply->body.c_str() : "null");
        if (!login.IsObject() || !login.HasMember("user_id") || !login.HasMember("session_id")) return "";
        const std::string user = std::to_string(login["user_id"].GetUint64());
        const std::string session = login["session_id"].GetString();
        for (const auto& [key, data] :
             {std::pair<std::string, std::string>{user + ":commandqueue", "\n"},
              {user + ":user", "{\"ID\":" + user + ",\"UserName\":\"" + name + "\"}"}}) {
            client.Post(("/mobile_controller/blob/"
                         "create?app_name=vellorymobile&sku=paid&v=1&permission=everyone&key=" +
                         httplib::detail::encode_query_param(key) + "&session_id=" + session)
                            .c_str(),
                        data, "application/octet-stream");
        }
        return user;
    }

    gameserver::ExperimentService experiments;
    std::string idX;
};

TEST_F(RandomGameSpread, ASentDrawingReachesAStrangerWhoseAnswerMakesANormalGame) {
    SignUpBoth();
    // B's device has its token stored and B is in the pool before A draws.
    Do(*b, "frames 120");
    Settle(*b);
    CreateGameAgainst(*a, "x@example.test");
    Settle(*a);
    TakeFirstWord(*a);
    const Drawn byA = DrawAndSend(*a, kStrokesOfA);
    ASSERT_FALSE(HasFailure());

    // B's queue brings one random game from A, and B's device a push that names A.
    PullUntilSeen(*b, "Ready to play");
    const std::string received = Do(*b, "random-games");
    EXPECT_EQ(received.find(';'), std::string::npos) << "one copy: " << received;
    EXPECT_EQ(FieldOf(received, "GameType"), 1) << received;
    Do(*b, "frames 600");
    const std::string pushesOfB = FileOf("playerB", "pushes.log");
    // The tap reads A's drawing first; the game opens once it is in.
    Do(*b, "tap-label playerA");
    const Guessed guessedByB = GuessTurn(*b, byA);
    EXPECT_EQ(guessedByB.canvas, guessedByB.replayed);
    if (SizesOf(guessedByB.canvas) == SizesOf(byA.canvas)) {
        EXPECT_EQ(guessedByB.canvas, byA.canvas);
    }
    TakeFirstWord(*b);
    const Drawn byB = DrawAndSend(*b, kStrokesOfB);
    ASSERT_FALSE(HasFailure());

    // The random game is now one normal game of A and B, which A finds under his turn.
    EXPECT_EQ(Do(*b, "random-games"), "");
    const auto [keyB, gameB] = GameOf(*b);
    EXPECT_EQ(FieldOf(gameB, "GameType"), 0) << gameB;
    EXPECT_EQ(Hex(ServerData(idB + ":drawing_" + keyB.substr(std::min(keyB.size(), keyB.find("game_") + 5)))),
              byB.track);
    OpenGame(*a, "playerB");
    const Guessed guessedByA = GuessTurn(*a, byB);
    EXPECT_EQ(guessedByA.canvas, guessedByA.replayed);
    Do(*a, "tap-back");
    Settle(*a);
    Settle(*b);
    PullUntilQueueRead(*a, idA);
    PullUntilQueueRead(*b, idB);
    EXPECT_EQ(ServerData(idA + ":commandqueue"), "\n");
    EXPECT_EQ(ServerData(idB + ":commandqueue"), "\n");
    EXPECT_EQ(Do(*a, "error"), "0");
    EXPECT_EQ(Do(*b, "error"), "0");
    EXPECT_EQ(CountOf(pushesOfB, "playerA"), 1) << pushesOfB;
}

}  // namespace
}  // namespace gametest
