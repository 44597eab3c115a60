// A login bundle holding a record nested deeper than the JSON reader reads: that record is left out
// and the rest of the bundle reads whole.
#include "LoginBundle.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "CommandManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "LoginFixture.h"
#include "LoginManager.h"
#include "ServerBlob.h"
#include "base/JsonReader.h"
#include "game/model/GameListState.h"

namespace {

// A user record whose own nesting is `levels`, so that inside the bundle it reaches levels + 2.
std::string UserRecord(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "{\"a\":";
    text += "\"x\\\"}]\"";
    text.append(static_cast<size_t>(levels), '}');
    return text;
}

constexpr int kReadable = static_cast<int>(cocos2d::JsonReader::kMaxDepth) - 2;

struct BundleCase {
    const char* name;
    // Nesting of the user records of ids 1, 2, 3 in that order.
    std::vector<int> levels;
};

class LoginBundleTest : public ::testing::TestWithParam<BundleCase> {};

TEST_P(LoginBundleTest, OnlyTheRecordsTooDeepAreLeftOut) {
    std::string text = "{\"games\":{},\"users\":{";
    for (size_t i = 0; i < GetParam().levels.size(); ++i) {
        if (i > 0) text += ",";
        text += "\"" + std::to_string(i + 1) + "\":" + UserRecord(GetParam().levels[i]);
    }
    text += "},\"commandqueue\":{\"1\":{\"value\":\"\\n{[[[\\n\",\"revision\":3}},\"currencybalance\":7}";
    ServerBlob bundle("1:gamelist", "");
    bundle.SetData(text);
    int tooDeep = 0;
    for (const int levels : GetParam().levels) tooDeep += levels > kReadable ? 1 : 0;

    EXPECT_EQ(LoginBundle::DropUnreadableRecords(bundle), tooDeep);
    const std::vector<unsigned char>& data = bundle.GetData();
    rapidjson::Document document;
    std::string error;
    ASSERT_TRUE(cocos2d::JsonReader::parse(std::string(data.begin(), data.end()), document, &error)) << error;
    for (size_t i = 0; i < GetParam().levels.size(); ++i) {
        const std::string id = std::to_string(i + 1);
        EXPECT_EQ(document["users"].HasMember(id.c_str()), GetParam().levels[i] <= kReadable) << id;
    }
    EXPECT_EQ(document["currencybalance"].GetInt(), 7);
    EXPECT_STREQ(document["commandqueue"]["1"]["value"].GetString(), "\n{[[[\n");
    if (tooDeep == 0) {
        EXPECT_EQ(std::string(data.begin(), data.end()), text);
    }
}

INSTANTIATE_TEST_SUITE_P(Records, LoginBundleTest,
                         ::testing::Values(BundleCase{"NoneTooDeep", {3, kReadable, 1}},
                                           BundleCase{"FirstTooDeep", {kReadable + 1, 3, 2}},
                                           BundleCase{"MiddleTooDeep", {3, 200, 2}},
                                           BundleCase{"LastTooDeep", {3, 2, kReadable + 1}},
                                           BundleCase{"OnlyOneAndTooDeep", {kReadable + 1}},
                                           BundleCase{"AllButOneTooDeep",
                                                      {kReadable + 1, 300, 4, kReadable + 5}}),
                         [](const ::testing::TestParamInfo<BundleCase>& info) { return info.param.name; });

class DeepRecordLoginTest : public gametest::LoginFixture {
protected:
    // Writes a blob into the server's database as a server from before the depth bound kept it.
    void KeptByAnOlderServer(const std::string& key, unsigned long long owner, const std::string& data) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(options.databasePath.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(
            sqlite3_prepare_v2(db,
                               "INSERT OR REPLACE INTO blobs(bucket, key, owner, permission, revision, data) "
                               "VALUES(?, ?, ?, ?, 1, ?)",
                               -1, &insert, nullptr),
            SQLITE_OK);
        const std::string empty;
        sqlite3_bind_blob(insert, 1, empty.data(), 0, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 2, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, static_cast<sqlite3_int64>(owner));
        sqlite3_bind_blob(insert, 4, empty.data(), 0, SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 5, data.data(), static_cast<int>(data.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_finalize(insert);
        sqlite3_close(db);
    }
};

// Before, the opponent's record made the victim's whole bundle unreadable: "error parsing blob" at
// every login, for good.
TEST_F(DeepRecordLoginTest, AnOpponentsRecordTooDeepToReadIsLeftOutAndTheLoginCompletes) {
    const Account victim = MakeAccount("victim@example.test");
    const Account opponent = MakeAccount("opponent@example.test");
    const std::string game = std::to_string(victim.userId) + ":game_x";
    ASSERT_TRUE(CreateBlobAs(victim, game,
                             "{\"GameType\":0,\"CurrentPlayer\":1,\"CreationTime\":1,\"Players\":[{\"UserID\":" +
                                 std::to_string(victim.userId) + "},{\"UserID\":" +
                                 std::to_string(opponent.userId) + "}]}"));
    ASSERT_TRUE(CreateBlobAs(victim, std::to_string(victim.userId) + ":gamelist",
                             "[{\"ID\":\"" + game + "\",\"OpponentID\":" + std::to_string(opponent.userId) +
                                 ",\"CreationTime\":1,\"IsRandom\":false}]"));
    KeptByAnOlderServer(std::to_string(opponent.userId) + ":user", opponent.userId,
                        UserRecord(kReadable + 2));
    StoreAccount(victim);

    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    EXPECT_TRUE(LoginManager::GetInstance()->IsLoginComplete());
    EXPECT_EQ(LoginPopup(), nullptr) << LoginPopupText();
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasGameWithID(game.c_str()));
}

// A stranger's "add_game" listed a game of his that nobody made (the queue's check waits for a record
// that never comes). Before, the bundle brought no record of it and named none left out: the game stayed
// listed, "with" nobody, at every launch. It is read at the login and leaves the list; the real game stays.
TEST_F(DeepRecordLoginTest, AListedGameTheServerHoldsNoRecordOfLeavesTheListAtTheLogin) {
    const Account victim = MakeAccount("victim@example.test");
    const Account opponent = MakeAccount("opponent@example.test");
    const std::string v = std::to_string(victim.userId);
    const std::string o = std::to_string(opponent.userId);
    const std::string game = v + ":game_x";
    const std::string never = o + ":game_never_made";
    ASSERT_TRUE(
        CreateBlobAs(victim, game,
                     "{\"GameType\":0,\"CurrentPlayer\":1,\"CreationTime\":1,\"Players\":[{\"UserID\":" + v +
                         "},{\"UserID\":" + o + "}]}"));
    ASSERT_TRUE(CreateBlobAs(victim, v + ":gamelist",
                             "[{\"ID\":\"" + game + "\",\"OpponentID\":" + o +
                                 ",\"CreationTime\":1,\"IsRandom\":false},{\"ID\":\"" + never +
                                 "\",\"OpponentID\":" + o + ",\"CreationTime\":1,\"IsRandom\":false}]"));
    StoreAccount(victim);

    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasGameWithID(game.c_str()));
    EXPECT_FALSE(list->HasGameWithID(never.c_str())) << "a game nobody made is listed";
    EXPECT_EQ(ServerRecord(v + ":gamelist").find(never), std::string::npos) << ServerRecord(v + ":gamelist");
}

// A stranger's lines filled the victim's queue past what a bundle may inflate to (written into the
// server's storage, as a server without a bound on queues kept them). The login used to complete with
// no records at all: an empty games list, and the queue never run, at every launch. The records are
// read one by one instead: the game shows, and the queue is run and cleared.
TEST_F(DeepRecordLoginTest, ABundleThatDoesNotInflateStillLoadsTheRecordsAndRunsTheQueue) {
    const Account victim = MakeAccount("victim@example.test");
    const Account opponent = MakeAccount("opponent@example.test");
    const std::string v = std::to_string(victim.userId);
    const std::string o = std::to_string(opponent.userId);
    const std::string game = v + ":game_x";
    ASSERT_TRUE(
        CreateBlobAs(victim, game,
                     "{\"GameType\":0,\"CurrentPlayer\":1,\"CreationTime\":1,\"Players\":[{\"UserID\":" + v +
                         "},{\"UserID\":" + o + "}]}"));
    ASSERT_TRUE(CreateBlobAs(
        victim, v + ":gamelist",
        "[{\"ID\":\"" + game + "\",\"OpponentID\":" + o + ",\"CreationTime\":1,\"IsRandom\":false}]"));
    std::string queue = "\n";
    const std::string line = "{\"Type\":\"noise\",\"Pad\":\"" + std::string(100, 'x') + "\"}\n";
    while (queue.size() < 5 * 1024 * 1024 / 2) queue += line;
    KeptByAnOlderServer(v + ":commandqueue", victim.userId, queue);
    StoreAccount(victim);

    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(AwaitIdle());
    const GameListState* list = GameListManager::GetInstance()->FindLocalGameListState();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->HasGameWithID(game.c_str()));
    EXPECT_EQ(GameListManager::GetInstance()->GetYourTurnGames(false).size(), 1u) << "the game shows";
    EXPECT_EQ(ServerRecord(v + ":commandqueue"), "\n");
}

