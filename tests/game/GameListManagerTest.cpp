/*
 * Runs the player's game list against a test server and checks that list changes survive failed
 * calls, restarts and reads that arrive at a bad moment. The fixture stores two game records and a
 * list naming them, then lets GameListManager read that list at revision 1. Tests arm a fault on
 * the list's key, change or reload the list, pump frames until an expected revision is reached,
 * and compare memory with the server. The later tests cover the opponents published to other
 * threads and the choice of the next game by experiment and streak. The managers are shared
 * singletons, so tests that need an empty list clear them first.
 */
#include "GameListManager.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "ExperimentManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "RecordsServerFixture.h"
#include "RetrySchedule.h"
#include "ServerBlob.h"
#include "WebRequest.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"

namespace {

using gameserver::FaultKind;

// Arm puts a fault on one of these paths for one key: kCas is the path of a store, kCar that of a
// read. A store whose answer is an error is also read back through kCar.
constexpr char kCas[] = "mobile_controller/blob/cas";
constexpr char kCar[] = "mobile_controller/blob/car";

using gametest::CountOf;

// A's game list on the server with two games, read by A. Each listed game's record is on the server,
// stored before it was listed, as the game does: a listed game the server holds no record of leaves
// the list.
class GameListServerTest : public gametest::RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        // 5000000000 does not fit in 32 bits, so an opponent ID cut short anywhere on its way
        // would show up as a different number.
        StoreRecord(std::to_string(userA) + ":game_1", 5000000000ull, 1999990000u);
        StoreRecord(std::to_string(userA) + ":game_2", 8, 1999990001u);
        listKey = std::to_string(userA) + ":gamelist";
        ASSERT_EQ(CreateBlob(sessionA, listKey,
                             "[{\"ID\":\"" + std::to_string(userA) +
                                 ":game_1\",\"OpponentID\":5000000000,"
                                 "\"CreationTime\":1999990000,\"IsRandom\":false},{\"ID\":\"" +
                                 std::to_string(userA) +
                                 ":game_2\",\"OpponentID\":8,\"CreationTime\":1999990001,"
                                 "\"IsRandom\":true}]",
                             ""),
                  "");
        manager = GameListManager::GetInstance();
        manager->LoadLocalGameList(static_cast<const void*>(nullptr));
        // The revisions the tests expect count up from this 1, so the first read has to be
        // finished before a test changes the list.
        ASSERT_TRUE(cctest::pumpUntil([this] { return List() != nullptr && List()->GetRevision() == 1; }));
        ASSERT_TRUE(AwaitIdle());
    }

    GameListState* List() { return manager->FindLocalGameListState(); }

    // ASSERT_EQ returns from this helper only. The calling test runs on after a failure, which is
    // why the key is printed.
    void StoreRecord(const std::string& key, unsigned long long opponent, unsigned creationTime) {
        GameData record;
        record.GetUser(1).UserID = userA;
        record.GetUser(2).UserID = opponent;
        record.SetCreationTime(creationTime);
        ASSERT_EQ(CreateBlob(sessionA, key, record.ToJson()), "") << key;
    }

    // A new game with a new opponent, as game creation hands it over: its record stored.
    GameData* NewGame(const std::string& unique, unsigned long long opponent) {
        // The stored record carries kServerNow as its creation time. A test that sets another time
        // on the returned object changes the copy in memory, not the stored one.
        auto* g = new GameData();
        g->SetGameKey(std::to_string(userA) + ":game_" + unique);
        g->GetUser(1).UserID = userA;
        g->GetUser(2).UserID = opponent;
        g->SetCreationTime(static_cast<unsigned>(kServerNow));
        StoreRecord(g->GetGameKey(), opponent, static_cast<unsigned>(kServerNow));
        GameDataManager::GetInstance()->AddNewGameToList(g);
        return g;
    }

    // The revision must match exactly: one save too few leaves the wait to time out and return
    // false.
    bool AwaitListRevision(unsigned long long revision) {
        return cctest::pumpUntil([&] { return List()->GetRevision() == revision; }) && AwaitIdle();
    }

    void ExpectAgreement(unsigned long long revision) {
        // The base class has a method of the same name that this one hides, so the call must name
        // the class.
        RecordsServerTest::ExpectAgreement(listKey, List()->ToJson(),
                                           static_cast<long long>(List()->GetRevision()),
                                           static_cast<long long>(revision));
    }

    std::string listKey;
    GameListManager* manager = nullptr;
};

