#include "GameDataManager.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "CommandManager.h"
#include "EmailLogoutEvent.h"
#include "EventManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "RecordsServerFixture.h"
#include "RequestRecorder.h"
#include "RetrySchedule.h"
#include "RevisionedSaver.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "UserManager.h"
#include "WebRequest.h"
#include "XTracker.h"
#include "YondelServer.h"
#include "base/JsonReader.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"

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
    void Move(unsigned points = 0) {
        if (points != 0) g->OnPlayerScored(points);
        g->OnPlayerDrew();
        g->OnCurrentPlayerSavedDrawing();
        g->AdvanceTurn();
        GameDataManager::GetInstance()->SaveGame(g, false);
    }

    bool AwaitRevision(long long revision) {
        return cctest::pumpUntil([&] { return static_cast<long long>(g->GetRevision()) == revision; }) &&
               AwaitIdle();
    }

    // G's bytes and revision agree on the server, in A's blob cache and in A's memory; B's queue got
    // one "update_game" per stored move.
    void ExpectAgreement(long long revision, int storedMoves) {
        ExpectGameAgreement(key, g->ToJson(), static_cast<long long>(g->GetRevision()), revision,
                            storedMoves);
    }

    // The calls of a path the server received since the last ClearReceived.
    int Received(const char* path) {
        int count = 0;
        for (const auto& request : server->GetReceived())
            count += request.target.find(path) != std::string::npos;
        return count;
    }
    // That many calls of the path arrived and the game has taken in every reply. The server lists a
    // call before its handler runs, so a count alone says nothing of what the call did.
    bool ReceivedAndAnswered(const char* path, int calls) {
        return Received(path) == calls && !WebRequest::anyPendingRequests();
    }

    std::string key;
    GameData* g = nullptr;
};

// Scores of the moves below, each a power of two, so a score shows which moves the record holds.
constexpr unsigned kMove1 = 10;
constexpr unsigned kMove2 = 20;
constexpr unsigned kMove3 = 40;

std::string ScoreText(unsigned score) {
    return "\"CurrentScore\":" + std::to_string(score) + ",";
}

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

INSTANTIATE_TEST_SUITE_P(
    Rows, StoreFaults,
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

struct LostReadCase {
    const char* name;
    FaultKind fault;
    int calls;
};

class LostReadOfAMove : public GameDataManagerServerTest,
                        public ::testing::WithParamInterface<LostReadCase> {};

// B's move reaches A only through the "update_game" line, which runs once and is cleared: a read of G
// that gets no answer is asked again until one comes, so A's board shows B's move without a new login.
TEST_P(LostReadOfAMove, IsReadAgainUntilTheMoveArrives) {
    GameListState list;
    list.AddGameToGameList(key.c_str(), userB, false, false, static_cast<int>(kServerNow));
    ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":gamelist", list.ToJson(), ""), "");
    GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
    ASSERT_TRUE(cctest::pumpUntil(
        [] { return GameListManager::GetInstance()->FindLocalGameListState() != nullptr; }));
    ASSERT_TRUE(AwaitIdle());
    GameData moved;
    moved.GetUser(1).UserID = userA;
    moved.GetUser(2).UserID = userB;
    moved.SetCurrentPlayer(1);
    moved.OnPlayerScored(7);
    ASSERT_EQ(StoreAsB(key, moved.ToJson(), 1), "");
    const std::string queueA = std::to_string(userA) + ":commandqueue";
    ASSERT_EQ(AppendAsB(queueA, "{\"Type\":\"update_game\",\"GameID\":\"" + key +
                                    "\",\"SourceUserID\":" + std::to_string(userB) + ",\"GameType\":0}\n"),
              "");
    Arm(GetParam().fault, kCar, key, GetParam().calls);
    CommandManager::GetInstance()->RefreshQueue(static_cast<const void*>(nullptr));
    // A dropped reply ends when the transport gives up on it, in its own time.
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 2; }, 60 * 300));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(g->GetCurrentScore(), 7u);
    EXPECT_EQ(ServerHolds(queueA).data, "\n") << "the line ran and the queue was cleared";
    ExpectAgreement(2, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, LostReadOfAMove,
                         ::testing::Values(LostReadCase{"Status500", FaultKind::ServerError, 1},
                                           LostReadCase{"Dropped", FaultKind::DropReply, 1},
                                           LostReadCase{"CutBody", FaultKind::TruncateBody, 1},
                                           LostReadCase{"WrongRevisionError", FaultKind::RevisionMismatch, 1},
                                           LostReadCase{"PastEveryRetry", FaultKind::ServerError,
                                                        1 + RetrySchedule::kMaxRetries}),
                         [](const ::testing::TestParamInfo<LostReadCase>& info) { return info.param.name; });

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

