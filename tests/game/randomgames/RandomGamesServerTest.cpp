// Random games over the loopback server: A plays through the game's own managers, the other players
// act through the server's calls. A sent drawing spreads to a pool player; a received copy is played
// and becomes a normal game.
#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CommandManager.h"
#include "GameConstants.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "PushNotificationManager.h"
#include "RecordsServerFixture.h"
#include "RetrySchedule.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "Storage.h"
#include "UserManager.h"
#include "VGameData.h"
#include "VGameListState.h"
#include "VirusGameManager.h"
#include "WebRequest.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/gameboard/controller/DrawingSubmission.h"
#include "game/push/ExperimentVariant.h"

namespace {

using gametest::CountOf;

// Starts the query of a signed call. The device id is escaped in the address (%2C for the comma)
// but goes into the signature unescaped. The text ends with "&", so a call's own parameters can
// follow directly.
std::string SignedQuery() {
    return "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
           gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", "Tq2UdJd9GrAq3CuBo2Zq") +
           "&sku=paid&v=1&";
}

// An id of 0 with an empty session is what NewPlayer returns when the login failed.
struct Player {
    unsigned long long id = 0;
    std::string session;
};

// Holds both sides of a random game: A acts through the game's singletons, the others through
// SignedCall with their own sessions. The helpers then read what the server made of it, such as
// blobs, command queues, pushes and the requests it received.
class RandomGamesServerTest : public gametest::RecordsServerTest {
public:
    void SetUp() override {
        RecordsServerTest::SetUp();
        VirusGameManager::GetInstance()->Reset();
        // These switches, with the virality constant below, are the state in which a sent drawing
        // spreads. The cases of RandomGamesSpreadTest start from here, and most of them change one
        // condition.
        VirusGameManager::GetInstance()->SetViralGameEnabled(true);
        pushtest::SetExperimentVariant("kd_viral_games", 2);
        // The spread message must contain this name; the push test looks for it.
        GameSettings::SetUserName("alice");
        GameConstants::SetVirality(true);
        // The bundle's own texts: the spread message is composed from them.
        const std::string texts =
            std::string(std::getenv("CC_TEST_DATA")) + "/../../Resources/translation/en_US/strings.json";
        // copy_file does not create folders, so the target folder has to exist first, and the
        // language can be loaded only after the copy.
        std::filesystem::create_directories(bundle.path() + "translation/en_US");
        std::filesystem::copy_file(texts, bundle.path() + "translation/en_US/strings.json");
        LocalizationManager::GetInstance()->LoadLanguage(GameSettings::GetSelectedLocale());
    }
    // The managers and the experiment are shared by the whole run. Without these resets a test's
    // list, users or variant would reach the next one.
    void TearDown() override {
        VirusGameManager::GetInstance()->Reset();
        UserManager::GetInstance()->Reset();
        ExperimentManager::getInstance()->Reset();
        RecordsServerTest::TearDown();
    }

