#include "ScreenAuditFixture.h"

#include <sqlite3.h>

#include <cxxabi.h>

#include <chrono>
#include <thread>

#include "2d/FontAtlasCache.h"
#include "2d/Label.h"
#include "2d/SpriteFrameCache.h"
#include "2d/TransitionScene.h"
#include "AppController.h"
#include "AppDelegate.h"
#include "Game.h"
#include "GameDataManager.h"
#include "GameSettings.h"
#include "Helpers/KDBridgeGameToApp.h"
#include "Helpers/TRQBridgeAppToGame.h"
#include "KDDictionary.h"
#include "NewsTrayContainer.h"
#include "StartupLog.h"
#include "Spinner.h"
#include "StartupNotice.h"
#include "W2ETrayContainer.h"
#include "WordSelectMenu.h"
#include "WordSelectNewScreen.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/RandomHelper.h"
#include "base/Scheduler.h"
#include "game/AssetManager.h"
#include "game/model/GameData.h"
#include "game/model/Model.h"
#include "game/model/WordListModel.h"
#include "game/model/WordListItem.h"
#include "game/model/WordOfferRandom.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/GameView.h"
#include "game/view/drawingtools/DrawingToolSize.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "game/view/screens/gameresults/ResultRandom.h"
#include "platform/linux/DisplayLink.h"
#include "platform/linux/GLViewImpl.h"

