#include "CommandManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "EventManager.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "IncrementalFeatureManager.h"
#include "LogoutEvent.h"
#include "PendingGameCountResultEvent.h"
#include "RecentlyJoinedFriendAddedEvent.h"
#include "RecordsServerFixture.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/MatchmakingData.h"
#include "platform/FileUtils.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/ChildTest.h"

namespace {

using gameserver::FaultKind;

constexpr char kCas[] = "mobile_controller/blob/cas";
constexpr char kCar[] = "mobile_controller/blob/car";
constexpr char kAppend[] = "mobile_controller/blob/append";

using gametest::CountOf;
// Another player made on the loopback server, as any player is: his session and user id.
struct Player {
    std::string session;
    unsigned long long userId = 0;
};

std::string Friend(unsigned long long id) {
    return "{\"Type\":\"recently_joined_friend\",\"friend_id\":" + std::to_string(id) + "}\n";
}

// Both command queues; A's list holds G1 with B; A hears which friends its commands named.
class CommandQueueServerTest : public gametest::RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        queueA = std::to_string(userA) + ":commandqueue";
        queueB = std::to_string(userB) + ":commandqueue";
        game1 = std::to_string(userA) + ":game_g1";
        ASSERT_EQ(CreateBlob(sessionA, queueA, "\n"), "");
        ASSERT_EQ(CreateBlob(sessionB, queueB, "\n"), "");
        GameData initial;
        initial.GetUser(1).UserID = userA;
        initial.GetUser(2).UserID = userB;
        initial.SetCurrentPlayer(1);
        initial.SetCreationTime(static_cast<unsigned>(kServerNow));
        ASSERT_EQ(CreateBlob(sessionA, game1, initial.ToJson()), "");
        listKey = std::to_string(userA) + ":gamelist";
        ASSERT_EQ(CreateBlob(sessionA, listKey,
                             "[{\"ID\":\"" + game1 + "\",\"OpponentID\":" + std::to_string(userB) +
                                 ",\"CreationTime\":" + std::to_string(kServerNow) + ",\"IsRandom\":false}]",
                             ""),
                  "");
        GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
        ASSERT_TRUE(cctest::pumpUntil([this] { return List() != nullptr && List()->GetRevision() == 1; }));
        g = GameDataManager::GetInstance()->LoadGame(game1.c_str(), false);
        ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 1; }));
        ASSERT_TRUE(AwaitIdle());
        // The friends the commands name reach A's recently joined friends.
        IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
        ASSERT_TRUE(AwaitIdle());
        EventManager::GetInstance()->RegisterForEvent(this, &CommandQueueServerTest::OnFriendAdded);
        commands = CommandManager::GetInstance();
    }
    void TearDown() override {
        EventManager::GetInstance()->UnRegisterForEvent(this, &CommandQueueServerTest::OnFriendAdded);
        RecordsServerTest::TearDown();
        IncrementalFeatureManager::Dispose();
    }
    void OnFriendAdded(RecentlyJoinedFriendAddedEvent* event) { friends.push_back(event->userId); }

    GameListState* List() { return GameListManager::GetInstance()->FindLocalGameListState(); }

    std::string DeleteGame1() const {
        return "{\"Type\":\"delete_game\",\"GameID\":\"" + game1 +
               "\",\"SourceUserID\":" + std::to_string(userB) + ",\"GameType\":0}\n";
    }

    bool Refresh() {
        commands->RefreshQueue(static_cast<const void*>(nullptr));
        return AwaitIdle();
    }

    // An "add_game" of a new game the player made with A, in his name.
    std::string AddGame(const Player& from, const std::string& unique) {
        const std::string key = std::to_string(from.userId) + ":game_" + unique;
        GameData g;
        g.GetUser(1).UserID = from.userId;
        g.GetUser(2).UserID = userA;
        g.SetCreationTime(static_cast<unsigned>(kServerNow));
        EXPECT_EQ(CreateBlob(from.session, key, g.ToJson()), "");
        return "{\"Type\":\"add_game\",\"GameID\":\"" + key +
               "\",\"GameType\":0,\"SourceUserID\":" + std::to_string(from.userId) +
               ",\"IsFromRandomQueue\":false}\n";
    }
    Player MakePlayer(const std::string& email) {
        httplib::Client client("127.0.0.1", port);
        const std::string target =
            "/mobile_controller/create_email_login?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" +
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret()) +
            "&sku=paid&v=1&email_address=" + email;
        const auto reply = client.Get(target.c_str());
        rapidjson::Document document;
        document.Parse(reply ? reply->body.c_str() : "null");
        EXPECT_TRUE(document.IsObject() && document.HasMember("session_id"))
            << (reply ? reply->body : "none");
        if (!document.IsObject() || !document.HasMember("session_id")) return {};
        return {document["session_id"].GetString(), document["user_id"].GetUint64()};
    }
    std::string AppendAs(const Player& from, const std::string& key, const std::string& line) {
        return RawCall(from.session, "blob/append", "key=" + httplib::detail::encode_query_param(key), line);
    }
    // A line in A's queue as the server holds it (lines naming players other than their sender, which it
    // takes from no one, or a cut line of a queue stored before it took whole lines only).
    void Held(const std::string& line) {
        const gametest::Held queue = ServerHolds(queueA);
        server->PutBlob(queueA, static_cast<long long>(userA), queue.data + line, queue.revision + 1);
    }

    // One move by A on G: the turn passes and the record is saved.
    void Move() {
        g->OnPlayerDrew();
        g->OnCurrentPlayerSavedDrawing();
        g->AdvanceTurn();
        GameDataManager::GetInstance()->SaveGame(g, false);
    }

    // G and A's list agree on the server, in A's blob cache and in A's memory; B's queue got one
    // "update_game" per stored move.
    void ExpectAgreement(long long gameRevision, long long listRevision, int storedMoves) {
        ExpectGameAgreement(game1, g->ToJson(), static_cast<long long>(g->GetRevision()), gameRevision,
                            storedMoves);
        RecordsServerTest::ExpectAgreement(listKey, List()->ToJson(),
                                           static_cast<long long>(List()->GetRevision()), listRevision);
    }

    std::string queueA;
    std::string queueB;
    std::string game1;
    std::string listKey;
    GameData* g = nullptr;
    CommandManager* commands = nullptr;
    std::vector<uint64_t> friends;
};