TEST_F(GameListServerTest, ANewGameSavedThrough500AndARestartIsListedOnce) {
    Arm(FaultKind::ServerError, kCas, listKey);
    // The list's store is answered with an error and the server restarts at once, so the entry has
    // to get through on a later try. Revision 2 means that it was stored a single time.
    manager->AddGameToLocalList(NewGame("3", 77), 77, false);
    RestartServer();
    ASSERT_TRUE(AwaitListRevision(2));
    ExpectAgreement(2);
    const std::string held = ServerHolds(listKey).data;
    for (const char* unique : {"game_1", "game_2", "game_3"}) EXPECT_EQ(CountOf(held, unique), 1) << held;
    EXPECT_TRUE(errorDialogs.empty());
}

// Before, a cut list read emptied the list and took the new revision, so the next save stored only
// the new game over all the others.
TEST_F(GameListServerTest, ACutReadKeepsTheListAndTheNextSaveKeepsEveryEntry) {
    GameListState elsewhere;
    // The blob is static because the lambda returns its address and ReadFromBlob uses it after the
    // lambda has ended. A local blob would be gone by then.
    elsewhere.ReadFromBlob([&] {
        static ServerBlob held("0:x", "");
        held.SetData(ServerHolds(listKey).data);
        return &held;
    }());
    StoreRecord(std::to_string(userA) + ":game_9", 99, 5);
    elsewhere.AddGameToGameList((std::to_string(userA) + ":game_9").c_str(), 99, false, false, 5);
    // This store is based on revision 1 and takes the server to 2, while A's memory still holds 1.
    // The next read therefore has something new to bring.
    ASSERT_EQ(StoreAs(sessionA, listKey, elsewhere.ToJson(), 1), "") << "another login of A adds a game";
    const std::string before = List()->ToJson();

    Arm(FaultKind::TruncateBody, kCar, listKey);
    manager->LoadLocalGameList("game_refresh");
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(List()->ToJson(), before);
    EXPECT_EQ(List()->GetRevision(), 1u);

    // The fault was armed for one call, so this read arrives whole. Game 4 is then added on top of
    // revision 2, which gives 3 with game_9 still in the list.
    manager->LoadLocalGameList("game_refresh");
    ASSERT_TRUE(AwaitListRevision(2));
    manager->AddGameToLocalList(NewGame("4", 44), 44, false);
    ASSERT_TRUE(AwaitListRevision(3));
    ExpectAgreement(3);
    const std::string held = ServerHolds(listKey).data;
    for (const char* unique : {"game_1", "game_2", "game_9", "game_4"})
        EXPECT_EQ(CountOf(held, unique), 1) << held;
}

// The login document's list used to be copied with the opponent cut to 32 bits and without creation
// times, and the next save stored both damaged.
TEST_F(GameListServerTest, TheLoginDocumentsListIsCopiedWhole) {
    // The list that SetUp read is dropped, so what is checked below can come only from the
    // document. Its revision 1 equals the server's, which lets the later save be accepted as 2.
    GameListManager::GetInstance()->Clear();
    rapidjson::Document doc;
    ASSERT_TRUE(cocos2d::JsonReader::parse(
        "{\"gamelist\":{\"revision\":1,\"value\":[{\"ID\":\"" + std::to_string(userA) +
            ":game_1\",\"OpponentID\":5000000000,\"CreationTime\":1999990000,\"IsRandom\":false}]}}",
        doc));
    manager->ParseLocalGameList(doc);
    manager->LoadLocalGameList(doc);
    EXPECT_EQ(CacheHolds(listKey).data,
              "[{\"ID\":\"" + std::to_string(userA) +
                  ":game_1\",\"OpponentID\":5000000000,\"CreationTime\":1999990000,\"IsRandom\":false}]");
    // Marking the game makes the list save, so the numbers checked next have gone from the
    // document through memory to the server. Cut to 32 bits, 5000000000 would have become
    // 705032704.
    manager->MarkGameForDelete(std::to_string(userA) + ":game_1");
    ASSERT_TRUE(AwaitListRevision(2));
    EXPECT_NE(ServerHolds(listKey).data.find("\"OpponentID\":5000000000,\"CreationTime\":1999990000"),
              std::string::npos);
}

