// A finished drawing sent to the loopback server, whatever the network does on the way.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#undef DELETE

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "AppDelegate.h"
#include "ConfigDocuments.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "LoginFixture.h"
#include "ServerBlob.h"
#include "ServerBlobCache.h"
#include "ServerBlobOps.h"
#include "SocialShareHelper.h"
#include "StartedRandomGame.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "YondelServer.h"
#include "base/NotificationCenter.h"
#include "game/FreshScreenStack.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/DrawingSubmission.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/model/gameboard/controller/GameboardDrawingController.h"
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/panels/SentDrawingPopup.h"
#include "game/view/screens/ScreenManager.h"
#include "network/HttpClient.h"
#include "platform/linux/FileUtilsLinux.h"
#include "support/ChildTest.h"
#include "support/ScopedEnv.h"

namespace gametest {
namespace {

constexpr char kCas[] = "mobile_controller/blob/cas";

struct Stored {
    bool found = false;
    std::string data;
    long long revision = -1;
};

class DrawingSubmissionTest : public LoginFixture {
public:
    void Arm(gameserver::FaultKind kind, int calls = 1, int delay = 0) {
        gameserver::Fault fault;
        fault.kind = kind;
        fault.delayMilliseconds = delay;
        fault.path = kCas;
        fault.key = drawingKey;
        server->GetFaults().Add(fault, calls);
    }
    void EndSessions() { server->EndAllSessions(); }
    // The store is carried out 2 s late, after the client gave up waiting at 1 s.
    void ArmTimeout() {
        timeout = std::make_unique<ScopedRequestTimeout>(1);
        Arm(gameserver::FaultKind::Delay, 1, 2000);
    }

    // The client's request timeout for one test.
    class ScopedRequestTimeout {
    public:
        explicit ScopedRequestTimeout(int seconds)
            : saved(cocos2d::network::HttpClient::getInstance()->getTimeoutForRequest()) {
            cocos2d::network::HttpClient::getInstance()->setTimeoutForRequest(seconds);
        }
        ~ScopedRequestTimeout() { cocos2d::network::HttpClient::getInstance()->setTimeoutForRequest(saved); }

    private:
        int saved;
    };
    std::unique_ptr<ScopedRequestTimeout> timeout;

protected:
    void SetUp() override {
        StartBoard();
        a = MakeAccount("drawer@example.test");
        b = MakeAccount("guesser@example.test");
        gameKey = std::to_string(a.userId) + ":game_sendtest";
        drawingKey = std::to_string(a.userId) + ":drawing_sendtest_1";
        StoreGame();
        StoreAccount(a);
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_NE(Game(), nullptr) << "the login loads G";
        GameDataManager::GetInstance()->SetActiveGameID(gameKey);
        submission = std::make_unique<DrawingSubmission>();
    }
    // The login's scene on the main screen, with the board's pictures taken as the game takes them.
    void StartBoard() {
        LoginFixture::SetUp();
        AppDelegate::RegisterModelFactories();
        UseFreshScreenStack(scene());
        ScreenManager::sharedManager()->setScreen(ScreenID::MAIN, false);
        SocialShareHelper::Reset();
        // The board's picture is taken a frame after it is asked for; this fixture draws no frames.
        SocialShareHelper::GetLinks().captureScreen = [this](SocialShareHelper::ScreenShotDone done,
                                                             const std::string& name) {
            pictures.push_back([done, name] { done(true, name); });
            cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
                [this] { TakePictures(); });
        };
        ErrorPopup::ResetQueue();
    }
    void TearDown() override {
        timeout.reset();
        submission.reset();
        GameDataManager::GetInstance()->SetActiveGameID("");
        SocialShareHelper::Reset();
        SocialShareHelper::GetLinks() = SocialShareHelper::Links();
        LoginFixture::TearDown();
    }