    Player NewPlayer(const std::string& email) {
        // The login creates an account for the address, so different addresses give different
        // players.
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(
            ("/mobile_controller/create_email_login" + SignedQuery() + "email_address=" + email).c_str());
        rapidjson::Document document;
        // A missing reply is parsed as an empty object, so it fails the check below and no null
        // pointer is read.
        document.Parse(reply ? reply->body.c_str() : "{}");
        EXPECT_TRUE(document.IsObject() && document.HasMember("session_id"));
        // EXPECT records a failure but does not stop, so the members are tested again before they
        // are read.
        if (!document.IsObject() || !document.HasMember("session_id")) return {};
        return {document["user_id"].GetUint64(), document["session_id"].GetString()};
    }
    std::string SignedCall(const std::string& session, const std::string& path, const std::string& query,
                           const std::string& body) {
        // The session follows the call's own query, which therefore needs no "&" at its end. A
        // missing reply is returned as text, so it shows up in a failing comparison.
        httplib::Client client("127.0.0.1", port);
        const std::string target =
            "/mobile_controller/" + path + SignedQuery() + query + "&session_id=" + session;
        const auto reply = client.Post(target.c_str(), body, "application/json");
        return reply ? reply->body : "no reply";
    }
    // The tests send this for each player whom a spread should be able to reach, and before the
    // spread is made.
    void Beat(const std::string& session) { SignedCall(session, "v_hb_strike", "", "{\"gc\":0}"); }
    // The counterpart of ServerHolds for the bucket of random games. Only a reply with a
    // blob-revision header counts as found, so the body of an error reply is not mistaken for
    // data.
    gametest::Held ViralHolds(const std::string& key) {
        httplib::Client client("127.0.0.1", port);
        const std::string target = "/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
                                   httplib::detail::encode_query_param(key) +
                                   "&bucket=virus&session_id=" + sessionB;
        const auto reply = client.Get(target.c_str());
        gametest::Held held;
        if (!reply || !reply->has_header("blob-revision")) return held;
        held.found = true;
        held.data = reply->body;
        held.revision = std::stoll(reply->get_header_value("blob-revision"));
        return held;
    }
    // The commands waiting for that user, one JSON object to a line.
    std::string QueueOf(unsigned long long user) {
        return ServerHolds(std::to_string(user) + ":commandqueue").data;
    }
    // A's normal game with B after A drew in it, A's drawing stored.
    std::string StoreAsSentGame() {
        // A is player 1 and CurrentPlayer is 2, so A has drawn and B is to guess. The game is also
        // put into A's stored list, so B is somebody A already plays with. Only A's drawing is
        // stored; the other keys in the record name blobs that do not exist.
        const std::string a = std::to_string(userA);
        const std::string b = std::to_string(userB);
        const std::string key = a + ":game_g1";
        EXPECT_EQ(
            CreateBlob(sessionA, key,
                       "{\"GameType\":0,\"IsRandom\":true,\"CurrentPlayer\":2,\"CreationTime\":1999990000,"
                       "\"Players\":[{\"UserID\":" +
                           a + ",\"DrawingKey\":\"" + a + ":drawing_g1\",\"GuessTrackKey\":\"" + a +
                           ":guess_g1\"},{\"UserID\":" + b + ",\"DrawingKey\":\"" + b +
                           ":drawing_g1\",\"GuessTrackKey\":\"" + b + ":guess_g1\"}]}"),
            "");
        EXPECT_EQ(CreateBlob(sessionA, a + ":drawing_g1", "a-drawing-track"), "");
        EXPECT_EQ(
            CreateBlob(sessionA, a + ":gamelist", "[{\"ID\":\"" + key + "\",\"OpponentID\":" + b + "}]"), "");
        return key;
    }
    // The game is built outside GameDataManager and belongs to the caller, who must keep it alive
    // while a spread made from it is under way. The record's JSON does not contain its key, so the
    // key is set by hand.
    std::unique_ptr<GameData> ReadGame(const std::string& key) {
        auto game = std::make_unique<GameData>();
        const gametest::Held held = ServerHolds(key);
        ServerBlob blob(key.c_str(), "");
        blob.SetData(held.data);
        EXPECT_TRUE(game->ReadFromBlob(&blob));
        game->SetGameKey(key);
        return game;
    }
    // Counts requests since the last ClearReceived, resent ones included.
    int SpreadRequests() {
        int count = 0;
        for (const auto& request : server->GetReceived()) count += CountOf(request.target, "init_viral_game");
        return count;
    }
    // Kept in the fixture because a case's arrange function returns before the drawing is spread;
    // a local override would have ended by then.
    std::unique_ptr<gametest::ScopedEnv> language;

    // Both players' records are known, as they are in the game once a copy was received.
    void KnowBothPlayers() {
        const std::string a = std::to_string(userA);
        const std::string b = std::to_string(userB);
        ServerBlob users(userA, "%s", "gamelist");
        users.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + ",\"UserName\":\"alice\"},\"" + b +
                      "\":{\"ID\":" + b + ",\"UserName\":\"bob\"}}}");
        UserManager::GetInstance()->LoadUserDataFromLoginResponse(&users);
    }
    // The pushes that reached the device of that token, as the device fetches them.
    std::string DevicePushes(const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        const auto pushes = client.Get(
            ("/mobile_controller/device_pushes" + SignedQuery() + "token=" + token + "&after=0").c_str());
        return pushes ? pushes->body : "no reply";
    }
    // Ties the device token to the session's player; DevicePushes later reads by the same token.
    void StoreToken(const std::string& session, const std::string& token) {
        httplib::Client client("127.0.0.1", port);
        ASSERT_TRUE(client.Get(("/mobile_controller/store_apns_token" + SignedQuery() + "token=" + token +
                                "&session_id=" + session)
                                   .c_str()));
    }

    int LeaveRequests() {
        int count = 0;
        for (const auto& request : server->GetReceived())
            count += CountOf(request.target, "leave_from_viral_pool");
        return count;
    }
};

