/*
 * Builds one complete guessing turn for tests: it encodes a synthetic drawing, puts two users'
 * blobs on the loopback server, loads the client's game from there and installs a live guessing
 * controller. SetUp must finish before StartTurn, which enters the guessing state; the input
 * helpers then act on the controller by posting notifications, and Frames or Settle move time on.
 * Frames steps the scheduler alone, while Settle waits for the network to go quiet. Models, coins,
 * connection type and controller links live outside the fixture object, so SetUp puts them in a
 * known state and TearDown puts them back.
 */
#include "GuessTurnFixture.h"

#include "CurrencyManager.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "NetworkInfo.h"
#include "RequestRecorder.h"
#include "ServerBlob.h"
#include "SoundManager.h"
#include "YondelServer.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/model/GameData.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/drawingtools/DrawingToolSize.h"

namespace gametest {

namespace {

constexpr float kTick = 0.016f;
// A move every 50 ticks stays under the longest pause one record can carry.
constexpr int kTicksPerMove = 50;
// The width of the canvas the drawer draws on at the smallest window the game opens (480 x 320): the
// pens are sized from it.
constexpr int kDrawerCanvasWidth = 221;

// The object may be null; Guess is the one caller here that attaches a payload.
void post(const char* name, cocos2d::Ref* object = nullptr) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(name, object);
}

// The command lives on the stack, so its address is good only for the duration of the
// recordCommand call.
void record(DrawingRecorder& recorder, uint32_t type, float x, float y) {
    DrawingCommand command(type);
    command.x = x;
    command.y = y;
    recorder.recordCommand(&command);
}

}  // namespace

// Time enters the track through update, one tick at a time, and the moves merely mark points in
// it. With seconds = 1 the division truncates to 62 ticks, giving moves at ticks 50 and 62.
std::vector<char> MakeDrawingTrack(const std::string& word, int difficulty, int wordValue, float seconds,
                                   const std::string& category) {
    DrawingToolSize::ComputeMinMaxPenSize(kDrawerCanvasWidth);
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord(word);
    recorder.recordCurrCategory(category);
    recorder.recordCurrValues(difficulty, wordValue);
    recorder.recordDrawingWord();
    record(recorder, 4, 10, 10);
    const int ticks = static_cast<int>(seconds / kTick);
    for (int tick = 1; tick <= ticks; ++tick) {
        recorder.update(kTick);
        // The last tick gets a move too, so the time after the last multiple of 50 is followed by
        // a record. The single condition keeps a final tick that is itself a multiple of 50 from
        // being recorded twice. x stays within 10 to 209, inside the 221 wide canvas.
        if (tick % kTicksPerMove == 0 || tick == ticks) record(recorder, DrawingCommand::PEN_MOVE, 10 + tick % 200, 20);
    }
    record(recorder, 5, 0, 0);
    return recorder.getDrawingForSubmit();
}

// Server blobs come first, then the loaded game, then the board, because each step uses what the
// one before it made. A failed ASSERT returns at once and leaves board null.
void GuessTurnTest::SetUp() {
    RecordsServerTest::SetUp();
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    SoundManager::SetPlayHook([](SoundTrack) {});
    CurrencyManager::GetInstance()->setCoinCount(0);
    CurrencyManager::GetInstance()->Reset();
    key = std::to_string(userA) + ":game_g1";
    guessKey = std::to_string(userA) + ":guess_g1";
    // CreateBlob reports success as an empty string, so a failure prints its error text in the
    // assertion.
    ASSERT_EQ(CreateBlob(sessionA, std::to_string(userA) + ":commandqueue", "\n"), "");
    ASSERT_EQ(CreateBlob(sessionB, std::to_string(userB) + ":commandqueue", "\n"), "");
    ASSERT_EQ(CreateBlob(sessionA, guessKey, ""), "");
    // B's drawing as his game stored it: the server pays a right guess of a drawing it holds.
    ASSERT_EQ(CreateBlob(sessionB, std::to_string(userB) + ":drawing_g1", "track"), "");
    // User slots count from 1: the client is slot 1 and to move, and the drawing waiting for him
    // belongs to slot 2.
    GameData initial;
    initial.GetUser(1).UserID = userA;
    initial.GetUser(1).GuessTrackKey = guessKey;
    initial.GetUser(2).UserID = userB;
    initial.GetUser(2).DrawingKey = std::to_string(userB) + ":drawing_g1";
    initial.SetCurrentPlayer(1);
    initial.SetPendingDrawingPlayer(2);
    initial.SetCreationTime(static_cast<unsigned>(kServerNow));
    ASSERT_EQ(CreateBlob(sessionA, key, initial.ToJson()), "");
    // LoadGame hands back the object before the record has arrived; revision 1 is the sign that
    // the server's copy is in it.
    g = GameDataManager::GetInstance()->LoadGame(key.c_str(), false);
    ASSERT_TRUE(cctest::pumpUntil([this] { return g->GetRevision() == 1; }));
    ASSERT_TRUE(AwaitIdle());
    GameDataManager::GetInstance()->SetActiveGameID(key);
    // The local blob must carry the revision the server holds, since the turn's store is made
    // against it. With 1 here, one accepted store brings both sides to 2.
    auto guessBlob = std::make_unique<ServerBlob>(guessKey.c_str(), "");
    guessBlob->SetRevision(1);
    g->GetLocalUser()->guessBlob = std::move(guessBlob);

    // Models of an earlier test are dropped and the factories registered before the first get,
    // which needs them to build the board.
    Model::sharedModel()->clearInstanceMap();
    Model::sharedModel()->addFactory(Model::GAMEBOARD, &GameboardModel::create);
    Model::sharedModel()->addFactory(Model::MATCH_DATA, [] { return static_cast<AbstractModel*>(MatchData::create()); });
    Model::sharedModel()->addFactory(Model::TILE_RACK, &TileRackModel::create);
    board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    controller = GameboardGuessingController::create();
    board->setController(GameboardModel::STATE_GUESSING, controller);
    controller->setGameboardModel(board);
    // The links are static. Clearing them first leaves just the two hooks below set, and since
    // those capture this, TearDown has to remove them before the fixture is destroyed.
    GameboardGuessingController::GetLinks() = GameboardGuessingController::Links();
    GameboardGuessingController::GetLinks().showMultipleLoginError = [this] { ++multipleLoginErrors; };
    GameboardGuessingController::GetLinks().showSaveError = [this] { ++saveErrors; };
}