namespace gametest {

namespace {

constexpr float kDesignHeight = 320;

// Text colours the game's design sets on white rows and cards, whose contrast there stays below 3:1:
// the light grey of subtitles and prompts, the green of the main screen's action rows, the gold of a
// game's age, the yellow of the word choice's title on its light yellow header and the blue of the
// word choice's title on the blue title bar, the sky blue of the error dialog's button and the grey of the
// create-game popup's subtitles; and the white titles of the result scenes on their orange (success) and
// grey (failure) backgrounds and of the timed mode's results over their rays.
const std::vector<screenaudit::FixedColour> kFixedColours = {
    {187, 187, 187},
    {0, 184, 56},
    {215, 190, 75},
    {224, 181, 0},
    {31, 125, 165},
    {0, 192, 235},
    {166, 166, 166},
    {255, 255, 255, true, 253, 164, 63},
    {255, 255, 255, true, 171, 171, 171},
    // The timed mode's results: white titles over the pale yellow of the turning rays, on the milestone's
    // blue and on the completed challenge's orange.
    {255, 255, 255, true, 246, 236, 158, 12},
};

void recordCommand(DrawingRecorder& recorder, uint32_t type, float x, float y) {
    DrawingCommand command(type);
    command.x = x;
    command.y = y;
    recorder.recordCommand(&command);
}

// The opponent's drawing of the word: a word block, then one stroke across the canvas.
std::vector<char> drawingOf(const std::string& word) {
    DrawingToolSize::ComputeMinMaxPenSize(320);
    DrawingRecorder recorder;
    recorder.startRecording();
    recorder.recordCurrWord(word);
    recorder.recordCurrCategory("");
    recorder.recordCurrValues(1, 1);
    recorder.recordDrawingWord();
    DrawingCommand canvas(1);
    canvas.canvasWidth = 320;
    canvas.canvasHeight = 333;
    recorder.recordCommand(&canvas);
    recordCommand(recorder, 4, 40, 60);
    for (int step = 1; step <= 20; ++step) {
        recorder.update(0.05f);
        recordCommand(recorder, DrawingCommand::PEN_MOVE, 40.0f + step * 10, 60.0f + step * 5);
    }
    recordCommand(recorder, 5, 0, 0);
    return recorder.getDrawingForSubmit();
}

ScreenManager* screens() {
    return ScreenManager::sharedManager();
}

template <typename T>
bool onTop(cocos2d::Node* top) {
    return dynamic_cast<T*>(top) != nullptr;
}

}  // namespace

std::string SizeName(const WindowSize& size) {
    return (size.tablet ? "tablet" : "") + std::to_string(size.width) + "x" + std::to_string(size.height);
}

void ScreenAuditFixture::SetUp() {
    // What a screen shows after a count of frames follows from the frames alone.
    answerBeforeFrames = true;
    LoginFixture::SetUp();
    StartupLog::Clear();
    StartupNotice::Clear();
    player = MakeAccount("player@example.test");
    opponent = MakeAccount("opponent@example.test");
    StoreGames();
    NewsTrayContainer::releaseInstance();
    W2ETrayContainer::releaseInstance();
    SoundManager::SetPlayHook([this](SoundTrack track) { sounds.push_back(track); });
    // The win screen's sparkles are placed from a seed of the clock: one seed, one picture.
    ResultRandom::setClock([] { return std::time_t(42); });
}

void ScreenAuditFixture::TearDown() {
    SoundManager::SetPlayHook(nullptr);
    ResultRandom::setClock(nullptr);
    // The launch loads the result scene's phrases from the configuration; a test may have narrowed them.
    KDDictionary::_WinPhrases.clear();
    // The main screen's trays are made once per process; each launch here stands for a process.
    NewsTrayContainer::releaseInstance();
    W2ETrayContainer::releaseInstance();
    if (app) director()->getScheduler()->unscheduleAllForTarget(app.get());
    app.reset();
    GameDataManager::GetInstance()->SetActiveGameID("");
    GameView::sharedView()->Reset();
    AssetManager::sharedAssetManager()->Reset();
    StartupNotice::Clear();
    TRQBridgeAppToGame::pendingGameURL.clear();
    cocos2d::DisplayLink::destroy();
    WordOfferRandom::GetLinks() = WordOfferRandom::Links();
    Game::Reset();
    LoginFixture::TearDown();
}

// Three games with the opponent, on the server and in the player's list: the player's turn to draw,
// the opponent's turn, and the player's turn to guess the opponent's drawing.
void ScreenAuditFixture::StoreGames() {
    const std::string me = std::to_string(player.userId);
    drawKey = me + ":game_draw";
    waitKey = me + ":game_wait";
    guessKey = me + ":game_guess";
    std::string list = "[";
    int index = 0;
    for (const std::string& key : {drawKey, waitKey, guessKey}) {
        GameData game;
        game.SetGameKey(key);
        game.SetCreationTime(static_cast<unsigned>(kServerNow - 1000 + index * 100));
        game.SetLastMoveTime(static_cast<int32_t>(kServerNow - 900 + index * 100));
        game.GetUser(1).UserID = player.userId;
        game.GetUser(1).DrawingKey = me + ":drawing_" + std::to_string(index) + "_1";
        game.GetUser(1).GuessTrackKey = me + ":guess_" + std::to_string(index) + "_1";
        game.GetUser(2).UserID = opponent.userId;
        game.GetUser(2).DrawingKey =
            std::to_string(opponent.userId) + ":drawing_" + std::to_string(index) + "_2";
        game.GetUser(2).GuessTrackKey =
            std::to_string(opponent.userId) + ":guess_" + std::to_string(index) + "_2";
        game.SetCurrentPlayer(key == waitKey ? 2 : 1);
        if (key == guessKey) {
            game.SetCurrentPlayer(2);
            game.OnCurrentPlayerSavedDrawing();
            game.SetCurrentPlayer(1);
        }
        ASSERT_TRUE(CreateBlobAs(player, key, game.ToJson()));
        list += std::string(index ? "," : "") + "{\"ID\":\"" + key +
                "\",\"OpponentID\":" + std::to_string(opponent.userId) +
                ",\"CreationTime\":" + std::to_string(kServerNow - 1000) + ",\"IsRandom\":false}";
        ++index;
    }
    ASSERT_TRUE(CreateBlobAs(player, me + ":gamelist", list + "]"));
}

void ScreenAuditFixture::LaunchAt(const WindowSize& windowSize) {
    StoreAccount(player);
    Launch(windowSize);
    ASSERT_TRUE(ReachesState(GameboardModel::STATE_MAIN));
    ASSERT_TRUE(Settled());
}

void ScreenAuditFixture::LaunchWithoutAccountAt(const WindowSize& windowSize) {
    Launch(windowSize);
    ASSERT_TRUE(PumpUntil([this] { return ShownLoginScene() != nullptr; }));
    ASSERT_TRUE(Settled());
}

void ScreenAuditFixture::Launch(const WindowSize& windowSize) {
    size = windowSize;
    // Every host at the loopback server, as the program points them at the server it starts.
    const std::string base = server->BaseURL();
    for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
             {"CC_STATIC_URL", base + "drawguess"},
             {"CC_DRAWINGS_URL", base + "drawings"},
             {"CC_TRACKING_URL", base + "tracking/"},
             {"CC_TRACKING_SCHEME", "http"},
             {"CC_GRAPH_URL", base + "graph"},
             {"CC_DEVICE_KIND", size.tablet ? "tablet" : "phone"}}) {
        env.push_back(std::make_unique<ScopedEnv>(name, value.c_str()));
    }
    Game::Reset();
    // A new process has made no text yet: the spinner the login set-up asked about is made again, at
    // the scale the launch picks.
    Spinner::DestroyInstance();
    cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    // The launch opens the settings itself, as a new process does.
    GameSettings::Shutdown();
    // The launch builds its own screen stack on its own scene.
    if (INavigationController* nav = screens()->getNavController(); nav && nav->getRootNode()) {
        nav->getRootNode()->removeFromParentAndCleanup(false);
    }
    ScreenManager::destroySharedManager();
    // A new process has no sprite frames yet: the launch loads them at the content scale it picks.
    cocos2d::SpriteFrameCache::destroyInstance();
    setFrameSize(size.width, size.height);
    surface()->layoutSubviews();
    glView()->setFrameSize(static_cast<float>(size.width), static_cast<float>(size.height));
    // The offers and categories are drawn at random: fixed seeds show the same ones every run.
    WordOfferRandom::GetLinks().clock = [] { return int64_t{kServerNow}; };
    cocos2d::RandomHelper::getEngine().seed(7);
    EXPECT_EQ(cocos2d::FontAtlasCache::size(), 0u) << "texts were made before the launch";
    app = std::make_unique<AppDelegate>();
    AppController controller;
    ASSERT_TRUE(controller.didFinishLaunching({}, [this]() -> cocos2d::GLView* { return glView(); }));
}