// The victim's games as the main screen lists them after each of three launches, each launch a fresh
// client on the same data folder. Before, a stranger's game with 3 MiB of text in the victim's list
// made every bundle too large; and each launch after the first read the list from its own kept copy
// ("unchanged") and read no game record, so the games list showed none of them.
struct OversizedCase {
    const char* name;
    // The oversized record is a stranger's game the victim's list holds; else the victim's own user
    // record makes every bundle too large. Both are written into the server's file as it keeps them.
    bool strangersGame;
};

class OversizedRecordLaunchTest : public DeepRecordLoginTest,
                                  public ::testing::WithParamInterface<OversizedCase> {
protected:
    static std::string Game(const Account& first, const Account& second, const std::string& comment = "") {
        return "{\"GameType\":0,\"CurrentPlayer\":1,\"CreationTime\":1,\"Players\":[{\"UserID\":" +
               std::to_string(first.userId) + ",\"LastDrawComment\":\"" + comment +
               "\"},{\"UserID\":" + std::to_string(second.userId) + "}]}";
    }
    static std::string Entry(const std::string& game, const Account& opponent) {
        return "{\"ID\":\"" + game + "\",\"OpponentID\":" + std::to_string(opponent.userId) +
               ",\"CreationTime\":1,\"IsRandom\":false}";
    }
    // A fresh client on the same data folder logs in.
    void Launch() {
        GameDataManager::GetInstance()->Clear();
        GameListManager::GetInstance()->Clear();
        CommandManager::GetInstance()->Clear();
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_TRUE(AwaitIdle());
    }
};