TEST_F(RandomGamesServerTest, ASentDrawingSpreadsToOnePoolPlayerWhoSharesNoGameWithTheDrawer) {
    const Player c = NewPlayer("c@example.test");
    const Player d = NewPlayer("d@example.test");
    // B beats as well, so that he is passed over for his game with A and not merely because he
    // never beat.
    for (const std::string& session : {sessionB, c.session, d.session}) Beat(session);
    StoreToken(c.session, "c-device");
    const std::string key = StoreAsSentGame();
    std::unique_ptr<GameData> game = ReadGame(key);
    DrawingSubmission::SpreadToStrangers(game.get());
    ASSERT_TRUE(AwaitIdle());

    EXPECT_EQ(CountOf(QueueOf(d.id), "add_game"), 0);
    EXPECT_EQ(CountOf(QueueOf(userB), "add_game"), 0) << "B plays A already";
    const std::string queue = QueueOf(c.id);
    // Exactly one of the two candidates gets a copy, and the test expects it to be c, who beat
    // before d.
    ASSERT_EQ(CountOf(queue, "\"Type\":\"add_game\""), 1) << queue;
    EXPECT_EQ(CountOf(queue, "\"GameType\":1"), 1) << queue;
    EXPECT_EQ(CountOf(queue, "\"SourceUserID\":" + std::to_string(userA)), 1) << queue;
    rapidjson::Document command;
    // Only the first command is parsed. If no line break follows it, find returns npos, and substr
    // then simply runs to the end of the text.
    const size_t start = queue.find('{');
    command.Parse(queue.substr(start, queue.find('\n', start) - start).c_str());
    ASSERT_TRUE(command.IsObject()) << queue;
    const std::string copyKey = command["GameID"].GetString();
    const gametest::Held copy = ViralHolds(copyKey);
    ASSERT_TRUE(copy.found) << copyKey;
    rapidjson::Document record;
    record.Parse(copy.data.c_str());
    // Index 1 is the second player: the copy has c in the place that B holds in the original,
    // while index 0 is still the drawer.
    EXPECT_EQ(record["Players"][1]["UserID"].GetUint64(), c.id);
    EXPECT_EQ(record["GameType"].GetInt(), 1);
    // The original drawing was stored as an ordinary blob, yet it is found here in the random
    // games' bucket, so a spread copies the drawing along with the record.
    const gametest::Held drawing = ViralHolds(record["Players"][0]["DrawingKey"].GetString());
    EXPECT_EQ(drawing.data, "a-drawing-track");

    const std::string pushes = DevicePushes("c-device");
    // The push text must hold A's name, and a leftover "{{" would mean that a placeholder of the
    // message was not filled in.
    EXPECT_NE(pushes.find("alice"), std::string::npos) << pushes;
    EXPECT_EQ(pushes.find("{{"), std::string::npos) << pushes;
}

// A spread whose reply was lost or spoilt after the server made the copies makes them once.
struct SpreadFault {
    const char* name;
    gameserver::FaultKind kind;
};

class RandomGamesSpreadFaultTest : public RandomGamesServerTest,
                                   public ::testing::WithParamInterface<SpreadFault> {};

TEST_P(RandomGamesSpreadFaultTest, ASpreadCarriedOutMakesOneSetOfCopies) {
    const Player c = NewPlayer("c@example.test");
    Beat(c.session);
    const std::string key = StoreAsSentGame();
    std::unique_ptr<GameData> game = ReadGame(key);
    // The fault must be in place before the spread is sent, or the first request would pass
    // untouched.
    Arm(GetParam().kind, "mobile_controller/init_viral_game", "");
    DrawingSubmission::SpreadToStrangers(game.get());
    ASSERT_TRUE(AwaitIdle());
    // The game sees a failed call though the server has done the work. However often the request
    // is repeated, c's queue must hold one command.
    EXPECT_EQ(CountOf(QueueOf(c.id), "\"Type\":\"add_game\""), 1) << QueueOf(c.id);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RandomGamesSpreadFaultTest,
    ::testing::Values(SpreadFault{"CarriedOutThenDropped", gameserver::FaultKind::CarryOutThenDropReply},
                      SpreadFault{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError},
                      SpreadFault{"Truncated", gameserver::FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<SpreadFault>& info) { return info.param.name; });

// Whether a sent drawing asks the server to spread it.
struct SpreadCase {
    const char* name;
    // Changes the starting state before the spread. It may alter the fixture, the managers or the
    // game itself.
    std::function<void(RandomGamesServerTest&, GameData&)> arrange;
    // The number of init_viral_game requests expected from the one spread made after arrange.
    int spreads;
};

class RandomGamesSpreadTest : public RandomGamesServerTest, public ::testing::WithParamInterface<SpreadCase> {
public:
    // Sets the flag through A's loaded user record. SetUserOptedOut would set it too, but would
    // also send the server a leave request.
    void OptOut() {
        const std::string a = std::to_string(userA);
        ServerBlob bundle(userA, "%s", "gamelist");
        bundle.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + ",\"OptedOutOfVirus\":true}}}");
        UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
    }
};