// Before, the half of the queue that arrived was run and then cleared away with the rest.
TEST_F(CommandQueueServerTest, ACutQueueReadRunsNothingAndTheNextRunsBothOnce) {
    const Player c = MakePlayer("c@example.test");
    ASSERT_EQ(AppendAs(c, queueA, AddGame(c, "x")), "");
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    Arm(FaultKind::TruncateBody, kCar, queueA);
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(List()->Size(), 1u);
    EXPECT_FALSE(List()->GetEntry(game1.c_str())->markedForDelete);
    EXPECT_EQ(CountOf(ServerHolds(queueA).data, "\"Type\""), 2);

    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(List()->Size(), 2u);
    EXPECT_TRUE(List()->GetEntry(game1.c_str())->markedForDelete);
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
    EXPECT_EQ(CountOf(ServerHolds(queueA).data + ServerHolds(queueB).data, "erase_game"), 0);
    // The new game and the mark are stored together, once for the run.
    ExpectAgreement(1, 2, 0);
}

// Anyone may append to A's queue, in his own name only (the server sees to that). A stranger's
// "erase_game" or "delete_game" for A's game with B, and his "add_game" of B's game, are skipped; so is
// another stranger's "add_game" of his own game with a third player, once its record is read, and one
// of a game the server holds no record of (sent twice: it came back before, its record marked deleted).
// The queue goes on, and A's list holds G1 and, as any new game, the one the stranger made with A.
TEST_F(CommandQueueServerTest, AStrangersCommandsTouchNoGameOfThePlayers) {
    const Player c = MakePlayer("c@example.test");
    const Player d = MakePlayer("d@example.test");
    const std::string s = std::to_string(c.userId);
    const std::string bGame = std::to_string(userB) + ":game_b";
    const std::string third = std::to_string(d.userId) + ":game_t";
    GameData record;
    record.GetUser(1).UserID = d.userId;
    record.GetUser(2).UserID = c.userId;
    ASSERT_EQ(CreateBlob(d.session, third, record.ToJson()), "");
    const auto command = [](const char* type, const std::string& game, unsigned long long from) {
        return std::string("{\"Type\":\"") + type + "\",\"GameID\":\"" + game +
               "\",\"GameType\":0,\"SourceUserID\":" + std::to_string(from) +
               ",\"IsFromRandomQueue\":false}\n";
    };
    for (const char* type : {"erase_game", "delete_game"})
        ASSERT_EQ(AppendAs(c, queueA, command(type, game1, c.userId)), "");
    ASSERT_EQ(AppendAs(c, queueA, command("add_game", bGame, c.userId)), "");
    ASSERT_EQ(AppendAs(d, queueA, command("add_game", third, d.userId)), "");
    const std::string never = s + ":game_never_made";
    ASSERT_EQ(AppendAs(c, queueA, command("add_game", never, c.userId)), "");
    ASSERT_EQ(AppendAs(c, queueA, AddGame(c, "with_a")), "");
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(List()->GetEntry(never.c_str()), nullptr) << "a game nobody made is listed";
    ASSERT_EQ(AppendAs(c, queueA, command("add_game", never, c.userId)), "");
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(List()->GetEntry(never.c_str()), nullptr) << "a game nobody made is listed the second time";
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, never), 0) << ServerHolds(listKey).data;
    ASSERT_NE(List()->GetEntry(game1.c_str()), nullptr) << "the stranger erased A's game";
    EXPECT_FALSE(List()->GetEntry(game1.c_str())->markedForDelete);
    EXPECT_EQ(List()->GetEntry(bGame.c_str()), nullptr);
    EXPECT_EQ(List()->GetEntry(third.c_str()), nullptr) << "a game A never played is listed";
    EXPECT_NE(List()->GetEntry((s + ":game_with_a").c_str()), nullptr);
    EXPECT_EQ(List()->Size(), 2u);
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