// A stored move that tells the opponent pushes his turn to him and reminds the opponents of the other
// their-turn games, once each.
TEST_F(GameDataManagerServerTest, ANotifyingMoveRemindsTheOtherWaitingOpponents) {
    rapidjson::Document doc;
    doc.Parse(("{\"gamelist\":{\"revision\":0,\"value\":[{\"ID\":\"" + key +
               "\",\"OpponentID\":" + std::to_string(userB) + "},{\"ID\":\"" + std::to_string(userA) +
               ":game_h\",\"OpponentID\":77}]}}")
                  .c_str());
    GameListManager::GetInstance()->ParseLocalGameList(doc);
    auto* waiting = new GameData();
    waiting->SetGameKey(std::to_string(userA) + ":game_h");
    waiting->GetUser(1).UserID = userA;
    waiting->GetUser(2).UserID = 77;
    waiting->SetCurrentPlayer(2);
    GameDataManager::GetInstance()->AddNewGameToList(waiting);
    const std::string a = std::to_string(userA);
    const std::string b = std::to_string(userB);
    ServerBlob bundle(userA, "%s", "gamelist");
    bundle.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + ",\"UserName\":\"alice\"},\"" + b +
                   "\":{\"ID\":" + b + ",\"UserName\":\"bob\"},\"77\":{\"ID\":77,\"UserName\":\"carl\"}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&bundle);
    GameDataManager::GetLinks().userData = [](uint64_t id) {
        return UserManager::GetInstance()->GetUserData(id);
    };
    GameData::GetLinks().userData = GameDataManager::GetLinks().userData;
    server->ClearReceived();
    g->AdvanceTurn();
    GameDataManager::GetInstance()->SaveGame(g, true);
    ASSERT_TRUE(AwaitRevision(2));
    const auto pushesTo = [this](const std::string& user, const std::string& name) {
        int count = 0;
        for (const auto& request : server->GetReceived()) {
            const size_t to = request.target.find("mobile_user_id=" + user);
            const size_t end = to + user.size() + 15;
            count += request.target.find("ios_push_notification") != std::string::npos &&
                     to != std::string::npos &&
                     (end == request.target.size() || !std::isdigit(request.target[end])) &&
                     request.body.find("\"name\":\"" + name + "\"") != std::string::npos;
        }
        return count;
    };
    EXPECT_EQ(pushesTo(b, "turn_event"), 1);
    EXPECT_EQ(pushesTo(b, "game_complete"), 0);
    EXPECT_EQ(pushesTo("77", "game_complete"), 1);
    UserManager::GetInstance()->Reset();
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
        EXPECT_NE(request.target.find(stores == 1 ? "revision=1" : "revision=2"), std::string::npos)
            << request.target;
        if (stores == 2) {
            EXPECT_EQ(request.body, g->ToJson());
        }
    }
    EXPECT_EQ(stores, 2);
    EXPECT_EQ(g->GetTotalTurns(), 3);
    ExpectAgreement(3, 2);
}

// A move kept while the server was away past the last retry used to be stored after the next move,
// on top of it, taking that move back.
TEST_F(GameDataManagerServerTest, AMoveKeptThroughAnOutageIsReplacedByTheNextMoveNotStoredOverIt) {
    server->Stop();
    Move(kMove1);
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->saveRequest == 0; }, 60 * 60)) << "the retries run out";
    RestartServer();
    Move(kMove2);
    ASSERT_TRUE(AwaitRevision(2));
    cctest::pumpFrames(60);
    ASSERT_TRUE(AwaitIdle());
    ExpectAgreement(2, 1);
    EXPECT_EQ(CountOf(ServerHolds(key).data, ScoreText(kMove1 + kMove2)), 1) << ServerHolds(key).data;
    EXPECT_EQ(g->GetTotalTurns(), 2);
    EXPECT_EQ(multipleLoginErrors, 0);
}