// A refresh answered while the first new game's store was unresolved and the second waited used to put
// the server's older list into memory; the next change then stored it without the second game. The
// first store is carried out but answered with an error, and its read-back fails once, so the saver
// waits a retry delay with the store out.
TEST_F(GameListServerTest, AReadAnsweredWhileEntriesAreUnstoredKeepsTheNewGames) {
    // Counting starts here, so the single read awaited below is the store's read-back and not the
    // read made in SetUp.
    server->ClearReceived();
    Arm(FaultKind::CarryOutThenServerError, kCas, listKey);
    Arm(FaultKind::ServerError, kCar, listKey);
    manager->AddGameToLocalList(NewGame("3", 33), 33, false);
    manager->AddGameToLocalList(NewGame("4", 44), 44, false);
    ASSERT_TRUE(cctest::pumpUntil([this] {
        int reads = 0;
        for (const auto& request : server->GetReceived())
            reads += request.target.find("/blob/car") != std::string::npos;
        // The server lists a call before its handler runs: the read-back's failure is taken in once
        // nothing is out.
        return reads == 1 && !WebRequest::anyPendingRequests();
    })) << "the store is read back";
    manager->LoadLocalGameList("game_refresh");
    ASSERT_TRUE(cctest::pumpUntil([this] { return !manager->IsReadingLocalList(); }))
        << "the read is answered";
    // Game 5 is added after the refresh was answered, because this change saves whatever list is
    // then in memory. Had the reply replaced it, game 4 would be missing from the save.
    manager->AddGameToLocalList(NewGame("5", 55), 55, false);
    // Game 3's store was carried out despite its error and made revision 2. One more store carries
    // games 4 and 5 together and makes 3.
    ASSERT_TRUE(AwaitListRevision(3));
    // A surplus store would have these frames to go out and raise the revision past 3.
    cctest::pumpFrames(60);
    ASSERT_TRUE(AwaitIdle());
    ExpectAgreement(3);
    const std::string held = ServerHolds(listKey).data;
    for (const char* unique : {"game_1", "game_2", "game_3", "game_4", "game_5"}) {
        EXPECT_EQ(CountOf(held, unique), 1) << unique << " in " << held;
    }
    EXPECT_EQ(multipleLoginErrors, 0);
}

// A failed list read used to end in the unrecoverable-error path, which logged the player out and
// lost an unsaved entry. Now it is tried again; only the last failure shows the dialog, and the entry
// stays.
TEST_F(GameListServerTest, FailedListCallsAreRetriedAndTheDialogComesOnlyAfterTheLast) {
    // A hundred faults outlast the first read and its retries. They sit on the read path alone, so
    // the store of game 5 still succeeds and makes revision 2.
    Arm(FaultKind::ServerError, kCar, listKey, 100);
    manager->AddGameToLocalList(NewGame("5", 55), 55, false);
    ASSERT_TRUE(AwaitListRevision(2));
    server->ClearReceived();
    manager->LoadLocalGameList("game_refresh");
    ASSERT_TRUE(cctest::pumpUntil([this] { return errorDialogs["errors.load_game_list"] == 1; }, 60 * 80));
    // A single entry shows that no dialog of another name appeared along the way.
    EXPECT_EQ(errorDialogs.size(), 1u);
    int reads = 0;
    for (const auto& request : server->GetReceived())
        reads += request.target.find("/blob/car") != std::string::npos;
    EXPECT_EQ(reads, 1 + RetrySchedule::kMaxRetries) << "the first read and every retry, then the dialog";
    EXPECT_TRUE(List()->HasGameWithID((std::to_string(userA) + ":game_5").c_str()));
    server->GetFaults().Clear();
    ExpectAgreement(2);
}