TEST_P(RandomGamesSpreadTest, ASentDrawingSpreadsOnlyWhenEveryRuleAllows) {
    const std::string key = StoreAsSentGame();
    std::unique_ptr<GameData> game = ReadGame(key);
    GetParam().arrange(*this, *game);
    // An arrangement may send requests of its own, as the case with a first spread does. They must
    // be finished and cleared away, so that only the spread below is counted.
    ASSERT_TRUE(AwaitIdle());
    server->ClearReceived();
    DrawingSubmission::SpreadToStrangers(game.get());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(SpreadRequests(), GetParam().spreads);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RandomGamesSpreadTest,
    ::testing::Values(SpreadCase{"EveryRuleMet", [](RandomGamesServerTest&, GameData&) {}, 1},
                      SpreadCase{"WithinAMinuteOfTheLast",
                                 [](RandomGamesServerTest&, GameData& g) {
                                     // This first spread goes through and starts the waiting time;
                                     // its request is cleared before the second one is measured.
                                     VirusGameManager::GetInstance()->CreateVGamesAtServer(&g);
                                 },
                                 0},
                      SpreadCase{"DeviceInNorwegian",
                                 [](RandomGamesServerTest& t, GameData&) {
                                     t.language =
                                         std::make_unique<gametest::ScopedEnv>("LANG", "nb_NO.UTF-8");
                                 },
                                 0},
                      SpreadCase{"StreakOfThree",
                                 [](RandomGamesServerTest&, GameData& g) {
                                     // The stored record has no streak, so three continued turns
                                     // bring it to three.
                                     for (int i = 0; i < 3; ++i) g.OnStreakContinued();
                                 },
                                 0},
                      SpreadCase{"ExperimentElevenAtOne",
                                 [](RandomGamesServerTest&, GameData&) {
                                     // Replaces the variant 2 of SetUp; the other switches stay
                                     // on, so the variant alone stops the spread.
                                     pushtest::SetExperimentVariant("kd_viral_games", 1);
                                 },
                                 0},
                      // A logout turns spreading off; the next login of the same run, which reads no
                      // configuration, used to leave it off until the game was started again.
                      SpreadCase{"AfterALogoutAndTheNextLogin",
                                 [](RandomGamesServerTest&, GameData&) {
                                     VirusGameManager::GetInstance()->OnLogoutEvent(nullptr);
                                     VirusGameManager::GetInstance()->ResumeAfterLogin();
                                 },
                                 1},
                      SpreadCase{"LoggedOut",
                                 [](RandomGamesServerTest&, GameData&) {
                                     // The same logout as in the case above, but without
                                     // ResumeAfterLogin. Together the two show that the resume is
                                     // what turns spreading on again.
                                     VirusGameManager::GetInstance()->OnLogoutEvent(nullptr);
                                 },
                                 0},
                      SpreadCase{"OptedOut",
                                 [](RandomGamesServerTest& t, GameData&) {
                                     // SpreadCase is declared before RandomGamesSpreadTest and so
                                     // takes the base fixture. The cast holds because these cases
                                     // run only in tests of that derived class.
                                     static_cast<RandomGamesSpreadTest&>(t).OptOut();
                                 },
                                 0}),
    [](const ::testing::TestParamInfo<SpreadCase>& info) { return info.param.name; });

TEST_F(RandomGamesServerTest, OptingOutLeavesThePoolOnce) {
    const std::string a = std::to_string(userA);
    ServerBlob bundle(userA, "%s", "gamelist");
    // A's own user record must be loaded first: it is where the opt-out flag is kept, here without
    // the flag set.
    bundle.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + "}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
    server->ClearReceived();
    // The second call follows without a wait, so the flag has to be set by the first call itself
    // and not by its reply; otherwise two leave requests would go out.
    VirusGameManager::GetInstance()->SetUserOptedOut(true);
    VirusGameManager::GetInstance()->SetUserOptedOut(true);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(LeaveRequests(), 1);
    EXPECT_TRUE(VirusGameManager::GetInstance()->IsUserOptedOut());
}

// A leave whose reply was lost or spoilt after the server took the player out keeps him out: a spread
// made afterwards does not reach him.
class RandomGamesLeaveFaultTest : public RandomGamesServerTest,
                                  public ::testing::WithParamInterface<SpreadFault> {};