TEST_F(CommandQueueServerTest, AnAppendWhoseReplyIsLostLandsOnce) {
    Arm(FaultKind::CarryOutThenDropReply, kAppend, queueB);
    Move();
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 2; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "update_game"), 1) << ServerHolds(queueB).data;
    ExpectAgreement(2, 1, 1);
}

// A "delete_game" sent again used to find the game already marked and erase it on both sides.
TEST_F(CommandQueueServerTest, TheOpponentsDeletionTwiceMarksOnceAndErasesNothing) {
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(List()->GetEntry(game1.c_str())->markedForDelete);
    EXPECT_EQ(CountOf(ServerHolds(queueA).data + ServerHolds(queueB).data, "erase_game"), 0);
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
    ExpectAgreement(1, 2, 0);
}

TEST_F(CommandQueueServerTest, AGameMarkedByThePlayerAndDeletedByTheOpponentIsErasedOnBothSides) {
    ASSERT_TRUE(GameListManager::GetInstance()->MarkGameForDelete(game1));
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "erase_game"), 1);
    EXPECT_EQ(List()->GetEntry(game1.c_str()), nullptr) << "the erase sent to A's own queue ran";
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

// The clearing store's reply is lost for good; B appends before A reads the queue back.
TEST_F(CommandQueueServerTest, ACommandAppendedAfterALostClearRunsOnce) {
    Held(Friend(501));
    Arm(FaultKind::CarryOutThenDropReply, kCas, queueA, 6);
    gameserver::Fault appendFirst;
    appendFirst.kind = FaultKind::Hold;
    appendFirst.path = kCar;
    appendFirst.key = queueA;
    appendFirst.hold = [this] { Held(Friend(502)); };
    // A's queue as the login document carries it, so that the first read-back is the saver's.
    const gametest::Held held = ServerHolds(queueA);
    rapidjson::Document login(rapidjson::kObjectType);
    auto& allocator = login.GetAllocator();
    rapidjson::Value own(rapidjson::kObjectType);
    own.AddMember("revision", rapidjson::Value(static_cast<int64_t>(held.revision)), allocator);
    own.AddMember("value", rapidjson::Value(held.data.c_str(), allocator), allocator);
    rapidjson::Value queues(rapidjson::kObjectType);
    queues.AddMember(rapidjson::Value(std::to_string(userA).c_str(), allocator), own, allocator);
    login.AddMember("commandqueue", queues, allocator);
    server->GetFaults().Add(appendFirst);
    commands->RefreshQueue(login);
    ASSERT_TRUE(cctest::pumpUntil([this] { return friends.size() == 2; }, 60 * 60));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(friends, (std::vector<uint64_t>{501, 502}));
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
    ExpectAgreement(1, 1, 0);
}