TEST_F(GameListServerTest, AMissingListIsCreatedAndCanBeReadAgain) {
    // B has no list on the server. The manager has to forget A's list before the session changes,
    // or B's read would start from A's entries.
    GameListManager::GetInstance()->Clear();
    const unsigned long long saved = GameSettings::GetMobileUserID();
    GameSettings::SetMobileUserID(userB);
    GameSettings::SetSessionID(sessionB);
    manager->LoadLocalGameList(static_cast<const void*>(nullptr));
    const std::string keyB = std::to_string(userB) + ":gamelist";
    ASSERT_TRUE(cctest::pumpUntil([&] { return ServerHolds(keyB).found; }));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(ServerHolds(keyB).data, "[]");
    EXPECT_EQ(List()->GetRevision(), 1u);
    server->ClearReceived();
    manager->LoadLocalGameList(static_cast<const void*>(nullptr));
    ASSERT_TRUE(AwaitIdle());
    // One request means that the earlier read no longer blocks a new one, and that the list is not
    // created again now that it exists.
    EXPECT_EQ(server->GetReceived().size(), 1u) << "a new read goes out";
    GameSettings::SetMobileUserID(saved);
    GameSettings::SetSessionID(sessionA);
}

TEST_F(GameListServerTest, OneGamePerOpponentKeepsTheNewest) {
    GameData* older = NewGame("old", 61);
    // Creation times decide between games with the same opponent: 100 loses to the kServerNow of
    // the next game, and the 50 added last loses too, so the order of adding does not matter.
    older->SetCreationTime(100);
    manager->AddGameToLocalList(older, 61, false);
    GameData* newer = NewGame("new", 61);
    manager->AddGameToLocalList(newer, 61, false);
    EXPECT_FALSE(List()->HasGameWithID(older->GetGameKey().c_str()));
    EXPECT_TRUE(older->IsDeleted());
    GameData* oldest = NewGame("oldest", 61);
    oldest->SetCreationTime(50);
    manager->AddGameToLocalList(oldest, 61, false);
    EXPECT_FALSE(List()->HasGameWithID(oldest->GetGameKey().c_str()));
    EXPECT_TRUE(List()->HasGameWithID(newer->GetGameKey().c_str()));
    // Opponent 0 stands for no opponent, and such a game gets no entry.
    manager->AddGameToLocalList(NewGame("none", 0), 0, false);
    EXPECT_EQ(List()->GetEntry((std::to_string(userA) + ":game_none").c_str()), nullptr);
    ASSERT_TRUE(AwaitIdle());
    // Changes made in quick succession may share a store, so the revision is taken from memory
    // instead of being a fixed number.
    ExpectAgreement(List()->GetRevision());
}

TEST_F(GameListServerTest, MarkingTwiceSavesOnce) {
    const std::string key = std::to_string(userA) + ":game_2";
    EXPECT_TRUE(manager->MarkGameForDelete(key));
    EXPECT_FALSE(manager->MarkGameForDelete(key));
    ASSERT_TRUE(AwaitListRevision(2));
    // These frames give a second save time to show itself. The marked entry stays in the stored
    // list with its flag set.
    cctest::pumpFrames(10);
    EXPECT_EQ(ServerHolds(listKey).revision, 2);
    EXPECT_NE(ServerHolds(listKey).data.find("\"MarkedForDelete\":true"), std::string::npos);
}

// The leaderboard worker asks for the opponents while the main thread changes the list.
TEST_F(GameListServerTest, TheServerLinksReadACopyFromAnyThread) {
    manager->PublishToServerLinks();
    EXPECT_EQ(YondelServer::GetLinks().localOpponents(), (std::vector<uint64_t>{5000000000ull, 8}));
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        // Games are only added while this loop runs, so a count below the two starting opponents
        // would mean a half-made copy.
        while (!stop) {
            const auto opponents = YondelServer::GetLinks().localOpponents();
            EXPECT_GE(opponents.size(), 2u);
            YondelServer::GetLinks().activeGames();
        }
    });
    // Opponents 1000 to 1049 are all different, so no game pushes out another: 2 + 50 = 52. The
    // added ones are seen without publishing again.
    for (int i = 0; i < 50; ++i)
        manager->AddGameToLocalList(NewGame("t" + std::to_string(i), 1000 + i), 1000 + i, false);
    stop = true;
    worker.join();
    EXPECT_EQ(YondelServer::GetLinks().localOpponents().size(), 52u);
    ASSERT_TRUE(AwaitIdle());
}