TEST_P(RandomGamesLeaveFaultTest, AnOptedOutPlayerIsOutOfThePoolOnce) {
    const std::string a = std::to_string(userA);
    ServerBlob bundle(userA, "%s", "gamelist");
    bundle.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + "}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
    // A has to be in the pool first, or the check that no copy reaches him would prove nothing.
    Beat(sessionA);
    server->ClearReceived();
    Arm(GetParam().kind, "mobile_controller/leave_from_viral_pool", "");
    VirusGameManager::GetInstance()->SetUserOptedOut(true);
    ASSERT_TRUE(AwaitIdle());
    // At least one and not exactly one: after a spoilt reply the request may be sent again.
    EXPECT_GE(LeaveRequests(), 1);

    const std::string b = std::to_string(userB);
    // B's game is with player 77, so A shares no game with B and could receive the copy if he were
    // still in the pool.
    ASSERT_EQ(CreateBlob(sessionB, b + ":game_l1",
                         "{\"GameType\":0,\"IsRandom\":true,\"CurrentPlayer\":1,\"Players\":[{\"UserID\":" +
                             b + ",\"DrawingKey\":\"" + b + ":drawing_l1\"},{\"UserID\":77}]}"),
              "");
    ASSERT_EQ(CreateBlob(sessionB, b + ":drawing_l1", "b-drawing-track"), "");
    // The spread is made by a direct call for B, so the rules in A's game code have no part in the
    // result.
    const std::string reply =
        SignedCall(sessionB, "init_viral_game", "",
                   "{\"game_id\":\"" + b + ":game_l1\",\"game_count\":1,\"notif_msg\":\"Play\"}");
    EXPECT_EQ(reply.find("error"), std::string::npos) << reply;
    // The spread itself was accepted, so an empty queue here means that A was not available to it.
    EXPECT_EQ(CountOf(QueueOf(userA), "add_game"), 0) << QueueOf(userA);
    EXPECT_TRUE(VirusGameManager::GetInstance()->IsUserOptedOut());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, RandomGamesLeaveFaultTest,
    ::testing::Values(SpreadFault{"CarriedOutThenDropped", gameserver::FaultKind::CarryOutThenDropReply},
                      SpreadFault{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError},
                      SpreadFault{"Truncated", gameserver::FaultKind::TruncateBody}),
    [](const ::testing::TestParamInfo<SpreadFault>& info) { return info.param.name; });

}  // namespace