// A read of the queue answered "login" is dropped unanswered; after the re-login every refresh reads the
// queue again. Before, the dropped read kept each later refresh from starting: the list stayed pulled
// and the player's commands waited for the next launch.
TEST_F(CommandQueueServerTest, AQueueReadCutByASessionEndKeepsNoLaterRefreshFromReading) {
    server->EndAllSessions();
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(relogins, 1);
    ReloginB();
    Held(Friend(503));
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(friends, (std::vector<uint64_t>{503}));
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

// A third command appended while the clearing store is on its way: only that one runs next.
TEST_F(CommandQueueServerTest, TheClearingRaceRunsOnlyTheNewCommand) {
    Held(Friend(1001));
    Held(Friend(1002));
    gameserver::Fault appendFirst;
    appendFirst.kind = FaultKind::Hold;
    appendFirst.path = kCas;
    appendFirst.key = queueA;
    appendFirst.hold = [this] { Held(Friend(1003)); };
    server->GetFaults().Add(appendFirst);
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(cctest::pumpUntil([this] { return friends.size() >= 3; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(friends, (std::vector<uint64_t>{1001, 1002, 1003}));
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

// A last line without its newline used to be skipped and then cleared away.
TEST_F(CommandQueueServerTest, ACutLastLineIsNotRunAndTheQueueIsNotCleared) {
    const std::string cut = Friend(1009).substr(0, 20);
    Held(Friend(1008) + cut);
    ASSERT_TRUE(Refresh());
    EXPECT_EQ(friends, (std::vector<uint64_t>{1008}));
    EXPECT_EQ(ServerHolds(queueA).data, "\n" + Friend(1008) + cut);
    Held(Friend(1009).substr(20));
    ASSERT_TRUE(cctest::pumpUntil([this] { return friends.size() == 2; }, 60 * 10));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(friends, (std::vector<uint64_t>{1008, 1009}));
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

TEST_F(CommandQueueServerTest, CountingAnotherQueue) {
    // B's queue as the server holds it.
    const Player a{sessionA, userA};
    std::string queue = "\n";
    for (int i = 0; i < 3; ++i) queue += AddGame(a, "c" + std::to_string(i));
    queue += "{\"Type\":\"delete_game\",\"GameID\":\"x\",\"SourceUserID\":42}\n";
    server->PutBlob(queueB, static_cast<long long>(userB), queue, ServerHolds(queueB).revision + 1);
    struct Listener {
        CommandManager::PendingCount seen;
        int answers = 0;
        void On(PendingGameCountResultEvent* event) {
            seen = *event->result;
            ++answers;
        }
    } listener;
    EventManager::GetInstance()->RegisterForEvent(&listener, &Listener::On);
    commands->LoadAndCountPendingGames(userB);
    ASSERT_TRUE(AwaitIdle());
    EventManager::GetInstance()->UnRegisterForEvent(&listener, &Listener::On);
    const CommandManager::PendingCount& seen = listener.seen;
    EXPECT_EQ(listener.answers, 1);
    EXPECT_EQ(seen.owner, userB);
    EXPECT_EQ(seen.addGames, 3);
    EXPECT_EQ(seen.deleteSources, (std::vector<uint64_t>{42}));
}

// A game that instant random matchmaking made: its search leaves the player's queue and the server's.
TEST_F(CommandQueueServerTest, AGameFromTheRandomQueueEndsItsSearch) {
    IncrementalFeatureManager::GetInstance()->LoadLocalFeature();
    ASSERT_TRUE(AwaitIdle());
    MatchmakingData* matchmaking = GameDataManager::GetInstance()->GetMatchMakingData();
    ASSERT_NE(matchmaking, nullptr);
    rapidjson::Document record;
    ASSERT_TRUE(cocos2d::JsonReader::parse(
        "{\"QueueEntries\":[{\"GameId\":\"origin\",\"TimeStamp\":1,\"Locale\":\"en_us\"}]}", record));
    ASSERT_TRUE(matchmaking->ReadFromObject(record));
    const Player c = MakePlayer("c@example.test");
    std::string command = AddGame(c, "r");
    command.replace(command.find("false}"), 6, "true,\"OriginGameID\":\"origin\"}");
    ASSERT_EQ(AppendAs(c, queueA, command), "");
    server->ClearReceived();
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(matchmaking->GetNumQueuedGames(), 0);
    const gametest::Held features = ServerHolds(std::to_string(userA) + ":incfeature");
    EXPECT_EQ(features.revision, 2) << "stored once";
    EXPECT_NE(features.data.find("QueueEntries\\\":[]"), std::string::npos) << features.data;
    int cancels = 0;
    for (const auto& request : server->GetReceived())
        cancels += request.target.find("cancel_no_wait_random_matchmaking") != std::string::npos ? 1 : 0;
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(List()->GetEntry((std::to_string(c.userId) + ":game_r").c_str())->isRandom);
}

TEST_F(CommandQueueServerTest, FriendCommandsAreNotSentToNoOneOrOneself) {
    server->ClearReceived();
    commands->SendFriendInstalled(0);
    commands->SendRecentlyJoinedFriend(userA);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(server->GetReceived().empty());
}

// The login flow clears the manager and hands it the queue of the login bundle; the clearing store of
// the session before may not have landed. The line run then is not run again.
TEST_F(CommandQueueServerTest, ANewLoginDoesNotRunALineAgainWhoseClearingWasCutOff) {
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    const gametest::Held held = ServerHolds(queueA);
    rapidjson::Document login(rapidjson::kObjectType);
    auto& allocator = login.GetAllocator();
    rapidjson::Value own(rapidjson::kObjectType);
    own.AddMember("revision", rapidjson::Value(static_cast<int64_t>(held.revision)), allocator);
    own.AddMember("value", rapidjson::Value(held.data.c_str(), allocator), allocator);
    rapidjson::Value queues(rapidjson::kObjectType);
    queues.AddMember(rapidjson::Value(std::to_string(userA).c_str(), allocator), own, allocator);
    login.AddMember("commandqueue", queues, allocator);
    commands->RefreshQueue(login);
    ASSERT_TRUE(List()->GetEntry(game1.c_str())->markedForDelete);
    commands->Clear();
    commands->RefreshQueue(login);
    ASSERT_TRUE(AwaitIdle());
    const GameListState::Entry* entry = List()->GetEntry(game1.c_str());
    ASSERT_NE(entry, nullptr) << "the game was erased";
    EXPECT_TRUE(entry->markedForDelete);
    EXPECT_EQ(CountOf(ServerHolds(queueA).data + ServerHolds(queueB).data, "erase_game"), 0);
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

// Many "add_game" lines store the list once, holding every game.
TEST_F(CommandQueueServerTest, AddGameLinesOfOneReadStoreTheListOnce) {
    for (int i = 0; i < 5; ++i) {
        const Player from = MakePlayer("p" + std::to_string(i) + "@example.test");
        ASSERT_EQ(AppendAs(from, queueA, AddGame(from, "batch" + std::to_string(i))), "");
    }
    server->ClearReceived();
    ASSERT_TRUE(Refresh());
    int listStores = 0;
    for (const auto& request : server->GetReceived())
        listStores += request.target.find(kCas) != std::string::npos &&
                              request.target.find(std::to_string(userA) + "%3Agamelist") != std::string::npos
                          ? 1
                          : 0;
    EXPECT_EQ(listStores, 1);
    EXPECT_EQ(List()->Size(), 6u);
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, "\"ID\""), 6);
    ExpectAgreement(1, 2, 0);
}

// B has never read its queue, so it has none: the command makes it.
TEST_F(CommandQueueServerTest, ACommandToAPlayerWithoutAQueueIsDelivered) {
    ASSERT_EQ(RawCall(sessionB, "blob/destroy",
                      "key=" + httplib::detail::encode_query_param(queueB) +
                          "&revision=" + std::to_string(ServerHolds(queueB).revision)),
              "");
    ASSERT_FALSE(ServerHolds(queueB).found);
    commands->SendUpdateGameCommand(userB, game1.c_str(), 0);
    ASSERT_TRUE(cctest::pumpUntil([this] { return commands->GetUndeliveredCommands() == 0; }));
    ASSERT_TRUE(AwaitIdle());
    const gametest::Held queue = ServerHolds(queueB);
    EXPECT_EQ(queue.data.substr(0, 1), "\n");
    EXPECT_EQ(CountOf(queue.data, "update_game"), 1) << queue.data;
    EXPECT_EQ(CountOf(queue.data, "\n"), 2);
}

struct LostAppendCase {
    const char* name;
    FaultKind fault;
};

class LostAppendTest : public CommandQueueServerTest, public ::testing::WithParamInterface<LostAppendCase> {};

// Every attempt the transport makes ends without a reply the client can read: the command goes again
// under its request id until one is answered, and lands once.
TEST_P(LostAppendTest, TheUpdateLandsOnce) {
    Arm(GetParam().fault, kAppend, queueB, 7);
    commands->SendUpdateGameCommand(userB, game1.c_str(), 0);
    ASSERT_TRUE(cctest::pumpUntil([this] { return commands->GetUndeliveredCommands() == 0; }, 60 * 300));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "update_game"), 1) << ServerHolds(queueB).data;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LostAppendTest,
    ::testing::Values(LostAppendCase{"CarriedOutReplyDropped", FaultKind::CarryOutThenDropReply},
                      LostAppendCase{"Dropped", FaultKind::DropReply},
                      LostAppendCase{"CarriedOutThen500", FaultKind::CarryOutThenServerError},
                      LostAppendCase{"Status500", FaultKind::ServerError}),
    [](const ::testing::TestParamInfo<LostAppendCase>& info) { return info.param.name; });

// A's new game for B waits out an outage on B's queue when A logs out. The "add_game" used to go with
// the logout while the list's change stayed for A's next login: B never got the game. It goes under no
// other account that logs in meanwhile, and at A's next login B gets it once.
TEST_F(CommandQueueServerTest, AnAddGameWaitingAtLogoutReachesTheOpponentOnceAfterTheNextLogin) {
    const auto appendsCarrying = [this](const std::string& text) {
        int count = 0;
        for (const auto& request : server->GetReceived())
            count += request.target.find(kAppend) != std::string::npos && request.body.find(text) != std::string::npos;
        return count;
    };
    const auto logInAs = [this](const std::string& session, unsigned long long user) {
        GameSettings::SetSessionID(session);
        GameSettings::SetMobileUserID(user);
        rapidjson::Document bundle;
        bundle.Parse(("{\"commandqueue\":{\"" + std::to_string(user) + "\":{\"value\":\"\\n\",\"revision\":" +
                      std::to_string(ServerHolds(std::to_string(user) + ":commandqueue").revision) + "}}}")
                         .c_str());
        ASSERT_FALSE(bundle.HasParseError());
        commands->Clear();
        commands->RefreshQueue(bundle);
    };
    Arm(FaultKind::DropReply, kAppend, queueB, 1000);
    server->ClearReceived();
    commands->SendAddGameCommand(userB, game1.c_str(), CommandManager::NormalGame, false, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return appendsCarrying("add_game") >= 2; }, 60 * 60));
    LogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);
    // The calls out at the logout end (lost) before the outage does.
    ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }, 60 * 120));
    server->GetFaults().Clear();

    logInAs(sessionB, userB);
    // Longer than the longest wait of a retry.
    cctest::pumpFrames(60 * 40);
    ASSERT_TRUE(AwaitIdle());
    int underB = 0;
    for (const auto& request : server->GetReceived())
        underB += request.target.find("session_id=" + sessionB) != std::string::npos &&
                  request.body.find("add_game") != std::string::npos;
    EXPECT_EQ(underB, 0) << "A's command went under B's login";
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "add_game"), 0);

    logInAs(sessionA, userA);
    ASSERT_TRUE(cctest::pumpUntil([this] { return commands->GetUndeliveredCommands() == 0; }, 60 * 60));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "\"Type\":\"add_game\""), 1) << ServerHolds(queueB).data;
}