// A store that took but whose answer and every read-back failed is kept as not stored; the next move
// then met the server's copy of the first as another device's store: the dialog showed and the second
// move was lost.
TEST_F(GameDataManagerServerTest, AMoveThatTookUnseenIsBuiltOnByTheNextMoveWithoutADialog) {
    Arm(FaultKind::CarryOutThenServerError, kCas, key);
    Arm(FaultKind::ServerError, kCar, key, 1 + RetrySchedule::kMaxRetries);
    Move(kMove1);
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->saveRequest == 0; }, 60 * 60)) << "the retries run out";
    Move(kMove2);
    ASSERT_TRUE(AwaitRevision(3));
    EXPECT_EQ(CountOf(ServerHolds(key).data, ScoreText(kMove1 + kMove2)), 1) << ServerHolds(key).data;
    ExpectAgreement(3, 1);
    EXPECT_EQ(multipleLoginErrors, 0);
}

// A read answered while the first move's store was unresolved and the second waited used to put the
// server's older copy into memory; the third move then stored it, and the second move was lost. The
// first store is carried out but answered with an error, and its read-back fails once, so the saver
// waits a retry delay with the store out.
TEST_F(GameDataManagerServerTest, AReadAnsweredWhileMovesAreUnstoredTakesNoMoveBack) {
    server->ClearReceived();
    Arm(FaultKind::CarryOutThenServerError, kCas, key);
    Arm(FaultKind::ServerError, kCar, key);
    Move(kMove1);
    Move(kMove2);
    ASSERT_TRUE(cctest::pumpUntil([this] { return ReceivedAndAnswered("/blob/car", 1); }))
        << "the store is read back";
    GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->readRequest == 0; })) << "the read is answered";
    EXPECT_EQ(g->GetCurrentScore(), kMove1 + kMove2);
    Move(kMove3);
    ASSERT_TRUE(AwaitRevision(3));
    cctest::pumpFrames(60);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CountOf(ServerHolds(key).data, ScoreText(kMove1 + kMove2 + kMove3)), 1)
        << ServerHolds(key).data;
    ExpectAgreement(3, 2);
    EXPECT_EQ(multipleLoginErrors, 0);
}

// A store the server did not carry out used to be sent again at once: against a server failing every
// store, six stores and read-backs went back to back. Each now waits the retry schedule's delay.
TEST_F(GameDataManagerServerTest, AStoreNotCarriedOutIsSentAgainOnlyAfterTheRetryDelay) {
    Arm(FaultKind::ServerError, kCas, key, 100);
    server->ClearReceived();
    Move(kMove1);
    ASSERT_TRUE(cctest::pumpUntil([this] { return ReceivedAndAnswered("/blob/car", 1); }))
        << "the store is read back";
    cctest::pumpFrames(static_cast<int>(RetrySchedule::kFirstDelaySeconds * 60) - 15);
    EXPECT_EQ(Received("/blob/cas"), 1);
    ASSERT_TRUE(cctest::pumpUntil([] { return WebRequest::anyPendingRequests(); }, 60))
        << "the store is sent again";
    ASSERT_TRUE(cctest::pumpUntil([this] { return Received("/blob/cas") == 2; }));
    // The second store's fault is spent once its reply has brought the next read-back.
    ASSERT_TRUE(cctest::pumpUntil([this] { return ReceivedAndAnswered("/blob/car", 2); }));
    server->GetFaults().Clear();
    ASSERT_TRUE(AwaitRevision(2));
    EXPECT_EQ(Received("/blob/cas"), 3) << "the second waits twice the first delay, then takes";
    ExpectAgreement(2, 1);
}

