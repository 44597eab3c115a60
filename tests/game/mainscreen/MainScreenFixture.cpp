/*
 * Brings the client up to its main screen against a loopback server and supplies the steps its
 * tests share. SetUp restarts the server with the experiment calls, resets process-wide state,
 * then registers the screens and controllers that LogIn needs to reach the main state. Games come
 * either straight from memory or through the server as another account's record and command.
 * Because singletons and static settings outlive a test, TearDown resets them again and waits for
 * running transitions first.
 */
#include "MainScreenFixture.h"
#include "support/PatientClient.h"
#include "support/SheetImageCache.h"

#include <httplib.h>
#undef DELETE

#include "2d/Camera.h"
#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "AppDelegate.h"
#include "ChallengeMenu.h"
#include "CreateGamePopup.h"
#include "ExperimentManager.h"
#include "GameDataManager.h"
#include "GameListManager.h"
#include "GameSettings.h"
#include "GameStartingScene.h"
#include "GameStuffMenu.h"
#include "MainScene.h"
#include "MainScreenController.h"
#include "NewsTrayContainer.h"
#include "SuggestedPlayersMenu.h"
#include "TheirTurnsMenu.h"
#include "TitleBar.h"
#include "UserManager.h"
#include "Util.h"
#include "W2ETrayContainer.h"
#include "YourTurnsMenu.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "engine/network/NetworkTestSupport.h"
#include "game/FreshScreenStack.h"
#include "game/model/GameData.h"
#include "game/model/GameListState.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/controller/GameStartController.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/screens/BlankScreen.h"
#include "game/view/screens/ScreenManager.h"
#include "support/InjectedInput.h"

namespace gametest {

namespace {

// These settings are static, so a value left by one test would reach the next. That is why this
// runs in both SetUp and TearDown.
void ResetStandIns() {
    SuggestedPlayersMenu::GetLinks() = SuggestedPlayersMenu::Links();
    CreateGamePopup::GetLinks() = CreateGamePopup::Links();
    YourTurnsMenu::ShouldTrackYoursTurn = false;
    TheirTurnsMenu::ShouldTrackTheirsTurn = false;
    MainScene::setAutoScroll(true);
}

}  // namespace

void MainScreenFixture::SetUp() {
    LoginFixture::SetUp();
    RestartWithExperiments();
    // The address is read from the server RestartWithExperiments has just started, so these two
    // settings have to come after that call.
    trackingEnv.push_back(std::make_unique<ScopedEnv>(
        "CC_TRACKING_URL", (server->BaseURL() + gameserver::kExperimentsPath).c_str()));
    trackingEnv.push_back(std::make_unique<ScopedEnv>("CC_TRACKING_SCHEME", "http"));
    ResetStandIns();
    // Both trays are singletons. Releasing them here keeps the news chosen in an earlier test from
    // turning up on this test's main screen.
    NewsTrayContainer::releaseInstance();
    W2ETrayContainer::releaseInstance();
    // The sheet of the edit rows, as the application loads it.
    cctest::SheetImageCache::addSpriteFramesWithFile("SpriteSheets/768x1024/Graphic.plist");
    AppDelegate::RegisterModelFactories();
    AppDelegate::PlugServices();
    UseFreshScreenStack(scene());
    // Fetched after the stack has been renewed, so that the screens registered below land on the
    // manager this test uses.
    ScreenManager* screens = ScreenManager::sharedManager();
    // Frames are drawn here: nodes made under an earlier test's director (the login fixture's shared
    // holder) leave the scene, which keeps only this test's screen stack.
    cocos2d::Node* stack = screens->getNavController()->getRootNode();
    // A copy, because removing a child changes the scene's own list during the loop. The copied
    // vector also retains the nodes, so none is destroyed midway.
    const cocos2d::Vector<cocos2d::Node*> children = scene()->getChildren();
    for (cocos2d::Node* child : children) {
        // The scene's camera is a child like any other, and without it nothing would be drawn.
        // Removal is without cleanup, so the actions and schedules of nodes that belong elsewhere
        // survive.
        if (child != stack && dynamic_cast<cocos2d::Camera*>(child) == nullptr)
            child->removeFromParentAndCleanup(false);
    }
    screens->registerScreen(ScreenID::MAIN, &MainScene::createScreen);
    screens->registerScreen(ScreenID::GAME_STARTING, &GameStartingScene::createScreen);
    Board()->setController(GameboardModel::STATE_MAIN, MainScreenController::create());
    Board()->setController(GameboardModel::STATE_GAME_START, GameStartController::create());
    // The hook captures this fixture, so TearDown clears it before anything else. Tracks are noted
    // in the order they are played.
    SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
}

void MainScreenFixture::TearDown() {
    SoundManager::SetPlayHook(nullptr);
    // The stack is replaced below, which must not happen in the middle of a transition. This is an
    // EXPECT, so a timeout is reported and the rest of the cleanup still runs.
    EXPECT_TRUE(PumpUntil([] { return !ScreenManager::sharedManager()->getNavController()->isBusy(); }));
    // The screens go with the test: a main screen left alive would answer the next test's events.
    if (cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene()) {
        running->removeChildByTag(10, true);
    }
    // Without a transition the blank screen replaces the current one at once, and no further
    // frames are needed.
    ScreenManager::sharedManager()->getNavController()->setNode(BlankScreen::create(), NodeTransitionNone);
    ScreenManager::sharedManager()->clearScreen();
    GameDataManager::GetInstance()->SetActiveGameID("");
    TitleBar::GetLinks() = TitleBar::Links();
    NewsTrayContainer::releaseInstance();
    W2ETrayContainer::releaseInstance();
    ResetStandIns();
    LoginFixture::TearDown();
    // Cleared last, so that the tracking settings still hold while the login fixture tears down.
    trackingEnv.clear();
}

// The old server is stopped and destroyed before the new one is made, because both listen on the
// same port. Calls are added before the start, and a server built later from the same options
// needs them added again.
void MainScreenFixture::RestartWithExperiments() {
    server->Stop();
    server.reset();
    server = std::make_unique<gameserver::GameServer>(options);
    server->RecordRequests();
    gameserver::AddExperimentCalls(*server, experiments);
    ASSERT_EQ(server->Start("127.0.0.1", port), port);
}

// The account is stored before the cold start so that the start finds it. Reaching the main state
// says only that the model changed; the screen itself is checked after everything has settled.
void MainScreenFixture::LogIn() {
    a = MakeAccount("main@example.test");
    StoreAccount(a);
    ColdStart();
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(Settled());
    ASSERT_NE(Main(), nullptr);
}

// The screen conditions must all hold at the same moment. The network is waited for only after
// that, and a timeout in the first part returns false at once.
bool MainScreenFixture::Settled() {
    return PumpUntil([this] {
               return !ScreenManager::sharedManager()->getNavController()->isBusy() &&
                      ScreenManager::sharedManager()->pendingRequestCount() == 0 && TopScreen() != nullptr;
           }) &&
           AwaitIdle();
}

bool MainScreenFixture::AskForVariants() {
    Util::Init();
    GameSettings::SetAnonToken("anon-token");
    // The expiry lies 3600 seconds, one hour, after the server's fixed clock, so the token is
    // still good when the call below is made.
    GameSettings::SetAnonTokenExpiry(static_cast<unsigned long long>(kServerNow + 3600));
    // The login asked for the variants before A had a token and put its call off by a few seconds of
    // game time. That call, were it left, would set every variant back to 0 later, until its answer
    // (as every call does), and on a loaded machine a grant's answer or a screen would meet the
    // experiments switched off meanwhile. The variants are asked for once, here, with the token.
    ExperimentManager* experiments = ExperimentManager::getInstance();
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        CC_SCHEDULE_SELECTOR(ExperimentManager::RPOXExperimentCall), experiments);
    experiments->RPOXExperimentCall(0);
    // An ended request alone would not show that variants arrived, so the loaded flag is asked for
    // too.
    return PumpUntil([experiments] {
        return !experiments->IsRequestOutstanding() && experiments->IsExperimentsLoaded();
    });
}