    // Game G of A (player 1, to draw) and B at revision 1 on the server, in A's game list, so that
    // every login of A loads it.
    void StoreGame() {
        const std::string entry = ",\"OpponentID\":" + std::to_string(b.userId) +
                                  ",\"CreationTime\":" + std::to_string(kServerNow - 100) +
                                  ",\"IsRandom\":false}";
        std::string list = "[{\"ID\":\"" + gameKey + "\"" + entry;
        if (yourTurnGame) {
            GameData other;
            const std::string otherKey = std::to_string(a.userId) + ":game_waiting";
            other.SetGameKey(otherKey);
            other.SetCreationTime(static_cast<unsigned>(kServerNow - 100));
            other.SetLastMoveTime(static_cast<int32_t>(kServerNow - 100));
            other.GetUser(1).UserID = a.userId;
            other.GetUser(2).UserID = b.userId;
            other.SetCurrentPlayer(1);
            ASSERT_TRUE(CreateBlobAs(a, otherKey, other.ToJson()));
            list += ",{\"ID\":\"" + otherKey + "\"" + entry;
        }
        GameData game;
        game.SetGameKey(gameKey);
        game.SetCreationTime(static_cast<unsigned>(kServerNow - 100));
        game.SetLastMoveTime(static_cast<int32_t>(kServerNow - 100));
        game.GetUser(1).UserID = a.userId;
        game.GetUser(1).DrawingKey = drawingKey;
        game.GetUser(2).UserID = b.userId;
        game.GetUser(2).DrawingKey = std::to_string(b.userId) + ":drawing_sendtest_2";
        game.SetCurrentPlayer(1);
        ASSERT_TRUE(CreateBlobAs(a, gameKey, game.ToJson()));
        ASSERT_TRUE(CreateBlobAs(a, std::to_string(a.userId) + ":gamelist", list + "]"));
    }
    GameData* Game() const { return GameDataManager::GetInstance()->GetGameData(gameKey); }
    // A drew before: the slot's drawing blob is at revision 1 on the server and in the slot.
    void PreviousDrawing() {
        ASSERT_TRUE(CreateBlobAs(a, drawingKey, "earlier drawing"));
        auto blob = std::make_unique<ServerBlob>(drawingKey.c_str(), "");
        blob->SetRevision(1);
        Game()->GetLocalUser()->drawingBlob = std::move(blob);
    }
    // A stroke across the canvas, starting at x: the recorder's track is the drawing D.
    std::string Draw(float x) {
        DrawingRecorder* recorder = Board()->getDrawingRecorder();
        recorder->reset();
        recorder->startRecording();
        recorder->recordCurrWord("cat");
        recorder->recordDrawingWord();
        for (const auto& [type, px] :
             std::vector<std::pair<uint32_t, float>>{{4, x},
                                                     {DrawingCommand::PEN_MOVE, x + 40},
                                                     {DrawingCommand::PEN_MOVE, x + 80},
                                                     {5, x + 80}}) {
            DrawingCommand command(type);
            command.x = px;
            command.y = 100;
            recorder->recordCommand(&command);
            recorder->update(0.05f);
        }
        const std::vector<char>& track = recorder->getDrawingForSubmit();
        return std::string(track.begin(), track.end());
    }
    // The drawing turn started on G as the word choice and the tap to start start it, and a stroke
    // across the canvas given to the turn as the canvas gives it: the recorder's track.
    std::string DrawInTheTurn(float x) {
        Board()->setController(GameboardModel::STATE_DRAWING, GameboardDrawingController::create());
        Board()->setWord("cat");
        Board()->setState(GameboardModel::STATE_DRAWING, false, true);
        auto* center = cocos2d::__NotificationCenter::getInstance();
        center->postNotification(GameboardNotificationNames::SelectWord);
        center->postNotification(GameboardNotificationNames::TapToStart);
        auto* turn = dynamic_cast<GameboardDrawingController*>(Board()->getCurrentController());
        if (turn == nullptr) return "";
        for (const auto& [type, px] :
             std::vector<std::pair<uint32_t, float>>{{4, x},
                                                     {DrawingCommand::PEN_MOVE, x + 40},
                                                     {DrawingCommand::PEN_MOVE, x + 80},
                                                     {5, x + 80}}) {
            DrawingCommand command(type);
            command.x = px;
            command.y = 100;
            turn->processDrawingCommand(&command);
            PumpFrames(1);
        }
        const std::vector<char>& track = Board()->getDrawingRecorder()->getDrawingForSubmit();
        return std::string(track.begin(), track.end());
    }
    // The auto-recovery file of this turn, as the board keeps it while A draws.
    void Autosave() {
        DrawingAutoRecovery autosave;
        autosave.setDrawingRecorder(Board()->getDrawingRecorder());
        autosave.setDrawingId(gameKey, DrawingSubmission::AutosaveNumber(*Game()));
        ASSERT_TRUE(autosave.saveAutosave());
    }
    std::string AutosaveBytes(int number) const {
        std::ifstream in(DrawingAutoRecovery::autosavePath(gameKey, number), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void Send() {
        submission->Submit(nullptr, timeval{0, 0});
        EXPECT_TRUE(PumpUntil([this] { return Finished(); }));
        EXPECT_TRUE(AwaitIdle());
        PumpFrames(5);
    }
    // The popup, an error dialog, or nothing to send.
    bool Finished() const { return Popups() > 0 || ErrorPopup::IsShowing() || !submission->IsSending(); }
    int Popups() const {
        int count = 0;
        for (cocos2d::Node* child : scene()->getChildren())
            count += child->getTag() == SentDrawingPopup::kTag &&
                     dynamic_cast<SentDrawingPopup*>(child) != nullptr;
        return count;
    }
    Stored ServerHolds(const std::string& key, const std::string& bucket = "") {
        httplib::Client client("127.0.0.1", port);
        const auto reply =
            client.Get(("/mobile_controller/blob/read?app_name=vellorymobile&sku=paid&v=1&key=" +
                        httplib::detail::encode_query_param(key) + "&bucket=" + bucket +
                        "&session_id=" + GameSettings::GetSessionID())
                           .c_str());
        Stored held;
        if (!reply || !reply->has_header("blob-revision")) return held;
        held = {true, reply->body, std::stoll(reply->get_header_value("blob-revision"))};
        return held;
    }
    // The drawing as another device fetches it from the drawings host: by its key's address alone.
    // The server's copy of a random game, made by its creator for every player to store.
    bool CreateViralCopyAs(const Account& account, const std::string& key, const std::string& record) {
        httplib::Client client("127.0.0.1", port);
        const std::string target =
            "/mobile_controller/blob/"
            "create?app_name=vellorymobile&sku=paid&v=1&bucket=virus&permission=everyone&key=" +
            httplib::detail::encode_query_param(key) + "&session_id=" + account.session;
        const auto reply = client.Post(target.c_str(), record, "application/octet-stream");
        return reply && reply->status == 200 && !reply->has_header("error_code");
    }
    std::string FromDrawingsHost() { return FromDrawingsHost(drawingKey); }
    std::string FromDrawingsHost(const std::string& key) {
        ScopedEnv host("CC_DRAWINGS_URL", (server->BaseURL() + gameserver::kDrawingsBasePath).c_str());
        const std::string url = ReadChallengeDrawingBlobOp::DrawingURL(key);
        httplib::Client client("127.0.0.1", port);
        const auto reply = client.Get(url.substr(server->BaseURL().size() - 1).c_str());
        return reply && reply->status == 200 ? reply->body : "";
    }
    // The drawer's lifetime drawing time in the stored record, in seconds.
    double ServerDrawTime() {
        rapidjson::Document record;
        record.Parse(ServerHolds(gameKey).data.c_str());
        if (!record.IsObject() || !record.HasMember("Players")) return -1;
        return record["Players"][0]["LifetimeStats"]["TotalDrawTime"].GetDouble();
    }
    int ServerTurns() {
        rapidjson::Document record;
        record.Parse(ServerHolds(gameKey).data.c_str());
        return record.IsObject() && record.HasMember("TotalTurns") ? record["TotalTurns"].GetInt() : -1;
    }
    int CasCalls(const std::string& key) {
        int count = 0;
        const std::string encoded = "key=" + httplib::detail::encode_query_param(key) + "&";
        for (const auto& call : server->GetReceived())
            count +=
                call.target.find(kCas) != std::string::npos && call.target.find(encoded) != std::string::npos;
        return count;
    }
    // A's other device, through A's session: a compare-and-store of the slot's drawing at revision 1.
    std::string StoreFromOtherDevice(const std::string& data) {
        httplib::Client client("127.0.0.1", port);
        const auto reply =
            client.Post(("/mobile_controller/blob/cas?app_name=vellorymobile&sku=paid&v=1&key=" +
                         httplib::detail::encode_query_param(drawingKey) +
                         "&bucket=&revision=1&session_id=" + GameSettings::GetSessionID())
                            .c_str(),
                        data, "application/octet-stream");
        if (!reply) return "no reply";
        return reply->body.find("error_code") == std::string::npos ? "" : reply->body;
    }
    // The outcome every successful row shares: D at the revision, the record stored once and one turn
    // on, the popup once, no spinner, no dialog, the auto-recovery file gone.
    void ExpectSent(const std::string& drawing, long long revision, int turnsBefore) {
        const Stored held = ServerHolds(drawingKey);
        EXPECT_EQ(held.data, drawing);
        EXPECT_EQ(held.revision, revision);
        EXPECT_EQ(ServerTurns(), turnsBefore + 1);
        EXPECT_EQ(ServerHolds(gameKey).revision, 2) << "the record is stored once";
        EXPECT_EQ(Popups(), 1);
        EXPECT_FALSE(SpinnerShown());
        EXPECT_FALSE(ErrorPopup::IsShowing());
        EXPECT_TRUE(AutosaveBytes(turnsBefore).empty()) << "the auto-recovery file goes once stored";
    }

    void TakePictures() {
        if (holdPictures) return;
        std::vector<std::function<void()>> taken = std::move(pictures);
        pictures.clear();
        for (auto& take : taken) take();
    }

    std::vector<std::function<void()>> pictures;
    bool holdPictures = false;
    // A second game of A waits for A's turn.
    bool yourTurnGame = false;
    Account a;
    Account b;
    std::string gameKey;
    std::string drawingKey;
    std::unique_ptr<DrawingSubmission> submission;
};

TEST_F(DrawingSubmissionTest, AFirstDrawingIsStoredAtRevisionOne) {
    const std::string drawing = Draw(10);
    Autosave();
    ASSERT_FALSE(AutosaveBytes(0).empty());
    Send();
    ExpectSent(drawing, 1, 0);
    EXPECT_EQ(Game()->GetLocalUser()->drawingBlob->GetRevision(), 1);
    EXPECT_NEAR(ServerDrawTime(), 0.2, 0.001) << "the whole drawing's time, four frames of 0.05 s";
}

// With no blob under the key yet, a read-back that finds none means the store never happened.
TEST_F(DrawingSubmissionTest, AFirstDrawingWhoseStoreFailedIsSentAgain) {
    const std::string drawing = Draw(10);
    Arm(gameserver::FaultKind::ServerError);
    Send();
    ExpectSent(drawing, 1, 0);
}

// A random game B's drawing spread to A, guessed: A's answer goes to the random games' bucket, the copy
// is saved at the next turn, and the copy becomes a normal game between A and B.
TEST_F(DrawingSubmissionTest, ARandomGamesDrawingGoesToItsBucketThenTheGameIsSavedAndConverted) {
    const std::string a_ = std::to_string(a.userId);
    const std::string answerKey = a_ + ":drawing_vcopy";
    GameDataManager::GetInstance()->SetActiveGameID("");
    VirusGameManager* viral = VirusGameManager::GetInstance();
    VGameData* copy = StartRandomGame(b.userId, a.userId, "vcopy");
    ASSERT_NE(copy, nullptr);
    const std::string copyKey = copy->GetGameKey();
    ASSERT_TRUE(CreateViralCopyAs(b, copyKey, copy->ToJson()));
    copy->SetRevision(1);
    const std::string drawing = Draw(10);
    Send();
    EXPECT_EQ(ServerHolds(answerKey, "virus").data, drawing);
    EXPECT_FALSE(ServerHolds(answerKey).found);
    EXPECT_EQ(FromDrawingsHost(answerKey), drawing) << "the opponent finds it by its key";
    const Stored saved = ServerHolds(copyKey, "virus");
    EXPECT_NE(saved.data.find("\"CurrentPlayer\":1"), std::string::npos) << saved.data;
    EXPECT_EQ(viral->GetActiveVGameData(), nullptr);
    EXPECT_EQ(viral->GetVGameData(copyKey), nullptr) << "the copy is erased once converted";
    std::vector<GameData*> converted;
    for (const auto* entry : GameListManager::GetInstance()->GetActiveGames()) {
        GameData* game = GameDataManager::GetInstance()->GetGameData(entry->id);
        if (game != nullptr && entry->id != gameKey) converted.push_back(game);
    }
    ASSERT_EQ(converted.size(), 1u);
    EXPECT_EQ(converted[0]->GetGameType(), 0u);
    EXPECT_EQ(converted[0]->GetUser(1).UserID, b.userId);
    EXPECT_EQ(ServerHolds(converted[0]->GetLocalPlayerDrawingKey()).data, drawing);
    EXPECT_EQ(Popups(), 1);
}

// The slot keeps the blob of its first send: the second send compares against the stored revision.
TEST_F(DrawingSubmissionTest, ASecondSendWithoutReloadComparesAgainstTheFirstStore) {
    Draw(10);
    Send();
    ASSERT_EQ(ServerHolds(drawingKey).revision, 1);
    submission->Reset();
    scene()->removeChildByTag(SentDrawingPopup::kTag);
    GameDataManager::GetInstance()->SetActiveGameID(gameKey);
    const std::string second = Draw(50);
    Send();
    const Stored held = ServerHolds(drawingKey);
    EXPECT_EQ(held.data, second);
    EXPECT_EQ(held.revision, 2);
    EXPECT_FALSE(ErrorPopup::IsShowing());
    EXPECT_EQ(Popups(), 1);
}

// After the send no game is active; the popup goes on to A's next turn when there is one.
class SentDrawingNextState : public DrawingSubmissionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        yourTurnGame = GetParam();
        DrawingSubmissionTest::SetUp();
        Board()->setController(GameboardModel::STATE_GAME_START, GameStartController::create());
    }
};

TEST_P(SentDrawingNextState, OkayGoesToTheNextYourTurnGameElseTheMainScreen) {
    Draw(10);
    Send();
    auto* popup = static_cast<SentDrawingPopup*>(scene()->getChildByTag(SentDrawingPopup::kTag));
    ASSERT_NE(popup, nullptr);
    Board()->setState(GameboardModel::STATE_DRAWING, false, true);
    popup->OnClickHandler(popup->getOkayRowTag(), static_cast<_typeofSubMenuItemAction>(1001), nullptr,
                          nullptr);
    EXPECT_EQ(Board()->getState(),
              GetParam() ? GameboardModel::STATE_GAME_START : GameboardModel::STATE_MAIN);
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
}

INSTANTIATE_TEST_SUITE_P(YourTurnGames, SentDrawingNextState, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "One" : "None"); });