// --- A crash between running a line and the clearing store ---

constexpr char kChildFolder[] = "CC_QUEUE_CHILD_FOLDER";
constexpr char kChildSession[] = "CC_QUEUE_CHILD_SESSION";
constexpr char kChildUser[] = "CC_QUEUE_CHILD_USER";
// When set, the child creates a game with that player instead of running its queue.
constexpr char kChildOpponent[] = "CC_QUEUE_CHILD_OPPONENT";

// A's client as a process of its own, on the parent's server and data folder.
class QueueChild : public gametest::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        const char* folder = std::getenv(kChildFolder);
        ASSERT_NE(folder, nullptr);
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())->setWritablePath(folder);
    }
};

// Run only as the child of the test below: reads A's queue, runs it and goes on until killed.
TEST_F(QueueChild, DISABLED_RunsTheQueueUntilKilled) {
    const char* session = std::getenv(kChildSession);
    const char* user = std::getenv(kChildUser);
    ASSERT_TRUE(session != nullptr && user != nullptr);
    gametest::ScopedServerClock clock([] { return 2000000000LL; });
    YondelServer::Init();
    YondelServer::SetAppName("vellorymobile");
    YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
    YondelServer::SetDeviceID("iPhone9,1");
    GameSettings::SetSessionID(session);
    GameSettings::SetMobileUserID(std::strtoull(user, nullptr, 10));
    ServerBlobCache::Close();
    ServerBlobCache::GetInstance()->Open();
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    ASSERT_TRUE(cctest::pumpUntil([] { return !WebRequest::anyPendingRequests(); }));
    if (const char* opponent = std::getenv(kChildOpponent)) {
        GameSettings::SetIsLoggedIn(true);
        GameCreateManager::GetInstance()->CreateGame(std::strtoull(opponent, nullptr, 10), true);
    } else {
        CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
    }
    cctest::pumpFrames(60 * 600);
}