// A store out and a save waiting at logout belong to the account that made them: after another account
// logs in, nothing of the first is sent with the second's session. Each store is carried out but
// answered with an error, and its read-back fails once, so each saver waits a retry delay with its
// store out when the player logs out.
TEST_F(GameDataManagerServerTest, ChangesWaitingAtLogoutAreNeverSentUnderTheNextAccount) {
    const std::string userKey = std::to_string(userA) + ":user";
    ASSERT_EQ(CreateBlob(sessionA, userKey, "{\"ID\":" + std::to_string(userA) + "}"), "");
    UserData::GetLinks().saveLocalUser = [] { UserManager::GetInstance()->SaveLocalUser(); };
    UserData* local = UserManager::GetInstance()->LoadUserData(userA);
    ASSERT_TRUE(AwaitIdle());
    ASSERT_FALSE(UserManager::GetInstance()->IsLoading(userA));

    server->ClearReceived();
    for (const std::string& held : {key, userKey}) {
        Arm(FaultKind::CarryOutThenServerError, kCas, held);
        Arm(FaultKind::ServerError, kCar, held);
    }
    Move(kMove1);
    local->SetTurnCounter(1);
    ASSERT_TRUE(cctest::pumpUntil([this] { return ReceivedAndAnswered("/blob/car", 2); }))
        << "both stores are read back";
    Move(kMove2);
    local->SetTurnCounter(2);
    EmailLogoutEvent logout;
    EventManager::GetInstance()->FireEvent(&logout);

    GameSettings::SetSessionID(sessionB);
    GameSettings::SetMobileUserID(userB);
    RevisionedSaver::ResumeAfterLogin();
    cctest::pumpFrames(static_cast<int>(RetrySchedule::kFirstDelaySeconds * 60) * 3);
    ASSERT_TRUE(AwaitIdle());
    const std::string ownKeys = "key=" + std::to_string(userA) + "%3A";
    for (const auto& request : server->GetReceived()) {
        if (request.target.find("session_id=" + sessionB) == std::string::npos) continue;
        EXPECT_EQ(request.target.find(ownKeys), std::string::npos) << request.target;
    }
    EXPECT_EQ(ServerHolds(key).data.find(ScoreText(kMove1 + kMove2)), std::string::npos);
    EXPECT_EQ(ServerHolds(userKey).data.find("\"TurnCounter\":2"), std::string::npos);
}

}  // namespace

namespace {

// A's game G and A's game list holding it, both read by A.
class ReloginServerTest : public GameDataManagerServerTest {
protected:
    void SetUp() override {
        GameDataManagerServerTest::SetUp();
        listKey = std::to_string(userA) + ":gamelist";
        GameListState list;
        list.AddGameToGameList(key.c_str(), userB, false, false, static_cast<int>(kServerNow));
        ASSERT_EQ(CreateBlob(sessionA, listKey, list.ToJson(), ""), "");
        GameListManager::GetInstance()->LoadLocalGameList(static_cast<const void*>(nullptr));
        ASSERT_TRUE(cctest::pumpUntil([] { return List() != nullptr && List()->GetRevision() == 1; }));
        ASSERT_TRUE(AwaitIdle());
    }

    static GameListState* List() { return GameListManager::GetInstance()->FindLocalGameListState(); }

    std::string listKey;
};

// The re-login used to empty the game and list keepers, so the stores the ended session cut off were
// forgotten and the login bundle put the older records back.
TEST_F(ReloginServerTest, AGameStoreAndAListStoreCutOffByTheSessionBothLandOnceAfterTheLogin) {
    auto* added = new GameData();
    added->SetGameKey(std::to_string(userA) + ":game_h");
    added->GetUser(1).UserID = userA;
    added->GetUser(2).UserID = 77;
    added->SetCreationTime(static_cast<unsigned>(kServerNow));
    // Made as the game makes one: its record is stored before it is listed.
    ASSERT_EQ(CreateBlob(sessionA, added->GetGameKey(), added->ToJson()), "");
    server->EndAllSessions();
    Move(kMove1);
    GameDataManager::GetInstance()->AddNewGameToList(added);
    GameListManager::GetInstance()->AddGameToLocalList(added, 77, false);
    ASSERT_TRUE(AwaitRevision(2));
    ASSERT_TRUE(cctest::pumpUntil([] { return List()->GetRevision() == 2; }, 60 * 10));
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(relogins, 1);
    ReloginB();
    ExpectAgreement(2, 1);
    EXPECT_EQ(CountOf(ServerHolds(key).data, ScoreText(kMove1)), 1);
    RecordsServerTest::ExpectAgreement(listKey, List()->ToJson(),
                                       static_cast<long long>(List()->GetRevision()), 2);
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, "game_h"), 1);
    EXPECT_EQ(CountOf(ServerHolds(listKey).data, key), 1);
    EXPECT_EQ(multipleLoginErrors, 0);
    EXPECT_TRUE(errorDialogs.empty());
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
        YondelServer::GetGameInitBlob(new ServerBlob((std::to_string(userA) + ":gamelist").c_str(), ""),
                                      &recorder, nullptr, false);
        ASSERT_TRUE(cctest::pumpUntil([&] { return recorder.seen.calls > 0; }));
        ASSERT_EQ(recorder.seen.result, 1);
        ASSERT_NE(recorder.kept, nullptr);
        std::unique_ptr<ServerBlob> bundle(recorder.kept);
        ASSERT_TRUE(bundle->UnzipData());
        rapidjson::Document doc;
        ASSERT_TRUE(
            cocos2d::JsonReader::parse(std::string(bundle->GetData().begin(), bundle->GetData().end()), doc));
        GameDataManager::GetInstance()->LoadGameDataFromLoginResponse(bundle.get());
        GameListManager::GetInstance()->ParseLocalGameList(doc);
        GameListManager::GetInstance()->LoadLocalGameList(doc);
        CommandManager::GetInstance()->RefreshQueue(doc);
        ASSERT_TRUE(doc.HasMember("currencybalance"));
        ASSERT_TRUE(doc["users"].IsObject());
    }
};

