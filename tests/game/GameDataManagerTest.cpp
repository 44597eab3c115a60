#include "GameDataManager.h"

#include <gtest/gtest.h>

#include <string>

#include "GameSettings.h"
#include "RecordsServerFixture.h"
#include "ServerBlob.h"
#include "CommandManager.h"
#include "GameListManager.h"
#include "RequestRecorder.h"
#include "ServerBlobCache.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "XTracker.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"

namespace {

using gameserver::FaultKind;

constexpr char kCas[] = "mobile_controller/blob/cas";
constexpr char kCar[] = "mobile_controller/blob/car";

using gametest::CountOf;

// A's game G with B, both command queues, and G opened by A at revision 1.
class GameDataManagerServerTest : public gametest::RecordsServerTest {
protected:
    void SetUp() override {
        RecordsServerTest::SetUp();
        key = std::to_string(userA) + ":game_g1";
        ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":commandqueue", "\n"), "");
        ASSERT_EQ(CreateBlob(sessionB, std::to_string(userB) + ":commandqueue", "\n"), "");
        GameData initial;
        initial.GetUser(1).UserID = userA;
        initial.GetUser(2).UserID = userB;
        initial.SetCurrentPlayer(1);
        initial.SetCreationTime(static_cast<unsigned>(kServerNow));
        ASSERT_EQ(CreateBlob(sessionA, key, initial.ToJson()), "");
        g = GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
        ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 1; }));
        ASSERT_TRUE(AwaitIdle());
    }

    // One move: the turn passes and the record is saved.
    void Move() {
        g->OnPlayerDrew();
        g->OnCurrentPlayerSavedDrawing();
        g->AdvanceTurn();
        GameDataManager::GetInstance()->SaveGame(g, false);
    }

    bool AwaitRevision(long long revision) {
        return cctest::pumpUntil([&] { return static_cast<long long>(g->GetRevision()) == revision; }) && AwaitIdle();
    }

    // G's bytes and revision agree on the server, in A's blob cache and in A's memory; B's queue got
    // one "update_game" per stored move.
    void ExpectAgreement(long long revision, int storedMoves) {
        ExpectGameAgreement(key, g->ToJson(), static_cast<long long>(g->GetRevision()), revision, storedMoves);
    }

    std::string key;
    GameData* g = nullptr;
};

struct StoreFaultCase {
    const char* name;
    FaultKind fault;
};

class StoreFaults : public GameDataManagerServerTest, public ::testing::WithParamInterface<StoreFaultCase> {};

