/*
 * Gives each test its own running game server and a client that is logged in to it. SetUp starts
 * the server, points the client's addresses at it, fills in the links, logs in the social client
 * and then makes an account, whose session and id become current. The request log is cleared last,
 * so a test sees only its own calls. TearDown lets outstanding requests end before it resets the
 * shared client state and stops the server. The waits pump until their condition holds and report
 * whether it did.
 */
#include "ServerOpsFixture.h"

#include "FacebookImpl.h"
#include "GameSettings.h"
#include "LazyRequest.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "YondelServerOp.h"
#include "engine/network/NetworkTestSupport.h"

namespace gametest {

// Player 5, opponent 7 and "g1" give the blobs "7:drawing_g1", "7:game_g1" and "5:guess_g1"; the
// game also names "5:drawing_g1", which is not stored. The word value is kept as one inverted
// byte, so 3 becomes 0xFC and only values from 0 to 255 survive.
void PutGuessedGame(gameserver::GameServer& server, long long player, long long opponent, const std::string& unique,
                    int wordValue) {
    const std::string them = std::to_string(opponent);
    const std::string mine = std::to_string(player);
    // The drawing's head: version 2, then the word block (sub-version 1, no category, difficulty 1, the
    // value, the word), its numbers inverted.
    const std::string track = {'\xB3', '\x02', '\x03', '\x01', '\xFF', static_cast<char>(~1),
                               static_cast<char>(~wordValue), 'c', 'o', 'w', '\0'};
    server.PutBlob(them + ":drawing_" + unique, opponent, track);
    server.PutBlob(them + ":game_" + unique, opponent,
                    R"({"TotalTurns":1,"CurrentPlayer":2,"Players":[{"UserID":)" + them + R"(,"DrawingKey":")" +
                        them + ":drawing_" + unique + R"(","GuessTrackKey":")" + them + ":guess_" + unique +
                        R"("},{"UserID":)" + mine + R"(,"DrawingKey":")" + mine + ":drawing_" + unique +
                        R"(","GuessTrackKey":")" + mine + ":guess_" + unique + R"("}]})");
    server.PutBlob(mine + ":guess_" + unique, player, "guess");
}

ScriptedSocialPlugin& ServerOpsTest::SocialNetwork() {
    static ScriptedSocialPlugin plugin;
    return plugin;
}

void ServerOpsTest::LogInToSocialNetwork() {
    ScriptedSocialPlugin& plugin = SocialNetwork();
    // Assigning in place drops what an earlier test scripted while the plug-in's address stays the
    // same.
    plugin = ScriptedSocialPlugin();
    plugin.token = "EAAB tok/en+1";
    plugin.profile =
        R"({"id":"1234567890","name":"Ann Lee","first_name":"Ann","last_name":"Lee","email":"fb@example.test"})";
    SocialPlugin::Install(&plugin);
    FacebookImpl::GetInstance()->Reset();
    FacebookImpl::GetInstance()->StartLogin(nullptr);
}

void ServerOpsTest::SetUp() {
    gameserver::Options options;
    options.clock = [] { return kServerNow; };
    server = std::make_unique<gameserver::GameServer>(options);
    server->RecordRequests();
    ASSERT_GT(server->Start(), 0);
    // The addresses are set before Init; a fixture that changes them later calls Init again.
    mainUrl = std::make_unique<ScopedEnv>("CC_SERVER_MAIN_URL", server->BaseURL().c_str());
    dataUrl = std::make_unique<ScopedEnv>("CC_SERVER_MOBILE_DATA_URL", server->BaseURL().c_str());
    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
    YondelServer::SetDeviceID("iPhone9,1");
    YondelServer::Links& links = YondelServer::GetLinks();
    links.relogin = [this] { ++relogins; };
    links.appVersionCode = [] { return kAppVersion; };
    links.activeGames = [] { return 5LL; };
    links.localOpponents = [] { return std::vector<uint64_t>{7, 7, 9}; };
    LogInToSocialNetwork();
    LazyRequest::Reset();
    userId = LogIn("player@example.test");
    GameSettings::SetMobileUserID(userId);
    server->ClearReceived();
}

void ServerOpsTest::TearDown() {
    FacebookImpl::GetInstance()->Reset();
    SocialPlugin::Install(nullptr);
    // Requests must end while the server still runs and the links are in place, since the relogin
    // link holds a pointer to this fixture.
    ASSERT_TRUE(AwaitIdle());
    LazyRequest::Reset();
    GameSettings::SetSessionID("");
    GameSettings::SetMobileUserID(0);
    YondelServer::GetLinks() = YondelServer::Links();
    YondelServer::SetRequestIdSource(nullptr);
    server->Stop();
}

// Changes the current session but not the member userId, which stays the first player's when a
// test logs in others. Returns 0 if the account was not made.
unsigned long long ServerOpsTest::LogIn(const std::string& email) {
    RequestRecorder created;
    unsigned long long id = 0;
    created.onCallback = [&id](YondelServerOp* op) {
        if (op->result != 1) return;
        GameSettings::SetSessionID(op->reply["session_id"].GetString());
        id = op->reply["user_id"].GetUint64();
    };
    YondelServer::CreateEmailAccount(email.c_str(), &created, nullptr);
    // EXPECT is used because gtest's ASSERT macros cannot return from a function that has a value.
    EXPECT_TRUE(Await(created));
    EXPECT_EQ(created.seen.result, 1);
    return id;
}

// Counts all calls the recorder has had, so a recorder used again needs the running total: 2 for
// its second call.
bool ServerOpsTest::Await(const RequestRecorder& recorder, int calls) {
    return cctest::pumpUntil([&] { return recorder.seen.calls >= calls; });
}

bool ServerOpsTest::AwaitIdle() {
    return cctest::pumpUntil(
        [] { return !WebRequest::anyPendingRequests() && LazyRequest::GetPendingRequests() == 0; });
}

}  // namespace gametest