// A move that tells the opponent, left unstored as the run ends, pushes his turn to him once the next
// run stores it.
TEST_F(ColdStartTest, AMoveLeftUnstoredByAnEndedRunPushesTheOpponentsTurnOnceStored) {
    const std::string a = std::to_string(userA);
    const std::string b = std::to_string(userB);
    ServerBlob users(userA, "%s", "gamelist");
    users.SetData("{\"users\":{\"" + a + "\":{\"ID\":" + a + ",\"UserName\":\"alice\"},\"" + b +
                  "\":{\"ID\":" + b + ",\"UserName\":\"bob\"}}}");
    UserManager::GetInstance()->LoadUserDataFromLoginResponse(&users);
    GameDataManager::GetLinks().userData = [](uint64_t id) {
        return UserManager::GetInstance()->GetUserData(id);
    };
    GameData::GetLinks().userData = GameDataManager::GetLinks().userData;
    GameListState list;
    list.AddGameToGameList(key.c_str(), userB, false, false, static_cast<int>(kServerNow));
    ASSERT_EQ(CreateBlob(sessionA, a + ":gamelist", list.ToJson(), ""), "");
    Arm(FaultKind::ServerError, kCas, key, 1 + RetrySchedule::kMaxRetries);
    server->ClearReceived();
    g->AdvanceTurn();
    GameDataManager::GetInstance()->SaveGame(g, true);
    ASSERT_TRUE(cctest::pumpUntil([this] { return Received("/blob/cas") >= 1; }));
    cctest::pumpFrames(10);
    ASSERT_EQ(Received("ios_push_notification"), 0) << "the move is not stored in this run";
    // The run ends here; the next one finds the server back.
    server->GetFaults().Clear();
    ColdStart();
    g = GameDataManager::GetInstance()->GetGameData(key);
    ASSERT_NE(g, nullptr);
    ASSERT_TRUE(AwaitRevision(2));
    int pushes = 0;
    for (const auto& request : server->GetReceived())
        pushes += request.target.find("ios_push_notification") != std::string::npos &&
                  request.target.find("mobile_user_id=" + b) != std::string::npos &&
                  request.body.find("\"name\":\"turn_event\"") != std::string::npos;
    EXPECT_EQ(pushes, 1) << "the opponent hears of his turn once";
    UserManager::GetInstance()->Reset();
}

TEST_F(ColdStartTest, BuildsTheRecordsTheServerHolds) {
    const std::string listKey = std::to_string(userA) + ":gamelist";
    GameListState list;
    list.AddGameToGameList(key.c_str(), userB, false, false, static_cast<int>(kServerNow));
    ASSERT_EQ(CreateBlob(sessionA, listKey, list.ToJson(), ""), "");
    Move();
    ASSERT_TRUE(AwaitRevision(2));
    ASSERT_EQ(AppendAsB(std::to_string(userA) + ":commandqueue",
                        "{\"Type\":\"update_game\",\"GameID\":\"" + key +
                            "\",\"SourceUserID\":" + std::to_string(userB) + ",\"GameType\":0}\n"),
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
    EXPECT_EQ(ServerHolds(std::to_string(userA) + ":commandqueue").data, "\n")
        << "the queue ran and was cleared";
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