// The frames of a wait run whole but are drawn unseen (EngineGLTest::drawFramesUnseen): filling the
// largest window frame after frame while a screen slides in cost more than the pictures themselves,
// and every picture draws its own frame on screen.
bool ScreenAuditFixture::FramesUntil(const std::function<bool()>& done, int limit) {
    drawFramesUnseen();
    bool reached = false;
    for (int frame = 0; frame < limit && !reached; ++frame) {
        reached = done();
        if (reached) break;
        AnswerRequests();
        stepFrame();
    }
    drawFramesSeen();
    return reached || done();
}

bool ScreenAuditFixture::Settled() {
    return PumpUntil([] {
               return !screens()->getNavController()->isBusy() && screens()->pendingRequestCount() == 0;
           }) &&
           AwaitIdle() && FramesUntil([] { return !screens()->getNavController()->isBusy(); }, 120);
}

cocos2d::Node* ScreenAuditFixture::TopScreen() const {
    INavigationController* nav = screens()->getNavController();
    return nav ? nav->getCurrentNode() : nullptr;
}

void ScreenAuditFixture::Touch(void (cocos2d::GLView::*handler)(int, intptr_t[], float[], float[]),
                               const cocos2d::Vec2& point) {
    const screenaudit::Window w = Window();
    intptr_t id = 1;
    float x = point.x * w.scaleX + w.viewport.x;
    // The window's y runs down from the top of the design rectangle.
    float y = (kDesignHeight - point.y) * w.scaleY + w.viewport.y;
    (glView()->*handler)(1, &id, &x, &y);
}

void ScreenAuditFixture::DownAt(const cocos2d::Vec2& point) {
    Touch(&cocos2d::GLView::handleTouchesBegin, point);
}
void ScreenAuditFixture::MoveTo(const cocos2d::Vec2& point) {
    Touch(&cocos2d::GLView::handleTouchesMove, point);
}
void ScreenAuditFixture::UpAt(const cocos2d::Vec2& point) {
    Touch(&cocos2d::GLView::handleTouchesEnd, point);
}