cocos2d::Node* MainScreenFixture::TopScreen() const {
    INavigationController* nav = ScreenManager::sharedManager()->getNavController();
    return nav != nullptr ? nav->getCurrentNode() : nullptr;
}

// Null when another screen is on top or when there is none, so tests can also use it to ask which
// screen is showing.
MainScene* MainScreenFixture::Main() const {
    return dynamic_cast<MainScene*>(TopScreen());
}

GameStartingScene* MainScreenFixture::StartScreen() const {
    return dynamic_cast<GameStartingScene*>(TopScreen());
}

// Player A is user 1 and the opponent user 2, so localsTurn picks 1 or 2. With user id 7, the
// first unnamed game gets the key "7:game_g1"; named games leave the counter alone.
GameData* MainScreenFixture::MakeGame(uint64_t opponent, bool localsTurn, int32_t lastMove, int32_t created,
                                      int streak, const std::string& unique) {
    const std::string name = unique.empty() ? "g" + std::to_string(++gameCounter) : unique;
    auto* game = new GameData();
    const std::string key = std::to_string(a.userId) + ":game_" + name;
    game->SetGameKey(key);
    game->GetUser(1).UserID = a.userId;
    game->GetUser(2).UserID = opponent;
    game->SetCurrentPlayer(localsTurn ? 1 : 2);
    game->SetCreationTime(static_cast<unsigned>(created));
    game->SetLastMoveTime(lastMove);
    // A streak of 3 is one begin and two continuations; 0 leaves the game without a streak.
    if (streak > 0) game->OnStreakBegin();
    for (int i = 1; i < streak; ++i) game->OnStreakContinued();
    // The game goes to the data manager and, under the same key, to the game list. The returned
    // pointer lets a test change the game afterwards.
    GameDataManager::GetInstance()->AddNewGameToList(game);
    GameListManager::GetInstance()->FindLocalGameListState()->AddGameToGameList(key.c_str(), opponent, false,
                                                                                false, created);
    return game;
}