pid_t StartQueueChild(const std::map<std::string, std::string>& settings) {
    std::vector<std::string> env;
    for (const auto& [name, value] : settings) env.push_back(name + "=" + value);
    return cctest::StartChildTest("QueueChild.DISABLED_RunsTheQueueUntilKilled", env);
}

// The opponent deleted the game. A's client marks it, its list store lands, and the process is killed
// before its clearing store does. The next start reads the same queue: the line is not run again, so
// the game is not erased on both sides.
TEST_F(CommandQueueServerTest, AKilledClientDoesNotRunALineAgainAfterItsRestart) {
    ASSERT_EQ(AppendAsB(queueA, DeleteGame1()), "");
    Arm(FaultKind::DropReply, kCas, queueA, 1000);
    ServerBlobCache::Close();
    const pid_t child = StartQueueChild(
        {{kChildFolder, writable.path()}, {kChildSession, sessionA}, {kChildUser, std::to_string(userA)}});
    ASSERT_GT(child, 0);
    const bool marked = cctest::pumpUntil(
        [this] { return CountOf(ServerHolds(listKey).data, "MarkedForDelete") == 1; }, 60 * 120);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(marked) << "the child did not store its list";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(CountOf(ServerHolds(queueA).data, "delete_game"), 1) << "the clearing store landed";

    // The restart: a fresh client on the same data folder.
    server->GetFaults().Clear();
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    commands->Clear();
    ServerBlobCache::GetInstance()->Open();
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    ASSERT_TRUE(AwaitIdle());
    ASSERT_TRUE(List()->GetEntry(game1.c_str())->markedForDelete);
    ASSERT_TRUE(Refresh());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(queueA).data + ServerHolds(queueB).data, "erase_game"), 0);
    EXPECT_NE(List()->GetEntry(game1.c_str()), nullptr) << "the game was erased";
    EXPECT_EQ(ServerHolds(queueA).data, "\n");
}