void GuessTurnTest::TearDown() {
    // The turn leaves: the controller lets go of its timers before the models go. A set-up that stopped
    // early made no board.
    if (board != nullptr) board->setState(GameboardModel::STATE_MAIN, false, false);
    // Outstanding replies are waited for while the hooks and models still exist, as a late one may
    // still use them.
    Settle();
    // A test that ended while offline would otherwise pass that state on to the next one.
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
    cctest::pumpFrames(1);
    GameboardGuessingController::GetLinks() = GameboardGuessingController::Links();
    Model::sharedModel()->clearInstanceMap();
    SoundManager::SetPlayHook(nullptr);
    CurrencyManager::GetInstance()->setCoinCount(0);
    CurrencyManager::GetInstance()->Reset();
    RecordsServerTest::TearDown();
}

// The same bytes go to the client's memory and to the server, replacing the placeholder blob from
// SetUp. Both must be in place before the state change, which starts the turn.
void GuessTurnTest::StartTurn(const std::vector<char>& drawing) {
    g->GetOtherUser()->drawingTrack.assign(drawing.begin(), drawing.end());
    // The server holds the drawing the turn shows: a right guess of it is paid at its word's value.
    server->PutBlob(std::to_string(userB) + ":drawing_g1", static_cast<long long>(userB),
                    std::string(drawing.begin(), drawing.end()));
    board->setState(GameboardModel::STATE_GUESSING, false, false);
}

void GuessTurnTest::Tap() {
    post(GameboardNotificationNames::Unpause);
    post(GameboardNotificationNames::TapToStart);
}

void GuessTurnTest::SurfaceIdle() {
    post(GameboardNotificationNames::PlayedCompleteDrawing);
}

void GuessTurnTest::Guess(const std::string& guess) {
    post(GameboardNotificationNames::SubmitGuess, GameboardNotificationObjects::wrapGuess(guess.c_str()));
}

void GuessTurnTest::Pass() {
    post(GameboardNotificationNames::Pass);
}

void GuessTurnTest::Frames(float seconds) {
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Adding 0.5 rounds to the nearest frame: 1.1 s is 66 frames, where plain truncation could
    // give 65 through float error.
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) scheduler->update(kFrame);
}

bool GuessTurnTest::Settle() {
    return AwaitIdle();
}

void GuessTurnTest::GuessRightAndSettle(const std::string& word) {
    Tap();
    SurfaceIdle();
    Guess(word);
    // The confirmation runs on scheduler time, so these frames have to pass before there is a
    // store for Settle to wait for.
    Frames(1.1f);
    ASSERT_TRUE(Settle());
}

long long GuessTurnTest::CoinsOnServer() {
    // Stays -1 when the call fails or the reply lacks the field, which keeps a failure apart from
    // a real balance of 0.
    long long coins = -1;
    RequestRecorder balance;
    balance.onCallback = [&coins](YondelServerOp* op) {
        if (op->result == 1 && op->reply.HasMember("gc_mqhr_hard")) coins = op->reply["gc_mqhr_hard"].GetInt64();
    };
    YondelServer::GetCurrencyBalance(&balance, nullptr);
    // The recorder and coins are locals the callback writes to, so the wait keeps them alive until
    // it has run. EXPECT is used because ASSERT cannot return from a function that has a value.
    EXPECT_TRUE(cctest::pumpUntil([&balance] { return balance.seen.calls > 0; }));
    return coins;
}

// Counts requests the server received, including those it answered with a fault. An empty blobKey
// counts every call to the path.
int GuessTurnTest::CallsTo(const std::string& path, const std::string& blobKey) {
    int calls = 0;
    // Targets hold the key in its encoded form: 7:guess_g1 is searched for as key=7%3Aguess_g1.
    const std::string escaped = httplib::detail::encode_query_param(blobKey);
    for (const auto& received : server->GetReceived()) {
        // The slash and question mark anchor the path, so a longer path that merely begins with
        // the same text is not counted.
        if (received.target.find("/" + path + "?") == std::string::npos) continue;
        if (!blobKey.empty() && received.target.find("key=" + escaped) == std::string::npos) continue;
        ++calls;
    }
    return calls;
}

}  // namespace gametest