// Whatever happens to the store, the move is stored once, and no one is told of another login.
TEST_P(StoreFaults, TheMoveIsStoredOnceWithoutADialog) {
    Arm(GetParam().fault, kCas, key);
    Move();
    ASSERT_TRUE(AwaitRevision(2));
    ExpectAgreement(2, 1);
    EXPECT_EQ(multipleLoginErrors, 0);
    EXPECT_EQ(CountOf(g->ToJson(), "\"TotalDrawings\":1.0"), 2) << "one drawing, in both statistics blocks";
    int sent = 0;
    for (const auto& count : XTracker::GetTracker()->GetLoggedCounts()) {
        if (count.kingdom != "game_sent") continue;
        ++sent;
        EXPECT_EQ(count.phylum, std::to_string(userB));
        EXPECT_EQ(count.className, key);
        EXPECT_EQ(count.genus, "normal");
        EXPECT_EQ(count.attribute, "friends");
    }
    EXPECT_EQ(sent, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, StoreFaults,
                         ::testing::Values(StoreFaultCase{"ServerError", FaultKind::ServerError},
                                           StoreFaultCase{"StoredReplyDropped", FaultKind::CarryOutThenDropReply},
                                           StoreFaultCase{"StoredThenServerError", FaultKind::CarryOutThenServerError},
                                           StoreFaultCase{"InjectedRevisionMismatch", FaultKind::RevisionMismatch},
                                           StoreFaultCase{"ReplyDroppedNotStored", FaultKind::DropReply}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameDataManagerServerTest, AStoreFromAnotherDeviceFirstIsOneDialogAndTheServersRecord) {
    GameData other;
    other.GetUser(1).UserID = userA;
    other.GetUser(2).UserID = userB;
    other.SetCurrentPlayer(2);
    other.OnPlayerScored(40);
    ASSERT_EQ(StoreAsB(key, other.ToJson(), 1), "");
    Move();
    GameDataManager::GetInstance()->SaveGame(g, false);
    ASSERT_TRUE(AwaitRevision(2));
    EXPECT_EQ(multipleLoginErrors, 1);
    EXPECT_EQ(g->GetCurrentScore(), 40u);
    ExpectAgreement(2, 0);
}

TEST_F(GameDataManagerServerTest, ACutReadLeavesRecordAndCacheAndTheNextReadTakesIt) {
    const gametest::Held cachedBefore = CacheHolds(key);
    const std::string before = g->ToJson();
    GameData other;
    other.GetUser(1).UserID = userA;
    other.GetUser(2).UserID = userB;
    other.SetCurrentPlayer(1);
    other.OnPlayerScored(7);
    ASSERT_EQ(StoreAsB(key, other.ToJson(), 1), "");
    Arm(FaultKind::TruncateBody, kCar, key);
    GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(g->ToJson(), before);
    EXPECT_EQ(g->GetRevision(), 1u);
    EXPECT_EQ(CacheHolds(key).data, cachedBefore.data);
    EXPECT_EQ(CacheHolds(key).revision, 1);

    GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    ASSERT_TRUE(AwaitRevision(2));
    EXPECT_EQ(g->GetCurrentScore(), 7u);
    ExpectAgreement(2, 0);
}

TEST_F(GameDataManagerServerTest, AStoreCutOffByAnEndedSessionHoldsTheMoveOnceAfterTheRelogin) {
    server->EndAllSessions();
    Move();
    ASSERT_TRUE(AwaitRevision(2));
    EXPECT_EQ(relogins, 1);
    ReloginB();
    ExpectAgreement(2, 1);
    EXPECT_EQ(multipleLoginErrors, 0);
}

TEST_F(GameDataManagerServerTest, GarbageInTheCacheIsDroppedLoggedAndReadWhole) {
    ServerBlob garbage(key.c_str(), "");
    garbage.SetRevision(1);
    garbage.SetData(std::string("{\"CurrentPlayer\":"));
    ServerBlobCache::GetInstance()->SaveBlob(&garbage);
    GameDataManager::GetInstance()->Clear();

    ::testing::internal::CaptureStdout();
    g = GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    const std::string logged = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(logged.find(key), std::string::npos) << logged;
    EXPECT_FALSE(CacheHolds(key).found) << "the row is dropped";
    EXPECT_EQ(g->GetRevision(), 0u) << "so the read asks for the whole blob";
    ASSERT_TRUE(AwaitRevision(1));
    ExpectAgreement(1, 0);
}

// A stored move that tells the opponent also reminds the opponents of the other their-turn games.
TEST_F(GameDataManagerServerTest, ANotifyingMoveRemindsTheOtherWaitingOpponents) {
    rapidjson::Document doc;
    doc.Parse(("{\"gamelist\":{\"revision\":0,\"value\":[{\"ID\":\"" + key + "\",\"OpponentID\":" +
               std::to_string(userB) + "},{\"ID\":\"" + std::to_string(userA) + ":game_h\",\"OpponentID\":77}]}}")
                  .c_str());
    GameListManager::GetInstance()->ParseLocalGameList(doc);
    auto* waiting = new GameData();
    waiting->SetGameKey(std::to_string(userA) + ":game_h");
    waiting->GetUser(1).UserID = userA;
    waiting->GetUser(2).UserID = 77;
    waiting->SetCurrentPlayer(2);
    GameDataManager::GetInstance()->AddNewGameToList(waiting);
    auto* opponent = UserData::create();
    opponent->SetUserID(userB);
    std::unique_ptr<UserData> kept(opponent);
    GameDataManager::GetLinks().userData = [&](uint64_t id) { return id == userB ? opponent : nullptr; };
    GameData::GetLinks().userData = GameDataManager::GetLinks().userData;
    std::vector<uint64_t> pushed;
    GameDataManager::GetLinks().sendGameCompletePush = [&pushed](uint64_t id) { pushed.push_back(id); };
    g->AdvanceTurn();
    GameDataManager::GetInstance()->SaveGame(g, true);
    ASSERT_TRUE(AwaitRevision(2));
    EXPECT_EQ(pushed, (std::vector<uint64_t>{77}));
}

// The first save goes out at once, the second is replaced by the third, which is sent with the
// revision the first one's store returned.
TEST_F(GameDataManagerServerTest, ThreeQuickSavesSendTheFirstAndTheThird) {
    server->ClearReceived();
    Move();
    Move();
    Move();
    ASSERT_TRUE(AwaitRevision(3));
    int stores = 0;
    for (const auto& request : server->GetReceived()) {
        if (request.target.find("/blob/cas") == std::string::npos) continue;
        ++stores;
        EXPECT_NE(request.target.find(stores == 1 ? "revision=1" : "revision=2"), std::string::npos) << request.target;
        if (stores == 2) EXPECT_EQ(request.body, g->ToJson());
    }
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(g->GetTotalTurns(), 3);
    ExpectAgreement(3, 2);
}

}  // namespace

namespace {

// The login bundle as the login hands it over: inflated, then given to each keeper.
class ColdStartTest : public GameDataManagerServerTest {
protected:
    void ColdStart() {
        GameDataManager::GetInstance()->Clear();
        GameListManager::GetInstance()->Clear();
        gametest::RequestRecorder recorder;
        recorder.keepBlob = true;
        YondelServer::GetGameInitBlob(new ServerBlob((std::to_string(userA) + ":gamelist").c_str(), ""), &recorder,
                                      nullptr, false);
        ASSERT_TRUE(cctest::pumpUntil([&] { return recorder.seen.calls > 0; }));
        ASSERT_EQ(recorder.seen.result, 1);
        ASSERT_NE(recorder.kept, nullptr);
        std::unique_ptr<ServerBlob> bundle(recorder.kept);
        ASSERT_TRUE(bundle->UnzipData());
        rapidjson::Document doc;
        ASSERT_TRUE(cocos2d::JsonReader::parse(
            std::string(bundle->GetData().begin(), bundle->GetData().end()), doc));
        GameDataManager::GetInstance()->LoadGameDataFromLoginResponse(bundle.get());
        GameListManager::GetInstance()->ParseLocalGameList(doc);
        GameListManager::GetInstance()->LoadLocalGameList(doc);
        CommandManager::GetInstance()->RefreshQueue(doc);
        ASSERT_TRUE(doc.HasMember("currencybalance"));
        ASSERT_TRUE(doc["users"].IsObject());
    }
};

TEST_F(ColdStartTest, BuildsTheRecordsTheServerHolds) {
    const std::string listKey = std::to_string(userA) + ":gamelist";
    GameListState list;
    list.AddGameToGameList(key.c_str(), userB, false, false, static_cast<int>(kServerNow));
    ASSERT_EQ(CreateBlob(sessionA, listKey, list.ToJson(), ""), "");
    Move();
    ASSERT_TRUE(AwaitRevision(2));
    ASSERT_EQ(AppendAsB(std::to_string(userA) + ":commandqueue",
                        "{\"Type\":\"update_game\",\"GameID\":\"" + key + "\",\"SourceUserID\":" +
                            std::to_string(userB) + ",\"GameType\":0}\n"),
              "");

    ColdStart();
    GameData* cold = GameDataManager::GetInstance()->GetGameData(key);
    ASSERT_NE(cold, nullptr);
    EXPECT_EQ(cold->ToJson(), ServerHolds(key).data);
    EXPECT_EQ(static_cast<long long>(cold->GetRevision()), ServerHolds(key).revision);
    GameListState* coldList = GameListManager::GetInstance()->FindLocalGameListState();
    ASSERT_NE(coldList, nullptr);
    EXPECT_EQ(coldList->ToJson(), ServerHolds(listKey).data);
    EXPECT_EQ(static_cast<long long>(coldList->GetRevision()), ServerHolds(listKey).revision);
    EXPECT_EQ(CacheHolds(listKey).data, ServerHolds(listKey).data);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(ServerHolds(std::to_string(userA) + ":commandqueue").data, "\n") << "the queue ran and was cleared";
}

}  // namespace

namespace {

using BlobReplyTest = gametest::RecordsServerTest;

// A blob reply used to hand over whatever body arrived; one shorter than the length it names is now a
// failed read that the caller tries again.
TEST_F(BlobReplyTest, ABodyShorterThanItsNamedLengthIsAFailedReadNotData) {
    const std::string key = std::to_string(userA) + ":one";
    ASSERT_EQ(CreateBlob(sessionA, key, "0123456789"), "");
    Arm(gameserver::FaultKind::TruncateBody, "mobile_controller/blob/read", key);
    gametest::RequestRecorder cut;
    YondelServer::ReadBlob(new ServerBlob(key.c_str(), ""), &cut, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return cut.seen.calls > 0; }));
    EXPECT_EQ(cut.seen.result, 3);
    EXPECT_EQ(cut.seen.errorCode, YondelServer::ErrorServer);
    EXPECT_EQ(cut.seen.blobData, "");
    gametest::RequestRecorder whole;
    YondelServer::ReadBlob(new ServerBlob(key.c_str(), ""), &whole, nullptr);
    ASSERT_TRUE(cctest::pumpUntil([&] { return whole.seen.calls > 0; }));
    EXPECT_EQ(whole.seen.result, 1);
    EXPECT_EQ(whole.seen.blobData, "0123456789");
}

}  // namespace