namespace {

// B spreads his drawing; A receives the copy, guesses it and draws back: the copy becomes one normal
// game between them, whatever reply of the way was lost.
struct ConversionFault {
    // What the fault aims at: any call of the path, the copy's record, or the store of A's answer
    // drawing for the converted game (its key is made during the conversion); or no call: every session
    // ends as the answer is sent.
    enum class Aim { AnyCall, Copy, ConvertedDrawing, SessionEnd };
    const char* name;
    // Null when no network fault is to be armed, as in the cases NoFault and SessionEnd.
    const char* path;
    Aim aim;
    gameserver::FaultKind kind = gameserver::FaultKind::CarryOutThenDropReply;
    // The calls in a row that take the fault: more than the saver's retries reach past its last resend.
    int calls = 1;
};

class RandomGameConversionTest : public RandomGamesServerTest,
                                 public ::testing::WithParamInterface<ConversionFault> {
protected:
    // B's normal game with another player, his drawing in it, and his spread of it.
    void BSpreads() {
        // The other player is a new one, so B shares no game with A and A can receive the copy.
        // This player never beats, whereas A does before this is called.
        const Player other = NewPlayer("f@example.test");
        const std::string b = std::to_string(userB);
        const std::string f = std::to_string(other.id);
        const std::string key = b + ":game_x1";
        ASSERT_EQ(
            CreateBlob(sessionB, key,
                       "{\"GameType\":0,\"IsRandom\":true,\"CurrentPlayer\":2,\"CreationTime\":1999990000,"
                       "\"Players\":[{\"UserID\":" +
                           b + ",\"DrawingKey\":\"" + b + ":drawing_x1\",\"GuessTrackKey\":\"" + b +
                           ":guess_x1\"},{\"UserID\":" + f + ",\"DrawingKey\":\"" + f +
                           ":drawing_x1\",\"GuessTrackKey\":\"" + f + ":guess_x1\"}]}"),
            "");
        ASSERT_EQ(CreateBlob(sessionB, b + ":drawing_x1", "b-drawing-track"), "");
        // B's spread goes straight to the server, since the game's managers in this process belong
        // to A.
        const std::string reply =
            SignedCall(sessionB, "init_viral_game", "",
                       "{\"game_id\":\"" + key + "\",\"game_count\":1,\"notif_msg\":\"Play\"}");
        ASSERT_EQ(reply.find("error"), std::string::npos) << reply;
    }
};

// Follows a copy through its whole life: it arrives by command, is started, answered and ended,
// and comes back as a normal game. Whatever the fault, the same end state is checked: one game,
// one stored answer, one command of each kind and one push.
TEST_P(RandomGameConversionTest, AReceivedCopyPlayedAndAnsweredBecomesOneNormalGame) {
    ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":gamelist", "[]"), "");
    StoreToken(sessionB, "b-device");
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    KnowBothPlayers();
    ASSERT_TRUE(AwaitIdle());
    VirusGameManager* viral = VirusGameManager::GetInstance();
    // The list has to be loaded before the copy arrives, because a game that comes earlier is not
    // listed at once.
    viral->LoadVGameList(userA);
    Beat(sessionA);
    BSpreads();
    // The copy reaches A as an add_game command in his queue; fetching the queue is what starts
    // its way into the list.
    CommandManager::GetInstance()->RefreshQueue(nullptr);
    ASSERT_TRUE(cctest::pumpUntil([viral] { return viral->GetYourTurnGames(true).size() == 1; }));
    const std::string copyKey = viral->GetYourTurnGames(true).front().id;

    // From here only the requests caused by the two taps are counted.
    server->ClearReceived();
    viral->StartVGame(copyKey);
    viral->StartVGame(copyKey);
    ASSERT_TRUE(AwaitIdle());
    VGameData* game = viral->GetActiveVGameData();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(game->GetOtherUser()->drawingBlob);
    const auto& replayed = game->GetOtherUser()->drawingBlob->GetData();
    EXPECT_EQ(std::string(replayed.begin(), replayed.end()), "b-drawing-track");
    int drawingReads = 0;
    for (const auto& request : server->GetReceived()) drawingReads += CountOf(request.target, "blob/read");
    EXPECT_EQ(drawingReads, 1) << "a double tap starts once";

    const ConversionFault& fault = GetParam();
    // The key of the converted drawing does not exist yet, so a fault aimed at it is armed further
    // down.
    if (fault.path != nullptr && fault.aim != ConversionFault::Aim::ConvertedDrawing)
        Arm(fault.kind, fault.path, fault.aim == ConversionFault::Aim::Copy ? copyKey : "", fault.calls);
    // A's turn is played by hand: save, attach the answer drawing, advance the turn, save again,
    // end the game. Nothing is awaited in between, so all of these requests can be under way
    // together when a fault strikes.
    viral->SaveVGame(game, false);
    // The answer is stored first as part of the copy, in the random games' bucket. The user takes
    // ownership of the blob, so the local pointer is empty after the move.
    auto drawing = std::make_unique<ServerBlob>(game->GetLocalPlayerDrawingKey(), "virus");
    drawing->SetData("a-answer-track");
    game->GetLocalUser()->drawingBlob = std::move(drawing);
    game->AdvanceTurn();
    viral->SaveVGame(game, true);
    // The saves above were not awaited and the conversion follows at once, so the answer is cut
    // off by the session's end on its way.
    if (fault.aim == ConversionFault::Aim::SessionEnd) server->EndAllSessions();
    viral->EndActiveVGame(true);
    std::string answerKey;
    if (fault.aim == ConversionFault::Aim::ConvertedDrawing) {
        // The converted game is in A's records as soon as the conversion is sent; its drawing is
        // stored only once the server made the game.
        GameData* made =
            GameDataManager::GetInstance()->FindGameStateByUniqueID(std::to_string(userA) + ":game_");
        ASSERT_NE(made, nullptr);
        answerKey = made->GetLocalPlayerDrawingKey();
        // No frame has been pumped since the conversion was sent, so the drawing's store has not
        // gone out and the fault still catches it.
        Arm(fault.kind, fault.path, answerKey, fault.calls);
    }
    ASSERT_TRUE(AwaitIdle());
    if (fault.aim == ConversionFault::Aim::SessionEnd) {
        EXPECT_EQ(relogins, 1);
        // B's session ended together with A's, so he logs in again before the server is read for
        // the checks below.
        ReloginB();
    }
    if (!answerKey.empty()) {
        // Asking for the next fault of this path and key finds nothing once all armed ones are
        // used up. Without this check a fault that never struck would pass as a success.
        EXPECT_FALSE(server->GetFaults().Next(fault.path, answerKey).has_value())
            << "the answer's store took the fault";
        // The key's name after the owner needs no escaping in a query.
        const std::string answerName = answerKey.substr(answerKey.find(':') + 1);
        int stores = 0;
        // The product is above zero only when one request has both parts: a store of this drawing
        // gives 1 * 1 = 1, a store of another blob 1 * 0 = 0.
        for (const auto& request : server->GetReceived())
            stores += CountOf(request.target, "blob/cas") * CountOf(request.target, answerName);
        EXPECT_GE(stores, 1);
    }

    std::vector<GameData*> normal;
    // An entry counts only if its record is loaded too, so a game that is listed but empty does
    // not pass.
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        if (GameData* g = GameDataManager::GetInstance()->GetGameData(entry->id)) normal.push_back(g);
    }
    ASSERT_EQ(normal.size(), 1u);
    GameData* converted = normal.front();
    // The copy had type 1; the converted game is an ordinary one of type 0, with its maker B still
    // first and A second.
    EXPECT_EQ(converted->GetGameType(), 0u);
    EXPECT_EQ(converted->GetUser(1).UserID, userB);
    EXPECT_EQ(converted->GetUser(2).UserID, userA);
    EXPECT_TRUE(ServerHolds(converted->GetGameKey()).found);
    const gametest::Held answer = ServerHolds(converted->GetLocalPlayerDrawingKey());
    EXPECT_EQ(answer.data, "a-answer-track");
    // A further store would raise the revision, so 1 shows that a repeat after a lost reply did
    // not write the drawing again.
    EXPECT_EQ(answer.revision, 1) << "the answer is stored once";
    const std::string queueB = QueueOf(userB);
    // B needs both commands: one brings him the normal game, the other takes the copy away. The
    // matches rely on the order of the members in the stored commands.
    EXPECT_EQ(CountOf(queueB,
                      "\"Type\":\"add_game\",\"GameID\":\"" + converted->GetGameKey() + "\",\"GameType\":0"),
              1)
        << queueB;
    EXPECT_EQ(CountOf(queueB, "\"Type\":\"erase_game\",\"GameID\":\"" + copyKey + "\""), 1) << queueB;
    // On A's side the copy must be gone from the list and from the loaded records as well.
    EXPECT_TRUE(viral->GetActiveGames().empty());
    EXPECT_EQ(viral->GetVGameData(copyKey), nullptr);
    // The answer made it B's turn: his device is told once.
    const std::string pushes = DevicePushes("b-device");
    EXPECT_EQ(CountOf(pushes, "\"turn_event\""), 1) << pushes;
}