// C's "add_game": A's client runs it, marks the line run and clears its queue, while the store of its
// list never lands. Killed there, the next start has the game listed (memory and server) from what it
// kept on disk, and C's next move in it reaches A.
TEST_F(CommandQueueServerTest, AGameAddedJustBeforeAKillIsListedAfterTheRestartAndTakesTheNextMove) {
    const Player c = MakePlayer("c@example.test");
    const std::string added = std::to_string(c.userId) + ":game_k";
    ASSERT_EQ(AppendAs(c, queueA, AddGame(c, "k")), "");
    Arm(FaultKind::DropReply, kCas, listKey, 1000);
    ServerBlobCache::Close();
    const pid_t child = StartQueueChild(
        {{kChildFolder, writable.path()}, {kChildSession, sessionA}, {kChildUser, std::to_string(userA)}});
    ASSERT_GT(child, 0);
    const bool cleared = cctest::pumpUntil([this] { return ServerHolds(queueA).data == "\n"; }, 60 * 120);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(cleared) << "the child did not run its queue";
    ASSERT_EQ(CountOf(ServerHolds(listKey).data, added), 0) << "the list's store landed";

    server->GetFaults().Clear();
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    commands->Clear();
    ServerBlobCache::GetInstance()->Open();
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, added), 1) << ServerHolds(listKey).data;
    ASSERT_NE(List()->GetEntry(added.c_str()), nullptr);
    ASSERT_NE(List()->GetEntry(game1.c_str()), nullptr);

    GameData moved;
    ServerBlob held(added.c_str(), "");
    held.SetData(ServerHolds(added).data);
    ASSERT_TRUE(moved.ReadFromBlob(&held));
    moved.SetCurrentPlayer(1);
    ASSERT_EQ(StoreAs(c.session, added, moved.ToJson(), 1), "");
    ASSERT_EQ(AppendAs(c, queueA,
                       "{\"Type\":\"update_game\",\"GameID\":\"" + added +
                           "\",\"SourceUserID\":" + std::to_string(c.userId) + ",\"GameType\":0}\n"),
              "");
    ASSERT_TRUE(Refresh());
    const GameData* record = GameDataManager::GetInstance()->GetGameData(added);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRevision(), 2u);
    EXPECT_EQ(record->GetCurrentPlayer(), 1);
}