void MainScreenFixture::KnowUser(uint64_t id, const std::string& name) {
    UserData* user = UserManager::GetInstance()->LoadUserData(id);
    ASSERT_TRUE(AwaitIdle());
    // Looked up again once the network is idle. The name is set last so that the loaded record
    // cannot overwrite it.
    user = UserManager::GetInstance()->GetUserData(id);
    ASSERT_NE(user, nullptr);
    user->SetUserName(name);
}

// Returns an empty string on success. The error header is read before the status, so an error sent
// with status 200 still counts.
std::string MainScreenFixture::AppendAs(const Account& who, const std::string& key, const std::string& data) {
    httplib::Client client("127.0.0.1", port);
    const std::string target = "/mobile_controller/blob/append?app_name=vellorymobile&sku=paid&v=1&key=" +
                               httplib::detail::encode_query_param(key) + "&session_id=" + who.session;
    const auto reply = client.Post(target.c_str(), data, "application/octet-stream");
    if (!reply) return "no reply";
    if (reply->has_header("error_code")) return reply->get_header_value("error_code");
    return reply->status == 200 ? "" : std::to_string(reply->status);
}

// The roles are the reverse of MakeGame: B is user 1 and A user 2, and it is A's turn. The record
// is created before the command naming it is queued, so A cannot be told of a game that does not
// exist yet.
std::string MainScreenFixture::ServerGameFrom(const Account& b, const std::string& unique) {
    const std::string key = std::to_string(b.userId) + ":game_" + unique;
    GameData game;
    game.GetUser(1).UserID = b.userId;
    game.GetUser(2).UserID = a.userId;
    game.SetCurrentPlayer(2);
    game.SetCreationTime(static_cast<unsigned>(kServerNow));
    EXPECT_TRUE(CreateBlobAs(b, key, game.ToJson()));
    EXPECT_EQ(AppendAs(b, std::to_string(a.userId) + ":commandqueue",
                       "{\"Type\":\"add_game\",\"GameID\":\"" + key + "\",\"GameType\":0,\"SourceUserID\":" +
                           std::to_string(b.userId) + ",\"IsFromRandomQueue\":false}\n"),
              "");
    return key;
}

LoginFixture::Account MainScreenFixture::MakeOpponent(const std::string& email) {
    const Account made = MakeAccount(email);
    httplib::Client client("127.0.0.1", port);
    cctest::makePatient(client);
    const std::string target =
        "/mobile_controller/blob/create?app_name=vellorymobile&sku=paid&v=1&key=" +
        httplib::detail::encode_query_param(std::to_string(made.userId) + ":commandqueue") +
        "&permission=everyone&session_id=" + made.session;
    const auto reply = cctest::retried([&] { return client.Post(target.c_str(), "\n", "application/octet-stream"); });
    EXPECT_TRUE(reply && reply->status == 200 && !reply->has_header("error_code"));
    return made;
}

std::string MainScreenFixture::QueueOf(uint64_t user) {
    return ServerRecord(std::to_string(user) + ":commandqueue");
}

void MainScreenFixture::Tick(float seconds) {
    cocos2d::Director::getInstance()->getScheduler()->update(seconds);
}

void MainScreenFixture::Tap(float x, float y) {
    cctest::InjectedInput input(gl());
    input.tap(x, y);
    stepFrame();
    stepFrame();
}

// Half the content size is a point in the node's own space, whatever its anchor: (240, 45) for a
// 480 by 90 node. The conversion then applies position and scale.
cocos2d::Vec2 MainScreenFixture::CentreOf(cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    return node->convertToWorldSpace(cocos2d::Vec2(size.width / 2, size.height / 2));
}

// A visible node that is detached runs out of parents and gives false, as does null.
bool MainScreenFixture::Shown(cocos2d::Node* node) {
    for (cocos2d::Node* at = node; at != nullptr; at = at->getParent()) {
        if (!at->isVisible()) return false;
        if (at == cocos2d::Director::getInstance()->getRunningScene()) return true;
    }
    return false;
}

// A hidden node cuts off everything below it. Ancestors of the starting node are not looked at;
// Shown does that.
std::vector<std::string> MainScreenFixture::Texts(cocos2d::Node* node) {
    std::vector<std::string> texts;
    if (node == nullptr || !node->isVisible()) return texts;
    if (auto* label = dynamic_cast<cocos2d::Label*>(node)) texts.push_back(label->getString());
    for (cocos2d::Node* child : node->getChildren()) {
        for (const std::string& text : Texts(child)) texts.push_back(text);
    }
    return texts;
}

// Compares whole label texts, not parts of them.
bool MainScreenFixture::HasText(cocos2d::Node* node, const std::string& text) {
    for (const std::string& shown : Texts(node)) {
        if (shown == text) return true;
    }
    return false;
}

}  // namespace gametest