struct LocalGameCase {
    const char* name;
    // The rule is the experiment's variant number, and first is the part of the expected game's ID
    // after ":game_".
    int rule;
    const char* first;
};

class NextGameOrder : public GameListServerTest, public ::testing::WithParamInterface<LocalGameCase> {};

// Games moved 1, 3 and 9 days ago with streaks 2, 5 and 9: rule 2 ranks only the first two by streak.
TEST_P(NextGameOrder, FollowsTheExperiment) {
    ExperimentManager* experiments = ExperimentManager::getInstance();
    SetupDefaultExperiments();
    rapidjson::Document data;
    data.Parse(("{\"kd_turn_tile_order\":{\"variant\":" + std::to_string(GetParam().rule) + "}}").c_str());
    experiments->parseRPOXCallResponse(data);
    const int days[] = {1, 3, 9};
    const int streaks[] = {2, 5, 9};
    GameListManager::GetInstance()->Clear();
    rapidjson::Document doc;
    doc.Parse("{\"gamelist\":{\"revision\":1,\"value\":[]}}");
    manager->ParseLocalGameList(doc);
    for (int i = 0; i < 3; ++i) {
        GameData* g = NewGame("d" + std::to_string(days[i]), 300 + i);
        g->SetCurrentPlayer(1);
        // The extra 10 seconds put each move just past its whole number of days: 3 days become
        // 259210 seconds.
        g->SetLastMoveTime(static_cast<int32_t>(kServerNow - days[i] * 86400 - 10));
        // A new game's streak counts as 1, so a streak of 5 takes four calls.
        for (int s = 1; s < streaks[i]; ++s) g->OnStreakContinued();
        List()->AddGameToGameList(g->GetGameKey().c_str(), 300 + i, false, false, 0);
    }
    GameListState::Entry* next = List()->GetLocalGame();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, std::to_string(userA) + ":game_" + GetParam().first);
    if (GetParam().rule == 2) {
        EXPECT_EQ(List()->GetActiveGames()[2]->id, std::to_string(userA) + ":game_d9");
    }
    // The experiments outlive the test, so the variant set above must not reach the next one.
    SetupDefaultExperiments();
}

// Rule 0 takes the latest move, d1. Rule 2 takes d3, as streak 5 beats 2 and d9 is ranked last for
// its age. Rule 3 takes d9 for its streak of 9.
INSTANTIATE_TEST_SUITE_P(Rules, NextGameOrder,
                         ::testing::Values(LocalGameCase{"LatestFirst", 0, "d1"},
                                           LocalGameCase{"RecentByStreak", 2, "d3"},
                                           LocalGameCase{"StreakFirst", 3, "d9"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameListServerTest, LongestStreakIsTheFirstOfEqualOnes) {
    GameListManager::GetInstance()->Clear();
    rapidjson::Document doc;
    doc.Parse("{\"gamelist\":{\"revision\":1,\"value\":[]}}");
    manager->ParseLocalGameList(doc);
    GameData* records[3];
    const int streaks[] = {4, 7, 7};
    for (int i = 0; i < 3; ++i) {
        records[i] = NewGame("s" + std::to_string(i), 400 + i);
        records[i]->SetCurrentPlayer(1);
        for (int s = 1; s < streaks[i]; ++s) records[i]->OnStreakContinued();
        List()->AddGameToGameList(records[i]->GetGameKey().c_str(), 400 + i, false, false, 0);
    }
    EXPECT_EQ(manager->GetMaxStreakLength(), 7);
    // Games s1 and s2 both reach 7, and the one listed earlier wins. A comparison that also
    // accepted equal streaks would return records[2].
    EXPECT_EQ(manager->GetYourTurnGameDataWithMaxStreakLength(), records[1]);
}

}  // namespace