// The touches are handled as they come; the frame after them is not drawn (drawing the largest window
// costs more than all else a tap does), only its scheduled work runs.
void ScreenAuditFixture::TapAt(const cocos2d::Vec2& point) {
    DownAt(point);
    UpAt(point);
    director()->getScheduler()->update(1.0f / 60);
}

cocos2d::Vec2 ScreenAuditFixture::CentreOf(const cocos2d::Node* node) const {
    const cocos2d::Size s = node->getContentSize();
    const cocos2d::Rect r = cocos2d::RectApplyAffineTransform(cocos2d::Rect(0, 0, s.width, s.height),
                                                              node->getNodeToWorldAffineTransform());
    return cocos2d::Vec2(r.getMidX(), r.getMidY());
}

void ScreenAuditFixture::TapOn(const cocos2d::Node* node) {
    TapAt(CentreOf(node));
}

screenaudit::Window ScreenAuditFixture::Window() const {
    screenaudit::Window w;
    w.visible = glView()->getVisibleRect();
    w.scaleX = glView()->getScaleX();
    w.scaleY = glView()->getScaleY();
    w.viewport = glView()->getViewPortRect().origin;
    w.frameWidth = size.width;
    w.frameHeight = size.height;
    return w;
}

cctest::RgbaImage ScreenAuditFixture::Frame() {
    stepFrame();
    return readFrame();
}

cctest::RgbaImage ScreenAuditFixture::Crop(const cctest::RgbaImage& frame, const cocos2d::Rect& rect) const {
    const screenaudit::Window w = Window();
    // Only the pixels wholly inside: an edge pixel shows what lies beside the rectangle too.
    const int x0 = std::max(0, w.column(rect.getMinX()) + 1);
    const int x1 = std::min(frame.width - 1, w.column(rect.getMaxX()) - 1);
    const int y0 = std::max(0, w.row(rect.getMaxY()) + 1);
    const int y1 = std::min(frame.height - 1, w.row(rect.getMinY()) - 1);
    cctest::RgbaImage out;
    out.width = std::max(0, x1 - x0 + 1);
    out.height = std::max(0, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y) {
        const uint8_t* row = frame.at(x0, y);
        out.pixels.insert(out.pixels.end(), row, row + static_cast<size_t>(out.width) * 4);
    }
    return out;
}

std::vector<std::string> ScreenAuditFixture::Audit(cocos2d::Node* root, cctest::RgbaImage* shown, int settleFrames) {
    // Popups zoom in and screens slide: the picture is taken once they have come to rest.
    PumpFrames(settleFrames);
    // The frame may switch scenes: the scene is the one it drew.
    const cctest::RgbaImage frame = Frame();
    if (!root) root = director()->getRunningScene();
    // A transition holds the scenes it moves as no children of its own: what shows is the one of its
    // scenes that covers more of the window.
    if (auto* transition = dynamic_cast<cocos2d::TransitionScene*>(root)) root = ShownSceneOf(transition);
    std::vector<cocos2d::Node*> hidden = screenaudit::hideLabels(root);
    // A reply answered in the frame may rebuild a list and drop its labels: they are held until shown
    // again.
    for (cocos2d::Node* label : hidden) label->retain();
    // The same moment again without the texts: no time passes, so nothing that moves has moved.
    stepFrame(0);
    const cctest::RgbaImage bare = readFrame();
    for (cocos2d::Node* label : hidden) {
        label->setVisible(true);
        label->release();
    }
    if (shown) *shown = frame;
    auditedFrame = frame;
    auditedBare = bare;
    auditedRoot = root;
    if (std::getenv("CC_AUDIT_TREE")) screenaudit::printTree(root);
    return screenaudit::audit(root, Window(), frame, bare, kFixedColours);
}

cocos2d::Scene* ScreenAuditFixture::ShownSceneOf(cocos2d::TransitionScene* transition) const {
    const cocos2d::Rect visible = Window().visible;
    const auto shownArea = [&visible](const cocos2d::Scene* scene) {
        if (!scene) return 0.0f;
        const cocos2d::Rect r(scene->getPosition(), scene->getContentSize());
        const float w = std::min(r.getMaxX(), visible.getMaxX()) - std::max(r.getMinX(), visible.getMinX());
        const float h = std::min(r.getMaxY(), visible.getMaxY()) - std::max(r.getMinY(), visible.getMinY());
        return w > 0 && h > 0 ? w * h : 0.0f;
    };
    cocos2d::Scene* in = transition->getInScene();
    cocos2d::Scene* out = transition->getOutScene();
    return shownArea(out) > shownArea(in) ? out : in;
}