// A creates a game with B: the "add_game" reaches B's queue while the store of A's list never lands,
// and A is killed there. The next start lists the game from what it kept on disk, and B got the
// command once.
TEST_F(CommandQueueServerTest, ACreatorKilledBeforeItsListIsStoredListsTheGameAfterTheRestart) {
    Arm(FaultKind::DropReply, kCas, listKey, 1000);
    ServerBlobCache::Close();
    const pid_t child = StartQueueChild({{kChildFolder, writable.path()},
                                         {kChildSession, sessionA},
                                         {kChildUser, std::to_string(userA)},
                                         {kChildOpponent, std::to_string(userB)}});
    ASSERT_GT(child, 0);
    const bool sent = cctest::pumpUntil(
        [this] { return CountOf(ServerHolds(queueB).data, "\"Type\":\"add_game\"") == 1; }, 60 * 120);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(sent) << "the child did not create its game";
    const std::string line = ServerHolds(queueB).data;
    const size_t id = line.find("\"GameID\":\"") + 10;
    const std::string created = line.substr(id, line.find('"', id) - id);
    ASSERT_EQ(CountOf(ServerHolds(listKey).data, created), 0) << "the list's store landed";

    server->GetFaults().Clear();
    GameDataManager::GetInstance()->Clear();
    GameListManager::GetInstance()->Clear();
    commands->Clear();
    ServerBlobCache::GetInstance()->Open();
    LoadLoginBundleA();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, created), 1) << ServerHolds(listKey).data;
    EXPECT_NE(List()->GetEntry(created.c_str()), nullptr);
    EXPECT_NE(GameDataManager::GetInstance()->GetGameData(created), nullptr);
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "\"Type\":\"add_game\""), 1) << ServerHolds(queueB).data;
}

// A stranger's unbalanced line in B's queue: a server that measured nesting over the whole queue
// refused every later append to it, and A's "add_game" was dropped for good. The command is kept and
// sent again; once the queue takes it (B's run cleared the queue, or a server that judges each line
// alone), it is delivered, once.
TEST_F(CommandQueueServerTest, AnAddGameRefusedForTheQueueAsItStandsIsDeliveredOnce) {
    ASSERT_EQ(AppendAsB(queueB, std::string(126, '{') + "\n"), "");
    commands->SendAddGameCommand(userB, game1.c_str(), CommandManager::NormalGame, false, nullptr);
    cctest::pumpFrames(30);
    const gametest::Held held = ServerHolds(queueB);
    if (CountOf(held.data, "\"add_game\"") == 0) {
        ASSERT_EQ(StoreAsB(queueB, "\n", held.revision), "");
    }
    ASSERT_TRUE(cctest::pumpUntil([this] { return commands->GetUndeliveredCommands() == 0; }, 60 * 60));
    EXPECT_EQ(CountOf(ServerHolds(queueB).data, "\"Type\":\"add_game\""), 1) << ServerHolds(queueB).data;
}

}  // namespace
