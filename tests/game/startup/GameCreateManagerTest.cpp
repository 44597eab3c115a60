/*
 * Drives the creation of games by email, username, social id, player id, random queue and instant
 * search against a loopback server, then compares what the client holds with what the server
 * holds. A typical test makes an opponent on the server, clears the log of received calls, asks
 * the game creator for a game and pumps frames until a state, dialog or start screen call appears.
 * It then waits for idle before reading created keys, the opponent's command queue and the local
 * game list, since those settle with the network traffic. Server faults and held calls are set
 * before the request they are meant to hit. Parameterised suites cover limits, opponent checks,
 * uncertain creations and abandoned checks.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#undef DELETE
#include <rapidjson/document.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "EventManager.h"
#include "GameCreateManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "GameStartFixture.h"
#include "LogoutEvent.h"
#include "MainScreenUIRefreshEvent.h"
#include "Secrets.h"
#include "ServerBlob.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "base/JsonReader.h"
#include "game/model/GameData.h"
#include "game/model/MatchmakingData.h"
#include "game/model/UserData.h"

namespace gametest {
namespace {

const char kLookup[] = "mobile_controller/mobile_user_lookup";
const char kRandomQueue[] = "mobile_controller/v2_random_matchmaking";
const char kLeaveRandomQueue[] = "mobile_controller/v2_cancel_random_matchmaking";
const char kInstantSearch[] = "mobile_controller/random_match_search_game";
const char kBlobCreate[] = "mobile_controller/blob/create";
const char kBlobCar[] = "mobile_controller/blob/car";
const char kBlobRead[] = "mobile_controller/blob/read";

// A command line of a queue, as the server holds it.
struct Command {
    // Stays empty when the line has no string of that name, so such a line still counts as a
    // command but matches no type that the tests look for.
    std::string type;
    std::string gameId;
    bool fromRandomQueue = false;
};

// Splits the queue text at line feeds and parses each piece by itself, keeping the queue's order.
// For "\n{\"Type\":\"add_game\"}\n" the first piece is empty and is passed over, the second gives
// one command, and the loop ends because start has reached the size.
std::vector<Command> CommandsIn(const std::string& queue) {
    std::vector<Command> commands;
    size_t start = 0;
    while (start < queue.size()) {
        size_t end = queue.find('\n', start);
        // The last line may lack its line feed; it then runs to the end of the text.
        if (end == std::string::npos) end = queue.size();
        rapidjson::Document line;
        // Blank lines are not parsed, and a line that is not a JSON object is dropped without
        // failing the test. A test that expects a command therefore notices a malformed one as a
        // missing entry in its count.
        if (end > start && cocos2d::JsonReader::parse(queue.substr(start, end - start), line) &&
            line.IsObject()) {
            Command command;
            if (line.HasMember("Type") && line["Type"].IsString()) command.type = line["Type"].GetString();
            if (line.HasMember("GameID") && line["GameID"].IsString())
                command.gameId = line["GameID"].GetString();
            // A missing flag reads as false, the same as a flag that was sent as false.
            if (line.HasMember("IsFromRandomQueue") && line["IsFromRandomQueue"].IsBool())
                command.fromRandomQueue = line["IsFromRandomQueue"].GetBool();
            commands.push_back(command);
        }
        // Steps over the line feed. After an unterminated last line this is one past the size,
        // which also ends the loop.
        start = end + 1;
    }
    return commands;
}

// Holds a server call until released (or the test ends), so that its answer comes when the test says.
class HeldCall {
public:
    // The future is taken from the promise here, so the promise has to be constructed first.
    // Members are initialised in the order of their declaration, which is why _release stands
    // above _released.
    HeldCall() : _released(_release.get_future().share()) {}
    // Frees a waiting server call also when a failed assertion leaves the test early.
    ~HeldCall() { Release(); }
    std::function<void()> Hold() {
        // The returned function owns a copy of the shared future rather than a pointer to this
        // object, so it can still be run or be waiting after the HeldCall is gone.
        std::shared_future<void> released = _released;
        // Bounded, so that a test gone wrong still ends.
        return [released] { released.wait_for(std::chrono::seconds(60)); };
    }
    // May be called by the test and again by the destructor. The flag is needed because setting
    // the value of a promise a second time throws. It is a plain bool, so calls belong on one
    // thread.
    void Release() {
        if (_done) return;
        _done = true;
        _release.set_value();
    }

private:
    std::promise<void> _release;
    std::shared_future<void> _released;
    bool _done = false;
};

// The local player creates games against players made on the loopback server.
class GameCreateManagerTest : public GameStartFixture {
protected:
    void SetUp() override {
        GameStartFixture::SetUp();
        // The matchmaking record is dereferenced without a check by Matchmaking(), so a login that
        // did not bring it has to stop the test here.
        ASSERT_NE(GameDataManager::GetInstance()->GetMatchMakingData(), nullptr) << "read at the login";
    }

    GameCreateManager* Creator() const { return GameCreateManager::GetInstance(); }

    // A player with a command queue holding the lines, and a game list of that many games when any.
    Account MakeOpponent(const std::string& email, int listedGames = 0, const std::string& queuedLines = "",
                         bool deletedGameWithMe = false) {
        // Creates the account first, since its user id is part of both blob keys. The blobs are
        // written as that player, not as the local one.
        Account opponent = MakeAccount(email);
        // The leading line feed gives the queue blob some content even when no lines are queued;
        // CommandsIn skips the blank line it makes.
        EXPECT_TRUE(CreateBlobAs(opponent, QueueKey(opponent), "\n" + queuedLines));
        // Without listed games the opponent gets no game list blob at all, which is a different
        // starting point from an empty list.
        if (listedGames == 0 && !deletedGameWithMe) return opponent;
        std::string list = "[";
        for (int i = 0; i < listedGames; ++i) {
            if (i > 0) list += ",";
            // Gives listed games distinct ids and opponents 9000, 9001 and so on, so that they
            // stand for games with other people and fill the list without being a game with the
            // local player.
            list += "{\"ID\":\"" + std::to_string(opponent.userId) + ":game_listed" + std::to_string(i) +
                    "\",\"OpponentID\":" + std::to_string(9000 + i) +
                    ",\"CreationTime\":0,\"IsRandom\":false}";
        }
        if (deletedGameWithMe) {
            // The comma is needed just when listed games come before this entry. With 3 listed
            // games the list ends up with 4 entries, the last one naming the local player as
            // opponent and marked for deletion.
            list += std::string(listedGames > 0 ? "," : "") + "{\"ID\":\"" + std::to_string(opponent.userId) +
                    ":game_gone\",\"OpponentID\":" + std::to_string(local) +
                    ",\"CreationTime\":0,\"IsRandom\":false,\"MarkedForDelete\":true}";
        }
        EXPECT_TRUE(CreateBlobAs(opponent, std::to_string(opponent.userId) + ":gamelist", list + "]"));
        return opponent;
    }
    static std::string QueueKey(const Account& account) {
        return std::to_string(account.userId) + ":commandqueue";
    }
    // The game id "x" marks a command planted by a test. AddGamesFor leaves out that id, so these
    // lines weigh on the opponent's pending games without being mistaken for a game the client
    // announced.
    static std::string AddGameLine(uint64_t from) {
        return "{\"Type\":\"add_game\",\"GameID\":\"x\",\"GameType\":0,\"SourceUserID\":" +
               std::to_string(from) + ",\"IsFromRandomQueue\":false}\n";
    }
    static std::string DeleteGameLine(uint64_t from) {
        return "{\"Type\":\"delete_game\",\"GameID\":\"y\",\"SourceUserID\":" + std::to_string(from) +
               ",\"GameType\":0}\n";
    }
    // The "add_game" commands of games this test made, in the player's queue on the server.
    std::vector<Command> AddGamesFor(const Account& account) {
        // Reads the queue from the server at the moment of the call, so it can be polled in
        // PumpUntil as well as checked after idle.
        std::vector<Command> added;
        for (const Command& command : CommandsIn(ServerRecord(QueueKey(account)))) {
            if (command.type == "add_game" && command.gameId != "x") added.push_back(command);
        }
        return added;
    }
    // Calls of the path for that blob key since the last ClearReceived.
    int ReceivedFor(const std::string& path, const std::string& key) {
        // The logged target is still URL encoded, so the key has to be encoded in the same way:
        // "7:gamelist" is looked for as "key=7%3Agamelist".
        const std::string query = "key=" + httplib::detail::encode_query_param(key);
        int count = 0;
        for (const auto& call : server->GetReceived()) {
            // The condition adds 1 for a call that matches both path and key, and 0 otherwise.
            count +=
                call.target.find(path) != std::string::npos && call.target.find(query) != std::string::npos;
        }
        return count;
    }
    // The keys of the game blobs the client asked the server to create.
    std::vector<std::string> CreatedKeys() {
        // Works from the log of requests, so a key is listed even if its creation failed, and is
        // listed again for a request that was sent again. Whether the blob exists has to be asked
        // with ServerRecord.
        std::vector<std::string> keys;
        for (const auto& call : server->GetReceived()) {
            if (call.target.find(kBlobCreate) == std::string::npos) continue;
            const size_t at = call.target.find("key=");
            // Cuts out the text between "key=" and the next "&", then decodes it. For
            // "key=7%3Agame_a&v=1" with at = 0, the cut starts at 4, the "&" is at 14 and the
            // length is 14 - 0 - 4 = 10, giving "7%3Agame_a" and then "7:game_a". If "&" is absent
            // the length is huge and substr stops at the end.
            const std::string key = httplib::detail::decode_url(
                call.target.substr(at + 4, call.target.find('&', at) - at - 4), true);
            // Keeps game blobs apart from others made along the way. The underscore matters:
            // ":gamelist" does not contain ":game_".
            if (key.find(":game_") != std::string::npos) keys.push_back(key);
        }
        return keys;
    }
    // Fills the list held by the client, without writing a blob itself. Keys and opponents differ
    // per entry, so 50 calls stand for 50 separate games.
    void FillLocalList(int games, bool random) {
        for (int i = 0; i < games; ++i) {
            LocalList()->AddGameToGameList((std::to_string(local) + ":game_mine" + std::to_string(i)).c_str(),
                                           5000 + i, random, false, 0);
        }
    }
    // Puts the entries into the matchmaking record by parsing JSON, the way a record that was read
    // would fill it. For 2 entries the ids are q0 and q1.
    void QueueInstantEntries(int entries) {
        std::string queue;
        for (int i = 0; i < entries; ++i) {
            queue += std::string(i > 0 ? "," : "") + "{\"GameId\":\"q" + std::to_string(i) +
                     "\",\"TimeStamp\":1,\"Locale\":\"en_us\"}";
        }
        rapidjson::Document record;
        record.Parse(("{\"QueueEntries\":[" + queue + "]}").c_str());
        ASSERT_TRUE(Matchmaking().ReadFromObject(record));
    }
    // A second player entering the random queue straight at the server: the matched user id, 0 when
    // nobody waited.
    long long EnterRandomQueueAs(const Account& account) {
        // Uses its own HTTP client with the other account's session, so nothing of the local
        // player's client state is touched.
        httplib::Client client("127.0.0.1", port);
        // The signature is made over the plain device id with its comma, while the URL below
        // carries the comma as %2C.
        const std::string signature =
            gameserver::Secrets::Signature("vellorymobile", "iPhone9,1", GameSettings::GetServerSecret());
        const std::string target = std::string("/") + kRandomQueue +
                                   "?app_name=vellorymobile&device_id=iPhone9%2C1&signature=" + signature +
                                   "&sku=paid&v=1&session_id=" + account.session +
                                   "&locale=en_us&games_sent=1";
        const auto reply = client.Post(target.c_str(), "{\"exclusion\":[]}", "application/json");
        rapidjson::Document document;
        // A failed call is parsed as "null", which is valid JSON but no object, so the checks
        // below report it instead of reading from a missing reply.
        document.Parse(reply ? reply->body.c_str() : "null");
        EXPECT_TRUE(document.IsObject() && document.HasMember("user_id"))
            << (reply ? reply->body : "no reply");
        // Returns -1 for an unusable reply, keeping it apart from 0, which is the valid answer
        // that nobody was waiting.
        return document.IsObject() && document.HasMember("user_id") ? document["user_id"].GetInt64() : -1;
    }

    // The local player's matchmaking record in his feature blob.
    static MatchmakingData& Matchmaking() { return *GameDataManager::GetInstance()->GetMatchMakingData(); }
};

// --- Limits: checked before anything is sent ---

enum class Filled { LocalGames, RandomGames };

// One way of asking for a game, with the list filled to a given size beforehand. The path is the
// endpoint that the request would reach, and it is counted in the cases where the request is let
// through.
struct LimitCase {
    const char* name;
    Filled filled;
    int games;
    std::function<void(GameCreateManager*)> request;
    const char* path;
    // The dialog shown; none when the request goes out.
    const char* error;
};

class CreationLimitTest : public GameCreateManagerTest, public ::testing::WithParamInterface<LimitCase> {};

// Runs a request against a filled list. A case without an error must reach its path exactly once;
// a case with one must show the dialog and send no lookup, queue entry or search.
TEST_P(CreationLimitTest, AFullListStopsTheRequestWithItsDialog) {
    const LimitCase& c = GetParam();
    if (c.filled == Filled::LocalGames) FillLocalList(c.games, false);
    // The random limit counts the games in the list together with the queued instant entries, so
    // both are set up here.
    if (c.filled == Filled::RandomGames) {
        FillLocalList(c.games, true);
        QueueInstantEntries(2);
    }
    // Drops the calls of the login and the setup, so that the counts below belong to the request
    // alone.
    server->ClearReceived();
    c.request(Creator());
    PumpFrames(3);
    ASSERT_TRUE(AwaitIdle());
    if (c.error == nullptr) {
        EXPECT_EQ(Received(c.path), 1);
        EXPECT_FALSE(ErrorPopup::IsShowing());
        return;
    }
    EXPECT_TRUE(ShowsError(c.error));
    // Checks all three entry points and not just the case's own, so a refused request cannot slip
    // out by another way.
    for (const char* path : {kLookup, kRandomQueue, kInstantSearch}) EXPECT_EQ(Received(path), 0) << path;
    EXPECT_TRUE(CreatedKeys().empty());
}

// Pairs each limit with a value just below it. For local games 50 is refused and 49 is sent. For
// random games 28 in the list plus 2 queued make 30 and are refused, while 27 plus 2 make 29 and
// are sent; these lists are well under 50, so the other limit does not interfere.
const LimitCase kLimitCases[] = {
    {"EmailWithFiftyGames", Filled::LocalGames, 50,
     [](GameCreateManager* m) { m->CreateGameWithEmail("someone@example.test"); }, kLookup,
     "errors.too_many_local_games"},
    {"UsernameWithFiftyGames", Filled::LocalGames, 50,
     [](GameCreateManager* m) { m->CreateGameWithUsername("someone"); }, kLookup,
     "errors.too_many_local_games"},
    {"SocialIdWithFiftyGames", Filled::LocalGames, 50,
     [](GameCreateManager* m) { m->CreateGameFromFacebookID(77); }, kLookup, "errors.too_many_local_games"},
    {"RandomWithFiftyGames", Filled::LocalGames, 50, [](GameCreateManager* m) { m->CreateRandomGame(); },
     kRandomQueue, "errors.too_many_local_games"},
    {"InstantWithFiftyGames", Filled::LocalGames, 50,
     [](GameCreateManager* m) { m->CreateNoWaitRandomGame(); }, kInstantSearch,
     "errors.too_many_local_games"},
    {"EmailWithFortyNineGamesIsSent", Filled::LocalGames, 49,
     [](GameCreateManager* m) { m->CreateGameWithEmail("someone@example.test"); }, kLookup, nullptr},
    {"RandomWithTwentyEightAndTwoQueued", Filled::RandomGames, 28,
     [](GameCreateManager* m) { m->CreateRandomGame(); }, kRandomQueue, "errors.too_many_random_games"},
    {"InstantWithTwentyEightAndTwoQueued", Filled::RandomGames, 28,
     [](GameCreateManager* m) { m->CreateNoWaitRandomGame(); }, kInstantSearch,
     "errors.too_many_random_games"},
    {"RandomWithTwentySevenAndTwoQueuedIsSent", Filled::RandomGames, 27,
     [](GameCreateManager* m) { m->CreateRandomGame(); }, kRandomQueue, nullptr},
};
// Uses the case name as the test name, which Google Test requires to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Limits, CreationLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

// --- A friend game ---

TEST_F(GameCreateManagerTest, AFriendGameIsWrittenToldToTheOpponentAndStartsWithAWord) {
    // The opponent starts with an empty queue and no game list, so nothing stands in the way of
    // the game.
    const Account opponent = MakeOpponent("friend@example.test");
    EnterSearch();
    server->ClearReceived();
    Creator()->CreateGameWithEmail(opponent.email);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    ASSERT_TRUE(AwaitIdle());

    const std::vector<std::string> created = CreatedKeys();
    ASSERT_EQ(created.size(), 1u);
    const std::string key = created.front();
    // A search backwards from position 0 can match at the very start or not at all, so a result of
    // 0 means the key begins with the local player's id.
    EXPECT_EQ(key.rfind(std::to_string(local) + ":game_", 0), 0u);
    // The 6 is the length of ":game_"; with a user id of 3 digits the key is 9 characters plus the
    // unique part.
    EXPECT_EQ(key.size(), std::to_string(local).size() + 6 + GameCreateManager::kUniquePartLength);
    const std::vector<Command> added = AddGamesFor(opponent);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added.front().gameId, key);
    EXPECT_FALSE(added.front().fromRandomQueue);

    // The game the server holds is the one the player starts, with the opponent in the second slot.
    GameData stored;
    // Reads the raw server text through the client's own blob and game classes, so the test also
    // proves that the stored form can be loaded again.
    ServerBlob blob(key.c_str(), "");
    blob.SetData(ServerRecord(key));
    ASSERT_TRUE(stored.ReadFromBlob(&blob));
    EXPECT_EQ(stored.GetUser(1).UserID, local);
    EXPECT_EQ(stored.GetUser(2).UserID, opponent.userId);
    // The second slot's drawing key begins with the opponent's id, although the local player
    // created the game.
    EXPECT_EQ(stored.GetUser(2).DrawingKey.rfind(std::to_string(opponent.userId) + ":drawing_", 0), 0u);
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData()->GetGameKey(), key);
    EXPECT_NE(LocalList()->GetEntry(key.c_str()), nullptr);
    // Compares the whole list of calls, so an extra or repeated screen, or another order, fails
    // too.
    EXPECT_EQ(RecordingStartScreen::Calls(), (std::vector<std::string>{"NewGameSearch", "GameCreated"}));
    EXPECT_EQ(Board()->getOtherUser(), UserManager::GetInstance()->GetUserData(opponent.userId));
}

TEST_F(GameCreateManagerTest, LookingUpOneselfCannotPlaySelfAndCreatesNothing) {
    EnterSearch();
    server->ClearReceived();
    Creator()->CreateGameWithEmail(me.email);
    ASSERT_TRUE(PumpUntil([] { return RecordingStartScreen::Shows("CantPlaySelf"); }));
    ASSERT_TRUE(AwaitIdle());
    // The opponent check reads through this path, so zero calls show that the request ended at the
    // lookup, before any check began.
    EXPECT_EQ(Received(kBlobCar), 0);
    EXPECT_TRUE(CreatedKeys().empty());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
}

TEST_F(GameCreateManagerTest, LookingUpAnOpponentOfALoadedGameMakesThatGameActive) {
    const Account opponent = MakeOpponent("known@example.test");
    const std::string key = std::to_string(local) + ":game_known";
    // The game is handed to the manager and the pointer is kept for comparison: the test expects
    // this very object to become active, not a second one with the same key.
    auto* game = new GameData();
    game->SetGameKey(key);
    game->GetUser(1).UserID = local;
    game->GetUser(2).UserID = opponent.userId;
    GameDataManager::GetInstance()->AddNewGameToList(game);
    // The game is set up both as a loaded game and as a list entry, so that the client knows the
    // opponent in both places.
    LocalList()->AddGameToGameList(key.c_str(), opponent.userId, false, false, 0);
    EnterSearch();
    server->ClearReceived();
    Creator()->CreateGameWithEmail(opponent.email);
    ASSERT_TRUE(PumpUntil([] { return RecordingStartScreen::Shows("GameExists"); }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData(), game);
    EXPECT_TRUE(CreatedKeys().empty());
    EXPECT_TRUE(AddGamesFor(opponent).empty());
}

// The opponent's list and pending commands decide whether a friend game can be made.
struct OpponentCase {
    // Describes what the server holds about the opponent before the request. Listed games and
    // pending additions count towards the same limit, while the two flags describe a deletion on
    // either side.
    const char* name;
    int listedGames;
    int pendingAddGames;
    bool deletedGameWithMe;
    bool deleteFromMeQueued;
    // The start screen's answer; none when the game is made.
    const char* shown;
};

class OpponentCheckTest : public GameCreateManagerTest, public ::testing::WithParamInterface<OpponentCase> {};

TEST_P(OpponentCheckTest, TheOpponentsGamesAndQueueDecide) {
    const OpponentCase& c = GetParam();
    std::string lines;
    // The senders 7000, 7001 and so on are other players, so these pending games fill up the
    // opponent's list without being a game with the local player.
    for (int i = 0; i < c.pendingAddGames; ++i) lines += AddGameLine(7000 + i);
    if (c.deleteFromMeQueued) lines += DeleteGameLine(local);
    const Account opponent = MakeOpponent("checked@example.test", c.listedGames, lines, c.deletedGameWithMe);
    EnterSearch();
    server->ClearReceived();
    Creator()->CreateGameWithEmail(opponent.email);
    if (c.shown == nullptr) {
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
        ASSERT_TRUE(AwaitIdle());
        // Exactly one is expected even when additions were already pending, because AddGamesFor
        // leaves the planted ones out.
        EXPECT_EQ(AddGamesFor(opponent).size(), 1u);
        return;
    }
    const std::string shown = c.shown;
    ASSERT_TRUE(PumpUntil([&shown] { return RecordingStartScreen::Shows(shown); }));
    ASSERT_TRUE(AwaitIdle());
    // A refusal has to leave no trace: no game blob asked for, nothing in the opponent's queue and
    // the board still at the start screen.
    EXPECT_TRUE(CreatedKeys().empty());
    EXPECT_TRUE(AddGamesFor(opponent).empty());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_GAME_START);
}

// The limit applies to listed plus pending games: 48 + 2 = 50 is refused, 48 + 1 = 49 is allowed,
// and 50 listed games are refused with nothing pending. The last two cases stay far below it, with
// 3 or 4 games, so it is the deletion that decides them.
const OpponentCase kOpponentCases[] = {
    {"FortyEightGamesAndTwoPendingAreTooMany", 48, 2, false, false, "TooManyGames"},
    {"FortyEightGamesAndOnePendingLeaveRoom", 48, 1, false, false, nullptr},
    {"FiftyGamesAreTooMany", 50, 0, false, false, "TooManyGames"},
    {"AGameWithMeMarkedDeletedMakesThemUnavailable", 3, 0, true, false, "UserUnavailable"},
    {"MyPendingDeleteMakesThemUnavailable", 3, 1, false, true, "UserUnavailable"},
};
INSTANTIATE_TEST_SUITE_P(Opponents, OpponentCheckTest, ::testing::ValuesIn(kOpponentCases),
                         [](const ::testing::TestParamInfo<OpponentCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(GameCreateManagerTest, ASecondFriendRequestWhileTheCheckRunsIsIgnored) {
    const Account opponent = MakeOpponent("twice@example.test");
    EnterSearch();
    server->ClearReceived();
    // Both calls are made before a frame is pumped, so the second arrives while the first check is
    // still open. Asking by user id skips the lookup and goes straight to that check.
    Creator()->CreateGame(opponent.userId, false);
    Creator()->CreateGame(opponent.userId, false);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    ASSERT_TRUE(AwaitIdle());
    // A single read of the opponent's list shows that the second request did not start a check of
    // its own; one key and one command show that it was not carried out later either.
    EXPECT_EQ(ReceivedFor(kBlobCar, std::to_string(opponent.userId) + ":gamelist"), 1);
    EXPECT_EQ(CreatedKeys().size(), 1u);
    EXPECT_EQ(AddGamesFor(opponent).size(), 1u);
}

// The new game's blob cannot be created: no game is left behind that looks made, and the player hears
// of it at once, with the way back, instead of "user not found" ten seconds later.
TEST_F(GameCreateManagerTest, AFailedGameBlobIsForgottenAndToldAtOnceWithAWayBack) {
    const Account opponent = MakeOpponent("unlucky@example.test");
    EnterSearch();
    server->ClearReceived();
    // The fault is added after the opponent's blobs were created, since those use the same path.
    server->GetFaults().Add({gameserver::FaultKind::ServerError, 0, nullptr, kBlobCreate, ""});
    Creator()->CreateGameWithEmail(opponent.email);
    // The bound of 300 is less than half of the 620 frames that PendingCheckTest pumps to reach
    // the start screen's time-out, so a late message cannot satisfy it.
    ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.create_game"); }, 300));
    ASSERT_TRUE(AwaitIdle());
    const std::vector<std::string> tried = CreatedKeys();
    ASSERT_EQ(tried.size(), 1u);
    // The key comes from the request that failed. The game must be gone from the loaded games,
    // from the active slot and from the local list, and the opponent must not have been told of
    // it.
    EXPECT_EQ(GameDataManager::GetInstance()->GetGameData(tried.front()), nullptr);
    EXPECT_EQ(GameDataManager::GetInstance()->GetActiveGameData(), nullptr);
    EXPECT_EQ(LocalList()->GetGameIDWithOpponent(opponent.userId), nullptr);
    EXPECT_TRUE(AddGamesFor(opponent).empty());

    // Pumps past the time-out, to show that the wait was ended along with the failure and does not
    // add a second message.
    PumpFrames(700);
    EXPECT_FALSE(RecordingStartScreen::Shows("UserNotFound"));
    TapDialogButton("errors.create_game");
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
}

struct UnknownCreationCase {
    // The fault is applied to as many creation requests as calls says; the expected outcome
    // depends on whether the server carried one out, not on what the client was told.
    const char* name;
    gameserver::FaultKind fault;
    int calls;
    // The server holds the game afterwards.
    bool created;
};

class UnknownCreationTest : public GameCreateManagerTest,
                            public ::testing::WithParamInterface<UnknownCreationCase> {};

// A creation whose reply never came, or came as an error status, may have been carried out: the game
// is read back. Before, a game the server held was dropped here and the player told it failed.
TEST_P(UnknownCreationTest, WhatTheServerHoldsDecides) {
    // Sets up an opponent with nothing against a game, so the creation fault is what decides the
    // outcome.
    const Account opponent = MakeOpponent("maybe@example.test");
    EnterSearch();
    server->ClearReceived();
    server->GetFaults().Add({GetParam().fault, 0, nullptr, kBlobCreate, ""}, GetParam().calls);
    Creator()->CreateGameWithEmail(opponent.email);
    if (GetParam().created) {
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    } else {
        ASSERT_TRUE(PumpUntil([this] { return ShowsError("errors.create_game"); }, 600));
    }
    ASSERT_TRUE(AwaitIdle());
    const std::vector<std::string> tried = CreatedKeys();
    // A request without a reply can be sent again, so more than one may have arrived; the test
    // follows the first key.
    ASSERT_FALSE(tried.empty());
    const std::string key = tried.front();
    // The server record, the loaded game, the list entry, the command to the opponent and the
    // error dialog must all tell the same story. A mix, such as an opponent told of a game that
    // does not exist, fails one of these checks.
    EXPECT_EQ(!ServerRecord(key).empty(), GetParam().created);
    EXPECT_EQ(GameDataManager::GetInstance()->GetGameData(key) != nullptr, GetParam().created);
    EXPECT_EQ(LocalList()->GetEntry(key.c_str()) != nullptr, GetParam().created);
    EXPECT_EQ(AddGamesFor(opponent).size(), GetParam().created ? 1u : 0u);
    EXPECT_EQ(ShowsError("errors.create_game"), !GetParam().created);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, UnknownCreationTest,
    ::testing::Values(UnknownCreationCase{"CarriedOutThen500", gameserver::FaultKind::CarryOutThenServerError,
                                          1, true},
                      UnknownCreationCase{"CarriedOutEveryReplyDropped",
                                          gameserver::FaultKind::CarryOutThenDropReply, 6, true},
                      UnknownCreationCase{"EveryAttemptDropped", gameserver::FaultKind::DropReply, 6, false}),
    [](const ::testing::TestParamInfo<UnknownCreationCase>& info) { return info.param.name; });

// A limit check whose answer never comes must not hold back every later friend game: it ends when
// its read ends without a reply, at the start screen's time-out and at logout, and an answer that
// comes after that is ignored.
enum class GivenUp { ListReadAbandoned, QueueCountAbandoned, TimeOut, Logout };

// Names the way in which the first check ends without an answer; the expectations for the second
// request are the same in all cases.
struct GiveUpCase {
    const char* name;
    GivenUp how;
};

class PendingCheckTest : public GameCreateManagerTest, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(PendingCheckTest, AGivenUpCheckLetsTheNextFriendGameThrough) {
    const Account opponent = MakeOpponent("silent@example.test");
    const std::string listKey = std::to_string(opponent.userId) + ":gamelist";
    // Declared outside the switch so that it lives through the whole test; in the cases that hold
    // nothing, releasing it has no effect.
    HeldCall held;
    switch (GetParam().how) {
        case GivenUp::ListReadAbandoned:
            // One more than the number of resends covers the first send as well, so no attempt
            // gets a reply and the read is given up.
            server->GetFaults().Add({gameserver::FaultKind::DropReply, 0, nullptr, kBlobCar, listKey},
                                    WebRequest::kMaxResends + 1);
            break;
        case GivenUp::QueueCountAbandoned:
            // Here the list read is answered and the silence comes one step later, when the
            // pending commands in the opponent's queue are read.
            server->GetFaults().Add(
                {gameserver::FaultKind::DropReply, 0, nullptr, kBlobRead, QueueKey(opponent)},
                WebRequest::kMaxResends + 1);
            break;
        case GivenUp::TimeOut:
        case GivenUp::Logout:
            // The answer is held back rather than lost, so that it can arrive after the check has
            // been given up.
            server->GetFaults().Add({gameserver::FaultKind::Hold, 0, held.Hold(), kBlobCar, listKey});
            break;
    }
    EnterSearch();
    server->ClearReceived();
    Creator()->CreateGame(opponent.userId, false);
    if (GetParam().how == GivenUp::TimeOut) {
        // Enough frames to pass the ten second time-out while the answer is still held.
        PumpFrames(620);
        EXPECT_TRUE(RecordingStartScreen::Shows("UserNotFound"));
    }
    if (GetParam().how == GivenUp::Logout) {
        // A few frames let the check get under way before the logout ends it.
        PumpFrames(5);
        LogoutEvent loggedOut;
        EventManager::GetInstance()->FireEvent<LogoutEvent>(&loggedOut);
    }
    // Lets the late answer in after the check was given up. Waiting for idle then gives the client
    // time to handle it, and the empty list of created keys shows that it made no game.
    held.Release();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_TRUE(CreatedKeys().empty());
    if (GetParam().how == GivenUp::Logout) {
        // The same player logs in again.
        StoreAccount(me);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
    }

    // The player goes back and asks again, before any time-out of the new wait.
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    // Enters the search anew, as the player would, so that the second request has its own wait.
    EnterSearch();
    Creator()->CreateGame(opponent.userId, false);
    // A check that still blocked would leave the board at the start screen, and the bound keeps
    // this under the new time-out.
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT, 300));
    ASSERT_TRUE(AwaitIdle());
    // The log was not cleared since the first request, so one key covers both: the abandoned
    // request made none and the second made one.
    EXPECT_EQ(CreatedKeys().size(), 1u);
    EXPECT_EQ(AddGamesFor(opponent).size(), 1u);
}

const GiveUpCase kGiveUpCases[] = {
    {"ListReadWithoutReply", GivenUp::ListReadAbandoned},
    {"QueueCountWithoutReply", GivenUp::QueueCountAbandoned},
    {"TenSecondTimeOut", GivenUp::TimeOut},
    {"Logout", GivenUp::Logout},
};
INSTANTIATE_TEST_SUITE_P(GiveUps, PendingCheckTest, ::testing::ValuesIn(kGiveUpCases),
                         [](const ::testing::TestParamInfo<GiveUpCase>& info) {
                             return std::string(info.param.name);
                         });

// --- Random games ---

// The main screens' refreshes asked for.
struct RefreshCount {
    // Registers by address, so the destructor has to take the entry out again before the counter
    // is gone.
    RefreshCount() { EventManager::GetInstance()->RegisterForEvent(this, &RefreshCount::On); }
    ~RefreshCount() { EventManager::GetInstance()->UnRegisterForEvent(this, &RefreshCount::On); }
    void On(MainScreenUIRefreshEvent*) { ++count; }
    int count = 0;
};

TEST_F(GameCreateManagerTest, AlreadyInTheRandomQueueIsTriedOnceMoreThenTheQueueIsLeft) {
    {
        // The main screen shows the search at once, before the server answers.
        RefreshCount refreshes;
        // The count is read right after the call, with no frame pumped between, so the refresh
        // must come from the call itself.
        Creator()->CreateRandomGame();
        EXPECT_EQ(refreshes.count, 1);
    }
    ASSERT_TRUE(AwaitIdle());
    // Hides the fixture's account of the same name for the rest of the test; this one is the
    // client's user record.
    UserData* me = UserManager::GetInstance()->GetLocalUserData();
    ASSERT_NE(me, nullptr);
    EXPECT_TRUE(me->GetInRandomMatchQueue());
    // The first, successful entry must not be part of the counts below.
    server->ClearReceived();

    // Waiting already: "already_in_pool" twice.
    Creator()->CreateRandomGame();
    ASSERT_TRUE(AwaitIdle());
    // One entry and one retry, both answered that the player is already waiting, and then a single
    // request to leave. The local flags must be cleared too, or the client would still show a
    // search.
    EXPECT_EQ(Received(kRandomQueue), 2);
    EXPECT_EQ(Received(kLeaveRandomQueue), 1);
    EXPECT_FALSE(me->GetInRandomMatchQueue());
    EXPECT_FALSE(me->quickMatchInProgress);
    // The server's queue no longer holds the player: the next one to enter waits alone.
    const Account other = MakeAccount("other@example.test");
    // A result of 0 means nobody was waiting. Had the local player still been in the server's
    // queue, his id would come back.
    EXPECT_EQ(EnterRandomQueueAs(other), 0);
}

TEST_F(GameCreateManagerTest, ARandomMatchWritesTheGameAndTellsTheOpponentItCameFromTheQueue) {
    const Account waiting = MakeOpponent("waiting@example.test");
    // The opponent has to be waiting at the server first; 0 confirms that he was not matched with
    // someone else on entering.
    ASSERT_EQ(EnterRandomQueueAs(waiting), 0);
    server->ClearReceived();
    Creator()->CreateRandomGame();
    // Polls the opponent's queue on the server, because the board stays on the main screen and
    // gives no state change to wait for.
    ASSERT_TRUE(PumpUntil([&] { return AddGamesFor(waiting).size() == 1; }, 600));
    ASSERT_TRUE(AwaitIdle());
    const std::vector<Command> added = AddGamesFor(waiting);
    EXPECT_TRUE(added.front().fromRandomQueue);
    EXPECT_NE(LocalList()->GetEntry(added.front().gameId.c_str()), nullptr);
    EXPECT_TRUE(LocalList()->GetEntry(added.front().gameId.c_str())->isRandom);
    // The match came at once, so the player must not be left marked as waiting.
    EXPECT_FALSE(UserManager::GetInstance()->GetLocalUserData()->GetInRandomMatchQueue());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_MAIN);
}

// An instant search without a match draws first: in the waiting game still open, else in a new one.
TEST_F(GameCreateManagerTest, AnInstantSearchWithoutMatchReusesTheWaitingGame) {
    const std::string key = std::to_string(local) + ":game_waiting";
    auto* waiting = new GameData();
    waiting->SetGameKey(key);
    waiting->GetUser(1).UserID = local;
    GameDataManager::GetInstance()->AddNewGameToList(waiting);
    // The record names the waiting game by its key, which has to be equal to the key of the loaded
    // game for it to be found. Its second slot was left without an opponent above.
    Matchmaking().AvailableGameId = key;
    server->ClearReceived();
    Creator()->CreateNoWaitRandomGame();
    // Compares pointers, so a newly made game with other contents cannot pass for the waiting one.
    ASSERT_TRUE(
        PumpUntil([&] { return GameDataManager::GetInstance()->GetActiveGameData() == waiting; }, 600));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Received(kInstantSearch), 1);
    EXPECT_TRUE(CreatedKeys().empty());
    EXPECT_EQ(StartModel()->getMode(), 2);
}

TEST_F(GameCreateManagerTest, AnInstantSearchWithoutMatchOpensAWaitingGameAndDrawsFirst) {
    server->ClearReceived();
    Creator()->CreateNoWaitRandomGame();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_WORD_SELECT));
    ASSERT_TRUE(AwaitIdle());
    const std::vector<std::string> created = CreatedKeys();
    ASSERT_EQ(created.size(), 1u);
    // The new game is remembered as the waiting one, which is the state that the test before this
    // sets up by hand for a later search to reuse.
    EXPECT_EQ(Matchmaking().AvailableGameId, created.front());
    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetGameKey(), created.front());
    // An opponent id of 0 stands for a slot that is still open.
    EXPECT_EQ(game->GetUser(2).UserID, 0u);
    EXPECT_FALSE(ServerRecord(created.front()).empty());
    EXPECT_EQ(RecordingStartScreen::Calls().front(), "NoWaitRandomDraw");
}

}  // namespace
}  // namespace gametest
