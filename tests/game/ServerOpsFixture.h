#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GameServer.h"
#include "RequestRecorder.h"
#include "ScriptedSocialPlugin.h"
#include "StoreFixture.h"

namespace gametest {

// A game of the opponent's with the player, the player to guess in its first turn: the opponent's drawing
// (game key "<opponent>:game_<unique>") of a word worth the coins, and the player's stored guess of it.
// The server pays a guess of that drawing at the word's value.
void PutGuessedGame(gameserver::GameServer& server, long long player, long long opponent, const std::string& unique,
                    int wordValue);

// A loopback game server on an ephemeral port, the client pointed at it, and a logged-in player
// with a session. The social client is logged in as Ann Lee through a scripted social plug-in; the
// links of other subsystems answer with fixed values.
class ServerOpsTest : public ::testing::Test {
public:
    // The social plug-in every test's social client talks to.
    static ScriptedSocialPlugin& SocialNetwork();

protected:
    static constexpr long long kServerNow = 2000000000;
    static constexpr int kAppVersion = 100;

    void SetUp() override;
    void TearDown() override;

    // Logs the social client in through the scripted plug-in, its profile read at once.
    static void LogInToSocialNetwork();
    // Makes an account and logs it in through the client's own calls; the session becomes current.
    unsigned long long LogIn(const std::string& email);
    bool Await(const RequestRecorder& recorder, int calls = 1);
    // Waits until nothing is outstanding any more.
    bool AwaitIdle();
    // The logged-in player's game of that kind.
    void PutGuessedGame(long long opponent, const std::string& unique, int wordValue) {
        gametest::PutGuessedGame(*server, static_cast<long long>(userId), opponent, unique, wordValue);
    }
    // The calls the server received, from the first on.
    std::vector<gameserver::Received> Received() { return server->GetReceived(); }

    std::unique_ptr<gameserver::GameServer> server;
    std::unique_ptr<ScopedEnv> mainUrl;
    std::unique_ptr<ScopedEnv> dataUrl;
    unsigned long long userId = 0;
    int relogins = 0;
};

}  // namespace gametest