// The answer's push goes out just as every session ends: the server refuses it unheard, and once A is
// logged in again it goes once more and B's device shows it once.
TEST_F(RandomGamesServerTest, ATurnPushCutOffByASessionEndReachesTheMakerOnceAfterTheRelogin) {
    StoreToken(sessionB, "b-device");
    KnowBothPlayers();
    ASSERT_TRUE(AwaitIdle());
    server->ClearReceived();
    // B's session ends too, but his pushes are read by device token and not by session, so he need
    // not log in again here.
    server->EndAllSessions();
    PushNotificationManager::SendYourTurnNotification(userB);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(relogins, 1);
    const std::string pushes = DevicePushes("b-device");
    EXPECT_EQ(CountOf(pushes, "\"turn_event\""), 1) << pushes;
    // Both sessions' requests are counted, because nothing is cleared after the push is sent.
    int sent = 0;
    for (const auto& request : server->GetReceived())
        sent += CountOf(request.target, "ios_push_notification");
    EXPECT_EQ(sent, 2) << "refused under the ended session, then taken under the new one";
}


// A answers B's copy and the run ends (killed) while the server holds the conversion's create: the
// conversion lived in memory only, so the answer was lost, the copy stayed listed and it was not A's
// turn. It is kept on disk from the send, and the next login finishes it: one normal game, the answer
// stored, the copy gone.
class RandomGameConversionKillTest : public RandomGameConversionTest {
protected:
    // If an assertion fails while the create is held, the hold would never end and the base class
    // would wait on a busy server. The release therefore comes first.
    void TearDown() override {
        released = true;
        RandomGameConversionTest::TearDown();
    }
    // Set by the test and read inside the server's hold, so it must be atomic.
    std::atomic<bool> released{false};
    // The other direction: set inside the hold, so that the test knows the create has reached the
    // server.
    std::atomic<bool> holding{false};
};