TEST_P(OversizedRecordLaunchTest, EveryLaunchShowsAllOfThePlayersGames) {
    const Account victim = MakeAccount("victim@example.test");
    const Account a = MakeAccount("a@example.test");
    const Account b = MakeAccount("b@example.test");
    const Account stranger = MakeAccount("stranger@example.test");
    const std::string v = std::to_string(victim.userId);
    const std::vector<std::string> own = {v + ":game_a", v + ":game_b"};
    ASSERT_TRUE(CreateBlobAs(victim, own[0], Game(victim, a)));
    ASSERT_TRUE(CreateBlobAs(victim, own[1], Game(victim, b)));
    std::string list = "[" + Entry(own[0], a) + "," + Entry(own[1], b);
    if (GetParam().strangersGame) {
        const std::string theirs = std::to_string(stranger.userId) + ":game_s";
        KeptByAnOlderServer(theirs, stranger.userId,
                            Game(stranger, victim, std::string(3 * 1024 * 1024, 'w')));
        list += "," + Entry(theirs, stranger);
    } else {
        KeptByAnOlderServer(v + ":user", victim.userId,
                            "{\"UserName\":\"vic\",\"Pad\":\"" + std::string(3 * 1024 * 1024, 'w') + "\"}");
    }
    ASSERT_TRUE(CreateBlobAs(victim, v + ":gamelist", list + "]"));
    StoreAccount(victim);

    for (int launch = 1; launch <= 3; ++launch) {
        Launch();
        for (const std::string& game : own) {
            EXPECT_NE(GameDataManager::GetInstance()->GetGameData(game), nullptr)
                << "launch " << launch << ": " << game;
        }
        EXPECT_EQ(GameListManager::GetInstance()->GetYourTurnGames(false).size(), 2u) << "launch " << launch;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, OversizedRecordLaunchTest,
                         ::testing::Values(OversizedCase{"StrangersGameInTheList", true},
                                           OversizedCase{"OwnRecordTooLargeForAnyBundle", false}),
                         [](const ::testing::TestParamInfo<OversizedCase>& info) { return info.param.name; });

}  // namespace