GameData* ScreenAuditFixture::DrawingGame() const {
    return GameDataManager::GetInstance()->GetGameData(drawKey);
}

GameData* ScreenAuditFixture::GuessingGame() const {
    return GameDataManager::GetInstance()->GetGameData(guessKey);
}

// A word the word choice offers: the label of a word row (the rows' other labels name the level).
cocos2d::Label* ScreenAuditFixture::OfferedWord(cocos2d::Node* node) const {
    if (!node->isVisible()) return nullptr;
    if (auto* label = dynamic_cast<cocos2d::Label*>(node)) {
        const std::string& text = label->getString();
        const bool word = text.size() >= 3 && std::all_of(text.begin(), text.end(), [](char c) {
                              return (c >= 'a' && c <= 'z') || c == ' ';
                          });
        if (word) return label;
    }
    for (cocos2d::Node* child : node->getChildren()) {
        if (cocos2d::Label* found = OfferedWord(child)) return found;
    }
    return nullptr;
}

// The player takes the first word the word choice offers, with a tap on its row.
bool ScreenAuditFixture::OpenDrawingBoard() {
    if (Board()->getState() != GameboardModel::STATE_WORD_SELECT && !OpenWordChoice()) return false;
    std::function<cocos2d::Node*(cocos2d::Node*)> findMenu = [&](cocos2d::Node* node) -> cocos2d::Node* {
        if (dynamic_cast<WordSelectMenu*>(node)) return node;
        for (cocos2d::Node* child : node->getChildren()) {
            if (cocos2d::Node* found = findMenu(child)) return found;
        }
        return nullptr;
    };
    cocos2d::Node* menu = findMenu(TopScreen());
    cocos2d::Label* word = menu ? OfferedWord(menu) : nullptr;
    if (!word) return false;
    TapOn(word);
    return Settled() && onTop<GameboardDrawingScreen>(TopScreen());
}

bool ScreenAuditFixture::UseWordListWithoutCategories() {
    const std::string path = KDBridgeGameToApp::getBridge()->getWordListPath("en_us");
    sqlite3* db = nullptr;
    const bool emptied = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                         sqlite3_exec(db, "DELETE FROM categories; DELETE FROM special_words;", nullptr, nullptr,
                                      nullptr) == SQLITE_OK;
    sqlite3_close(db);
    auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST);
    return emptied && words != nullptr && words->loadLocaleWordList("en_us");
}

bool ScreenAuditFixture::OpenWordChoice() {
    if (!DrawingGame()) return false;
    GameDataManager::GetInstance()->SetActiveGameID(drawKey);
    Board()->setState(GameboardModel::STATE_WORD_SELECT, false, true);
    return Settled() && onTop<WordSelectNewScreen>(TopScreen());
}

bool ScreenAuditFixture::OpenGuessingBoard() {
    GameData* game = GuessingGame();
    if (!game) return false;
    // The pool's letters are drawn at random: a fixed seed shows the same ones every run.
    if (auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK)) {
        rack->setClock([] { return std::time_t{kServerNow}; });
    }
    const std::vector<char> drawing = drawingOf("castle");
    game->GetOtherUser()->drawingTrack.assign(drawing.begin(), drawing.end());
    GameDataManager::GetInstance()->SetActiveGameID(guessKey);
    Board()->setState(GameboardModel::STATE_GUESSING, false, true);
    return Settled() && onTop<GameboardGuessingScreen>(TopScreen());
}

std::vector<char> ScreenAuditFixture::DrawingOf(const std::string& word) {
    return drawingOf(word);
}

bool ScreenAuditFixture::BackToMain() {
    if (cocos2d::Scene* running = director()->getRunningScene()) running->removeChildByTag(10, true);
    GameDataManager::GetInstance()->SetActiveGameID("");
    Board()->setState(GameboardModel::STATE_MAIN, false, false);
    return Settled();
}

}  // namespace gametest