TEST_F(RandomGameConversionKillTest, ARunKilledDuringTheConversionMakesOneNormalGameAfterTheRestart) {
    ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":gamelist", "[]"), "");
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    KnowBothPlayers();
    ASSERT_TRUE(AwaitIdle());
    VirusGameManager* viral = VirusGameManager::GetInstance();
    viral->LoadVGameList(userA);
    Beat(sessionA);
    BSpreads();
    CommandManager::GetInstance()->RefreshQueue(nullptr);
    ASSERT_TRUE(cctest::pumpUntil([viral] { return viral->GetYourTurnGames(true).size() == 1; }));
    const std::string copyKey = viral->GetYourTurnGames(true).front().id;
    viral->StartVGame(copyKey);
    ASSERT_TRUE(AwaitIdle());
    VGameData* game = viral->GetActiveVGameData();
    ASSERT_NE(game, nullptr);

    gameserver::Fault held;
    held.kind = gameserver::FaultKind::HoldThenDropReply;
    held.path = "mobile_controller/blob/create";
    // The converted game's key is made only during the conversion, so the fault matches by its
    // beginning. The copy's key starts with B's id and is not caught.
    held.key = std::to_string(userA) + ":game_*";
    // Reports that the request has arrived and then waits until the test lets go, so the run can
    // end at exactly this point.
    held.hold = [this] {
        holding = true;
        while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    // The fault must be in place before EndActiveVGame sends the conversion.
    server->GetFaults().Add(held);
    viral->SaveVGame(game, false);
    auto drawing = std::make_unique<ServerBlob>(game->GetLocalPlayerDrawingKey(), "virus");
    drawing->SetData("a-answer-track");
    game->GetLocalUser()->drawingBlob = std::move(drawing);
    game->AdvanceTurn();
    viral->SaveVGame(game, true);
    // This sends the conversion. From the send on, the copy on disk is what the restart has to
    // work from.
    viral->EndActiveVGame(true);
    ASSERT_TRUE(cctest::pumpUntil([this] { return holding.load(); }, 60 * 60)) << "the create is held";
    cctest::pumpFrames(10);

    // The run ends: nothing of its memory is left. The server then carries the held create out, and
    // its reply reaches no one.
    VirusGameManager::GetInstance()->Reset();
    // The managers' memory is emptied one by one to stand for the end of the process. What was
    // written to disk is left alone, because the next login must find the conversion there.
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    CommandManager::GetInstance()->OnLogoutEvent(nullptr);
    UserManager::GetInstance()->Reset();
    PushNotificationManager::Reset();
    // The hold ends only after the memory is gone, so the old reply cannot finish the conversion
    // in its place.
    released = true;
    // Requests of the ended run must be over before the login, so that none of them is still open
    // in the new one.
    ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));

    // The restart's login.
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    // The commands for B are sent by the restarted run; they have to be delivered before his queue
    // is checked.
    ASSERT_TRUE(cctest::pumpUntil([] { return CommandManager::GetInstance()->GetUndeliveredCommands() == 0; },
                                  60 * 60));
    ASSERT_TRUE(AwaitIdle());

    std::vector<GameData*> normal;
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        if (GameData* g = GameDataManager::GetInstance()->GetGameData(entry->id)) normal.push_back(g);
    }
    // The server already made the game when the held create was carried out. Finishing the
    // conversion must find that game again and not make a second one.
    ASSERT_EQ(normal.size(), 1u);
    GameData* converted = normal.front();
    EXPECT_TRUE(ServerHolds(converted->GetGameKey()).found);
    // The held create stored only the game, so the entry in A's stored list must come from the
    // restarted run, and exactly once.
    EXPECT_EQ(CountOf(ServerHolds(std::to_string(userA) + ":gamelist").data, converted->GetGameKey()), 1);
    const gametest::Held answer = ServerHolds(converted->GetLocalPlayerDrawingKey());
    EXPECT_EQ(answer.data, "a-answer-track");
    EXPECT_EQ(answer.revision, 1) << "the answer is stored once";
    EXPECT_EQ(CountOf(QueueOf(userB), "\"Type\":\"add_game\",\"GameID\":\"" + converted->GetGameKey()), 1)
        << QueueOf(userB);
    EXPECT_TRUE(viral->GetActiveGames().empty());
    EXPECT_EQ(viral->GetVGameData(copyKey), nullptr);
    // The server's database is opened directly, so the stored list is read without the managers or
    // a session.
    gameserver::Storage storage(options.databasePath, 5000);
    const auto list = storage.ReadBlob("virus", std::to_string(userA) + ":vgamelist");
    // The call is finished before the assertions, since a failed ASSERT leaves the test at once.
    storage.FinishCall();
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(CountOf(list->data, copyKey), 0) << "the copy is gone from the stored list";
}

// NoFault is the baseline for the others. In the case past the last resend, the first send and its
// kMaxRetries resends make kMaxRetries + 1 calls; a fault on kMaxRetries + 2 outlasts them by one,
// so the answer arrives only if the game tries again after giving up.
INSTANTIATE_TEST_SUITE_P(
    Faults, RandomGameConversionTest,
    ::testing::Values(
        ConversionFault{"NoFault", nullptr, ConversionFault::Aim::AnyCall},
        ConversionFault{"ConversionReplyLost", "mobile_controller/blob/create",
                        ConversionFault::Aim::AnyCall},
        ConversionFault{"CopyStoreReplyLost", "mobile_controller/blob/cas", ConversionFault::Aim::Copy},
        ConversionFault{"AnswerStoreReplyLost", "mobile_controller/blob/cas",
                        ConversionFault::Aim::ConvertedDrawing, gameserver::FaultKind::CarryOutThenDropReply},
        ConversionFault{"AnswerStore500", "mobile_controller/blob/cas",
                        ConversionFault::Aim::ConvertedDrawing, gameserver::FaultKind::ServerError},
        ConversionFault{"AnswerStoreReplyCut", "mobile_controller/blob/cas",
                        ConversionFault::Aim::ConvertedDrawing, gameserver::FaultKind::TruncateBody},
        // The answer's store fails past the saver's last resend, then the server is back.
        ConversionFault{"AnswerStore500PastTheLastResend", "mobile_controller/blob/cas",
                        ConversionFault::Aim::ConvertedDrawing, gameserver::FaultKind::ServerError,
                        RetrySchedule::kMaxRetries + 2},
        ConversionFault{"ConversionRepliesLostTwice", "mobile_controller/blob/create",
                        ConversionFault::Aim::AnyCall, gameserver::FaultKind::CarryOutThenDropReply, 2},
        ConversionFault{"SessionEndsAsTheAnswerIsSent", nullptr, ConversionFault::Aim::SessionEnd}),
    [](const ::testing::TestParamInfo<ConversionFault>& info) { return info.param.name; });

}  // namespace