struct FaultCase {
    const char* name;
    std::function<void(DrawingSubmissionTest&)> arm;
};

class DrawingSubmissionFaults : public DrawingSubmissionTest,
                                public ::testing::WithParamInterface<FaultCase> {};

TEST_P(DrawingSubmissionFaults, StoreTheDrawingOnceWithoutADialog) {
    PreviousDrawing();
    const std::string drawing = Draw(10);
    Autosave();
    GetParam().arm(*this);
    Send();
    ExpectSent(drawing, 2, 0);
}

INSTANTIATE_TEST_SUITE_P(
    OnTheStore, DrawingSubmissionFaults,
    ::testing::Values(
        FaultCase{"None", [](DrawingSubmissionTest&) {}},
        FaultCase{"ServerError", [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::ServerError); }},
        FaultCase{"RevisionMismatch",
                  [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::RevisionMismatch); }},
        FaultCase{"StoredReplyDropped",
                  [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::CarryOutThenDropReply); }},
        FaultCase{"DroppedBeforeTheStore",
                  [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::DropReply); }},
        FaultCase{"StoredThenServerError",
                  [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::CarryOutThenServerError); }},
        FaultCase{"StoredReplyCut",
                  [](DrawingSubmissionTest& t) { t.Arm(gameserver::FaultKind::TruncateBody); }},
        FaultCase{"Timeout", [](DrawingSubmissionTest& t) { t.ArmTimeout(); }},
        FaultCase{"LoginEnded", [](DrawingSubmissionTest& t) { t.EndSessions(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawingSubmissionTest, AnotherDeviceStoringFirstIsAMultipleLoginAndNothingAdvances) {
    PreviousDrawing();
    ASSERT_EQ(StoreFromOtherDevice("from the other device"), "");
    const int turns = Game()->GetTotalTurns();
    Draw(10);
    Send();
    EXPECT_TRUE(ShowsError("errors.multiple_logins"));
    EXPECT_EQ(ErrorPopup::PendingCount(), 0u);
    EXPECT_EQ(ServerHolds(drawingKey).data, "from the other device");
    EXPECT_EQ(ServerTurns(), 0);
    EXPECT_EQ(Game()->GetTotalTurns(), turns) << "memory is put back as it was";
    EXPECT_EQ(Popups(), 0);
    EXPECT_FALSE(SpinnerShown());
    EXPECT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
}

// The drawing turn keeps its drawing in the file as the player draws; a send the server never takes
// leaves it there for the next start.
TEST_F(DrawingSubmissionTest, AServerThatAlwaysFailsKeepsTheDrawingInItsAutoRecoveryFile) {
    PreviousDrawing();
    const std::string drawing = DrawInTheTurn(10);
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(AutosaveBytes(0), drawing) << "the turn wrote the file at the stroke's end";
    Arm(gameserver::FaultKind::ServerError, 1000);
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::SubmitDrawingTest);
    EXPECT_TRUE(PumpUntil([this] { return ErrorPopup::IsShowing() || Popups() > 0; }));
    EXPECT_TRUE(AwaitIdle());
    PumpFrames(5);
    server->GetFaults().Clear();
    EXPECT_TRUE(ShowsError("errors.save_drawing"));
    EXPECT_EQ(ErrorPopup::PendingCount(), 0u);
    EXPECT_FALSE(SpinnerShown());
    const Stored held = ServerHolds(drawingKey);
    EXPECT_EQ(held.data, "earlier drawing");
    EXPECT_EQ(held.revision, 1);
    EXPECT_EQ(ServerTurns(), 0);
    EXPECT_EQ(AutosaveBytes(0), drawing);
    EXPECT_EQ(Popups(), 0);
    // A later save of the game must not give B a turn without a drawing.
    EXPECT_EQ(Game()->GetTotalTurns(), 0);
    EXPECT_EQ(Game()->GetLocalUser()->drawingBlob->GetRevision(), 1);
    GameDataManager::GetInstance()->SaveGame(Game(), true);
    EXPECT_TRUE(AwaitIdle());
    EXPECT_EQ(ServerTurns(), 0);
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    EXPECT_EQ(AutosaveBytes(0), drawing) << "the turn's end leaves the file too";
}

// The player sends again the drawing the game could not send (the message closed, the turn opened
// again): it goes over the slot's earlier drawing once, and the turn goes on once.
TEST_F(DrawingSubmissionTest, ADrawingWhoseSendRanOutOfRetriesIsStoredOnceWhenSentAgain) {
    PreviousDrawing();
    const std::string drawing = Draw(10);
    Autosave();
    Arm(gameserver::FaultKind::ServerError, 1000);
    Send();
    ASSERT_TRUE(ShowsError("errors.save_drawing"));
    EXPECT_EQ(ServerTurns(), 0);
    server->GetFaults().Clear();
    ErrorPopup::ResetQueue();
    GameDataManager::GetInstance()->SetActiveGameID(gameKey);
    submission->Reset();
    Send();
    ExpectSent(drawing, 2, 0);
}

// A screenshot asked for elsewhere is still being taken when the player sends: the send goes on
// when that screenshot is done.
TEST_F(DrawingSubmissionTest, ASendWaitingOnAnotherScreenShotGoesOnWhenItEnds) {
    const std::string drawing = Draw(10);
    int earlier = 0;
    holdPictures = true;
    SocialShareHelper::SaveScreenShot([&](bool, const std::string&) { ++earlier; });
    submission->Submit(nullptr, timeval{0, 0});
    PumpFrames(30);
    EXPECT_EQ(Popups(), 0);
    EXPECT_EQ(CasCalls(drawingKey), 0);
    holdPictures = false;
    TakePictures();
    Send();
    EXPECT_EQ(earlier, 1);
    ExpectSent(drawing, 1, 0);
}

TEST_F(DrawingSubmissionTest, TheDrawingTurnSendsItsDrawingOnceOnTheConfirmedSend) {
    Board()->setController(GameboardModel::STATE_DRAWING, GameboardDrawingController::create());
    Board()->setState(GameboardModel::STATE_DRAWING, false, true);
    const std::string drawing = Draw(10);
    auto* center = cocos2d::__NotificationCenter::getInstance();
    center->postNotification(GameboardNotificationNames::SubmitDrawingTest);
    center->postNotification(GameboardNotificationNames::SubmitDrawingTest);
    EXPECT_TRUE(PumpUntil([this] { return Popups() > 0 || ErrorPopup::IsShowing(); }));
    EXPECT_TRUE(AwaitIdle());
    ExpectSent(drawing, 1, 0);
    EXPECT_EQ(CasCalls(drawingKey), 1);
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
}

// The player opens another game while the drawing is on its way: the record saved is the one of the
// game the drawing was sent for, and the other game is left as it was.
class DrawingSubmissionTwoGames : public DrawingSubmissionTest {
protected:
    void SetUp() override {
        yourTurnGame = true;
        DrawingSubmissionTest::SetUp();
    }
};

TEST_F(DrawingSubmissionTwoGames, TheRecordSavedIsTheSentGamesWhateverIsActiveWhenTheReplyComes) {
    const std::string otherKey = std::to_string(a.userId) + ":game_waiting";
    ASSERT_NE(GameDataManager::GetInstance()->GetGameData(otherKey), nullptr);
    const std::string drawing = Draw(10);
    holdPictures = true;
    submission->Submit(nullptr, timeval{0, 0});
    PumpFrames(3);
    holdPictures = false;
    TakePictures();
    GameDataManager::GetInstance()->SetActiveGameID(otherKey);
    EXPECT_TRUE(PumpUntil([this] { return Finished(); }));
    EXPECT_TRUE(AwaitIdle());
    ExpectSent(drawing, 1, 0);
    EXPECT_EQ(ServerHolds(otherKey).revision, 1);
    EXPECT_EQ(GameDataManager::GetInstance()->GetGameData(otherKey)->GetTotalTurns(), 0);
}

TEST_F(DrawingSubmissionTest, ASecondSubmitDuringTheSendIsIgnored) {
    const std::string drawing = Draw(10);
    submission->Submit(nullptr, timeval{0, 0});
    submission->Submit(nullptr, timeval{0, 0});
    Send();
    ExpectSent(drawing, 1, 0);
    EXPECT_EQ(CasCalls(drawingKey), 1);
}

// The process may end between the drawing's store and the store of the game record that moves the turn
// on. At that point, and after, the turn is not lost: the record is stored or kept on disk for the next
// login, or the drawing is still kept for the next turn to offer. Once the record is stored the kept
// drawing goes.
class KilledBetweenStores : public DrawingSubmissionTest, public ::testing::WithParamInterface<bool> {
protected:
    void TearDown() override {
        released = true;
        DrawingSubmissionTest::TearDown();
    }
    // The record's store is held at the server until released.
    void HoldRecordStore(const std::string& key) {
        gameserver::Fault fault;
        fault.kind = gameserver::FaultKind::Hold;
        fault.path = kCas;
        fault.key = key;
        fault.hold = [this] {
            while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        server->GetFaults().Add(fault, 1);
    }
    // The change the record's saver keeps for the next login, when it keeps one.
    bool RecordChangeOnDisk(const std::string& key, const std::string& bucket, int turns) {
        const std::string unsent = std::to_string(a.userId) + ":unsent:" + key;
        ServerBlob kept(unsent.c_str(), bucket.c_str());
        if (!ServerBlobCache::GetInstance()->LoadBlob(&kept)) return false;
        const std::string record(kept.GetData().begin(), kept.GetData().end());
        return record.find("\"TotalTurns\":" + std::to_string(turns)) != std::string::npos;
    }
    int Turns(const std::string& key, const std::string& bucket) {
        rapidjson::Document record;
        record.Parse(ServerHolds(key, bucket).data.c_str());
        return record.IsObject() && record.HasMember("TotalTurns") ? record["TotalTurns"].GetInt() : -1;
    }
    std::atomic<bool> released{false};
};

TEST_P(KilledBetweenStores, TheTurnIsStoredOrTheDrawingStaysKept) {
    const bool random = GetParam();
    std::string key = gameKey;
    std::string bucket;
    int number = 0;
    int turnsBefore = Game()->GetTotalTurns();
    if (random) {
        GameDataManager::GetInstance()->SetActiveGameID("");
        VGameData* copy = StartRandomGame(b.userId, a.userId, "vkill");
        ASSERT_NE(copy, nullptr);
        key = copy->GetGameKey();
        bucket = "virus";
        ASSERT_TRUE(CreateViralCopyAs(b, key, copy->ToJson()));
        copy->SetRevision(1);
        number = DrawingSubmission::AutosaveNumber(*copy);
        turnsBefore = static_cast<int>(copy->GetTotalTurns());
    }
    const auto keptBytes = [&] {
        std::ifstream in(DrawingAutoRecovery::autosavePath(key, number), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    const std::string drawing = Draw(10);
    DrawingAutoRecovery autosave;
    autosave.setDrawingRecorder(Board()->getDrawingRecorder());
    autosave.setDrawingId(key, number);
    ASSERT_TRUE(autosave.saveAutosave());
    HoldRecordStore(key);
    submission->Submit(nullptr, timeval{0, 0});
    ASSERT_TRUE(PumpUntil([this] { return Popups() > 0; }));
    PumpFrames(5);
    // The process ends here: what is on disk and at the server is all a restart finds.
    ASSERT_NE(Turns(key, bucket), turnsBefore + 1) << "the record's store is still held";
    const bool offered = keptBytes() == drawing;
    EXPECT_TRUE(offered || RecordChangeOnDisk(key, bucket, turnsBefore + 1))
        << "neither the kept drawing nor the turn's record survives the end of the process";
    if (offered) {
        std::unique_ptr<DrawingParser> back(DrawingAutoRecovery::getDrawingTrack(key, number));
        ASSERT_NE(back, nullptr) << "the next turn finds the kept drawing";
    }
    released = true;
    EXPECT_TRUE(PumpUntil([&] { return Turns(key, bucket) == turnsBefore + 1; }));
    EXPECT_TRUE(AwaitIdle());
    EXPECT_TRUE(PumpUntil([&] { return keptBytes().empty(); }, 120))
        << "the kept drawing goes once the turn is stored";
}

INSTANTIATE_TEST_SUITE_P(Games, KilledBetweenStores, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Random" : "Normal";
                         });

// The game as a process of its own on this test's server and player folder, killed by the system
// (SIGKILL) between its drawing's store and the store of the game record that moves the turn on; then
// launched again on that folder.
constexpr char kChildFolder[] = "CC_SUBMIT_CHILD_FOLDER";
constexpr char kChildServer[] = "CC_SUBMIT_CHILD_SERVER";
constexpr char kChildUser[] = "CC_SUBMIT_CHILD_USER";
// The creator of the random game the child plays, when it plays one rather than G.
constexpr char kChildCreator[] = "CC_SUBMIT_CHILD_CREATOR";
// "send": logs in, draws and sends until killed; "restart": logs in and plays for a while.
constexpr char kChildRole[] = "CC_SUBMIT_CHILD_ROLE";
// The random game the creator's drawing spread to A.
constexpr char kRandomGameName[] = "vkill";

// A wait for the other process, which runs on the machine's clock and not on this one's frames: each
// frame of the wait gives it (and this process's own work beside the frames) a moment.
std::function<bool()> GivingTheOtherProcessTime(std::function<bool()> done) {
    return [done = std::move(done)] {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return false;
    };
}

class SubmissionChild : public DrawingSubmissionTest {
protected:
    void SetUp() override {
        StartBoard();
        const char* folder = std::getenv(kChildFolder);
        const char* base = std::getenv(kChildServer);
        const char* user = std::getenv(kChildUser);
        ASSERT_TRUE(folder != nullptr && base != nullptr && user != nullptr);
        // The parent's server and folder stand for the device's, instead of this process's own.
        cctest::setEnv("CC_SERVER_MAIN_URL", base);
        cctest::setEnv("CC_SERVER_MOBILE_DATA_URL", base);
        cctest::setEnv("CC_CONFIG_URL", (std::string(base) + gameserver::kStaticBasePath).c_str());
        YondelServer::Init();
        YondelServer::SetAppName("vellorymobile");
        YondelServer::SetSecretKey(GameSettings::GetServerSecret().c_str());
        YondelServer::SetDeviceID("iPhone9,1");
        YondelServer::SetClock([] { return kServerNow; });
        YondelServer::SetServerTime(static_cast<int>(kServerNow));
        static_cast<cocos2d::FileUtilsLinux*>(cocos2d::FileUtils::getInstance())->setWritablePath(folder);
        GameSettings::Shutdown();
        GameSettings::Init();
        ServerBlobCache::Close();
        ServerBlobCache::GetInstance()->Open();
        a.userId = std::strtoull(user, nullptr, 10);
        gameKey = std::to_string(a.userId) + ":game_sendtest";
        drawingKey = std::to_string(a.userId) + ":drawing_sendtest_1";
        ColdStart();
        ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
        ASSERT_NE(Game(), nullptr) << "the login loads G";
        GameDataManager::GetInstance()->SetActiveGameID(gameKey);
        submission = std::make_unique<DrawingSubmission>();
    }
};

// Run only as a child of the test below.
TEST_F(SubmissionChild, DISABLED_PlaysItsRole) {
    if (std::string(std::getenv(kChildRole)) == "send") {
        // Logged in: the parent arms its server, then lets the drawing go.
        const std::string folder = std::getenv(kChildFolder);
        std::ofstream(folder + "child-ready").put('1');
        ASSERT_TRUE(PumpUntil(
            GivingTheOtherProcessTime([&folder] { return std::ifstream(folder + "child-go").good(); }), 60 * 120));
        std::string key = gameKey;
        int number = DrawingSubmission::AutosaveNumber(*Game());
        if (const char* creator = std::getenv(kChildCreator)) {
            // The login loaded the game from A's list; a tap starts it once the creator's drawing is in.
            GameDataManager::GetInstance()->SetActiveGameID("");
            VirusGameManager* viral = VirusGameManager::GetInstance();
            const std::string randomKey = std::string(creator) + ":game_" + kRandomGameName;
            PumpUntil([viral, &randomKey] { return viral->GetVGameData(randomKey) != nullptr; }, 600);
            VGameData* copy = viral->GetVGameData(randomKey);
            ASSERT_TRUE(copy != nullptr && copy->GetOtherUser() != nullptr) << "the login did not load it";
            copy->GetOtherUser()->drawingBlob = std::make_unique<ServerBlob>(
                (std::string(creator) + ":drawing_" + kRandomGameName).c_str(), "virus");
            viral->StartVGame(randomKey);
            ASSERT_EQ(viral->GetActiveVGameData(), copy);
            copy->SetRevision(1);
            key = copy->GetGameKey();
            number = DrawingSubmission::AutosaveNumber(*copy);
        }
        Draw(10);
        DrawingAutoRecovery autosave;
        autosave.setDrawingRecorder(Board()->getDrawingRecorder());
        autosave.setDrawingId(key, number);
        ASSERT_TRUE(autosave.saveAutosave());
        submission->Submit(nullptr, timeval{0, 0});
        // Until the parent kills it.
        PumpUntil(GivingTheOtherProcessTime([] { return false; }), 60 * 600);
    } else {
        // What the restart finds on disk and takes up again runs beside the frames as well.
        PumpUntil(GivingTheOtherProcessTime([] { return false; }), 60 * 5);
        EXPECT_TRUE(AwaitIdle());
    }
}

pid_t StartSubmissionChild(const std::vector<std::string>& settings) {
    return cctest::StartChildTest("SubmissionChild.DISABLED_PlaysItsRole", settings);
}

// A's game sends its drawing of G, or of a random game spread to A; the drawing lands, the record's
// store never does, and the system kills the game there. What it left on disk holds the turn: the
// record's change kept for the next login, or the drawing kept for the turn to offer again. The next
// launch on that folder stores the turn, or offers the kept drawing.
class KilledProcessBetweenStores : public DrawingSubmissionTest, public ::testing::WithParamInterface<bool> {
protected:
    int Turns(const std::string& key, const std::string& bucket) {
        rapidjson::Document record;
        record.Parse(ServerHolds(key, bucket).data.c_str());
        return record.IsObject() && record.HasMember("TotalTurns") ? record["TotalTurns"].GetInt() : -1;
    }
    static std::string KeptBytes(const std::string& key, int number) {
        std::ifstream in(DrawingAutoRecovery::autosavePath(key, number), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
};

TEST_P(KilledProcessBetweenStores, TheTurnIsStoredOrTheDrawingOffered) {
    const bool random = GetParam();
    std::string key = gameKey;
    std::string bucket;
    int number = DrawingSubmission::AutosaveNumber(*Game());
    int turnsBefore = Game()->GetTotalTurns();
    std::vector<std::string> shared = {std::string(kChildFolder) + "=" + writable.path(),
                                       std::string(kChildServer) + "=" + server->BaseURL(),
                                       std::string(kChildUser) + "=" + std::to_string(a.userId)};
    if (random) {
        // C's copy on the server, as his spread made it (a random game comes from a player A has no
        // game with); the child starts the same game.
        const Account c = MakeAccount("creator@example.test");
        GameDataManager::GetInstance()->SetActiveGameID("");
        VGameData* copy = StartRandomGame(c.userId, a.userId, kRandomGameName);
        ASSERT_NE(copy, nullptr);
        key = copy->GetGameKey();
        bucket = "virus";
        ASSERT_TRUE(CreateViralCopyAs(c, key, copy->ToJson()));
        // A's list of random games holds it, as the spread's command left it: every login loads it.
        httplib::Client client("127.0.0.1", port);
        const auto listed = client.Post(
            ("/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&bucket=virus&key=" +
             httplib::detail::encode_query_param(std::to_string(a.userId) + ":vgamelist") +
             "&session_id=" + a.session)
                .c_str(),
            "[{\"ID\":\"" + key + "\",\"OpponentID\":" + std::to_string(c.userId) +
                ",\"CreationTime\":" + std::to_string(kServerNow) + "}]",
            "application/octet-stream");
        ASSERT_TRUE(listed && listed->status == 200 && !listed->has_header("error_code"));
        number = DrawingSubmission::AutosaveNumber(*copy);
        turnsBefore = static_cast<int>(copy->GetTotalTurns());
        VirusGameManager::GetInstance()->EndActiveVGame(false);
        shared.push_back(std::string(kChildCreator) + "=" + std::to_string(c.userId));
    }
    std::vector<std::string> send = shared;
    send.push_back(std::string(kChildRole) + "=send");
    const pid_t sender = StartSubmissionChild(send);
    ASSERT_GT(sender, 0);
    // Once the child is logged in, the record's store is lost on its way from then on.
    const bool ready = PumpUntil(
        GivingTheOtherProcessTime([this] { return std::ifstream(writable.path() + "child-ready").good(); }),
        60 * 120);
    gameserver::Fault lost;
    lost.kind = gameserver::FaultKind::DropReply;
    lost.path = kCas;
    lost.key = key;
    server->GetFaults().Add(lost, 1000);
    server->ClearReceived();
    std::ofstream(writable.path() + "child-go").put('1');
    const bool between =
        PumpUntil(GivingTheOtherProcessTime([this, &key] { return CasCalls(key) >= 1; }), 60 * 120);
    kill(sender, SIGKILL);
    int status = 0;
    waitpid(sender, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(ready) << "the child did not log in";
    ASSERT_TRUE(between) << "the child did not reach the record's store";
    ASSERT_EQ(Turns(key, bucket), turnsBefore) << "the record's store landed";
    const std::string unsent = std::to_string(a.userId) + ":unsent:" + key;
    ServerBlob kept(unsent.c_str(), bucket.c_str());
    const bool recordKept =
        ServerBlobCache::GetInstance()->LoadBlob(&kept) &&
        std::string(kept.GetData().begin(), kept.GetData().end())
                .find("\"TotalTurns\":" + std::to_string(turnsBefore + 1)) != std::string::npos;
    const bool drawingKept = !KeptBytes(key, number).empty();
    EXPECT_TRUE(recordKept || drawingKept) << "neither the turn's record nor the drawing is on disk";

    server->GetFaults().Clear();
    server->ClearReceived();
    std::vector<std::string> restart = shared;
    restart.push_back(std::string(kChildRole) + "=restart");
    const pid_t next = StartSubmissionChild(restart);
    ASSERT_GT(next, 0);
    waitpid(next, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(Turns(key, bucket) == turnsBefore + 1 || !KeptBytes(key, number).empty())
        << "neither the turn stored nor the drawing kept";
}

INSTANTIATE_TEST_SUITE_P(Games, KilledProcessBetweenStores, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Random" : "Normal";
                         });

}  // namespace
}  // namespace gametest
