// The timed board over the real start-up and the loopback server: the manager's drawings replayed on
// the real board screen with the bundle's art, guesses, give-ups and the back key, time moving only by
// scripted frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "2d/Menu.h"
#include "2d/Scene.h"
#include "BlitzquizFixture.h"
#include "BlitzquizMenu.h"
#include "BlitzquizResultsController.h"
#include "BlitzquizResultsScreen.h"
#include "BlitzquizStartController.h"
#include "BlitzquizStartScreen.h"
#include "BuyBomb.h"
#include "ChallengeDashboardController.h"
#include "ChallengeDashboardScreen.h"
#include "ChallengeMenu.h"
#include "ContinueLater.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "GuessTurnFixture.h"
#include "KDEventsManager.h"
#include "LocalNotificationManager.h"
#include "LocalizationManager.h"
#include "StandInVideos.h"
#include "StringFormatter.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/ui/CCUIControlButton.h"
#include "game/ui/CustomButton.h"
#include "game/ui/MenuPopup.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/ui/PopupTypes.h"
#include "game/ui/YesNoPopup.h"
#include "game/view/GameView.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/BlankScreen.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/LetterTile.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
#include "platform/linux/GLSurfaceView.h"
#include "platform/linux/GLViewImpl.h"
#include "support/InjectedInput.h"
#include "ui/Button.h"
#include "ui/Widget.h"

namespace gametest {
namespace {

namespace names = GameboardNotificationNames;

// States 11 and 13 until their own controllers exist: the blank screen.
class BqTimedStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ScreenManager::sharedManager()->setScreen(ScreenID::BLANK, false);
    }
};

// State 13 until its own controller exists: the results screen over the board, taken off when the state
// ends.
class BqResultsStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ScreenManager::sharedManager()->pushScreen(ScreenID::BLITZQUIZ_RESULTS, false);
    }
    void end() override {
        AbstractGameboardController::end();
        ScreenManager::sharedManager()->popScreen(false);
    }
};

// Counts the canvas's reports that it has drawn everything.
class BqCanvasDoneCounter : public cocos2d::Ref {
public:
    void OnDone(cocos2d::Ref*) { ++count; }
    int count = 0;
};

cocos2d::Vec2 BqWorldCentre(const cocos2d::Node* node) {
    const cocos2d::Size size = node->getContentSize();
    return (node->convertToWorldSpace(cocos2d::Vec2::ZERO) +
            node->convertToWorldSpace(cocos2d::Vec2(size.width, size.height))) /
           2;
}

class BlitzquizBoardTest : public BlitzquizFixture {
protected:
    static constexpr float kDrawingSeconds[] = {16, 32, 60};

    // The weekly drawings and the bonus one.
    int DrawingCount() const override { return 4; }

    void Configure(gameserver::Options& options) override {
        gameserver::Challenge challenge;
        for (int n = 1; n <= 3; ++n) {
            const std::vector<char> track = MakeDrawingTrack(Word(n), 1, 1, kDrawingSeconds[n - 1]);
            challenge.drawings.push_back({DrawingKey(n), "artist", static_cast<long long>(kArtist), n,
                                          std::string(track.begin(), track.end())});
        }
        const std::vector<char> bonus = MakeDrawingTrack(Word(4), 1, 1, 8);
        challenge.bonusDrawings.push_back({DrawingKey(4), "artist", static_cast<long long>(kArtist), 5,
                                           std::string(bonus.begin(), bonus.end())});
        challenge.milestones.push_back({2, 1, 2});
        options.challenge = challenge;
    }

    // The window the board is shown in, fitted as the program's start-up fits it; empty keeps the
    // login's.
    virtual cocos2d::Size Window() const { return cocos2d::Size::ZERO; }
    virtual bool TabletWindow() const { return false; }

    void SetUp() override {
        BlitzquizFixture::SetUp();
        if (HasFatalFailure()) return;
        const cocos2d::Size window = Window();
        if (window.width > 0) {
            ShowAtWindowSize(static_cast<int>(window.width), static_cast<int>(window.height), TabletWindow());
        }
        const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
        const float canvasHeight =
            std::min(visible.height, std::floor(visible.width * DisplaySettings::DrawingScreenAspectRatio));
        DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(visible.width, canvasHeight));
        area->retain();
        GameView::sharedView()->drawingArea = area;
        GameboardBlitzquizController::PlugIntoBoards();
        // The rack draws its letter pool from its model, as start-up registers it.
        Model::getRegistry()->addFactory(Model::TILE_RACK, &TileRackModel::create);
        Board()->setController(GameboardModel::STATE_BLITZQUIZ_START, new BqTimedStandIn());
        Board()->setController(GameboardModel::STATE_BLITZQUIZ_RESULTS, new BqResultsStandIn());
        Board()->setController(GameboardModel::STATE_BLITZQUIZ, GameboardBlitzquizController::create());
        ScreenManager* screens = ScreenManager::sharedManager();
        screens->registerScreen(ScreenID::BLANK, &BlankScreen::create);
        screens->registerScreen(ScreenID::GAMEBOARD_BLITZQUIZ, &GameboardBlitzquizScreen::createScreen);
        screens->registerScreen(ScreenID::BLITZQUIZ_RESULTS, &BlitzquizResultsScreen::createScreen);
        canvasDone = new BqCanvasDoneCounter();
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            canvasDone, CC_CALLFUNCO_SELECTOR(BqCanvasDoneCounter::OnDone), names::PlayedCompleteDrawing,
            nullptr);
    }

    void TearDown() override {
        while (cocos2d::Director::getInstance()->getRunningScene() != scene() &&
               cocos2d::Director::getInstance()->getRunningScene() != nullptr) {
            cocos2d::Director::getInstance()->popScene();
            stepFrame();
        }
        cocos2d::__NotificationCenter::getInstance()->removeObserver(canvasDone,
                                                                     names::PlayedCompleteDrawing);
        canvasDone->release();
        BlitzquizFixture::TearDown();
        GameView::sharedView()->Reset();
    }

    GameboardBlitzquizController* Timed() const {
        return dynamic_cast<GameboardBlitzquizController*>(
            Board()->getController(GameboardModel::STATE_BLITZQUIZ));
    }
    static GameboardBlitzquizScreen* Shown() {
        INavigationController* stack = ScreenManager::sharedManager()->getNavController();
        return stack != nullptr ? dynamic_cast<GameboardBlitzquizScreen*>(stack->getCurrentNode()) : nullptr;
    }
    static void Post(const char* name, cocos2d::Ref* object = nullptr) {
        cocos2d::__NotificationCenter::getInstance()->postNotification(name, object);
    }
    static cocos2d::Scene* Running() { return cocos2d::Director::getInstance()->getRunningScene(); }

    // The run started as the start screen does, and the first drawing waiting behind its card.
    void EnterBoard() {
        Board()->setState(GameboardModel::STATE_BLITZQUIZ, true, true);
        StartRun();
        ASSERT_TRUE(PumpUntil([this] { return Shown() != nullptr && Timed()->hasDrawing(); }));
        PumpFrames(2);
    }
    // A finger on the tap-to-guess card.
    void TapCard() {
        auto* info = dynamic_cast<GameboardGuessingInfoView*>(Shown()->getInfoView());
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->getTapToPanel(), nullptr);
        const cocos2d::Vec2 at = BqWorldCentre(info->getTapToPanel());
        tap(at.x, at.y);
        PumpFrames(1);
        ASSERT_TRUE(Timed()->isStarted());
    }
    static void Guess(const std::string& word) {
        Post(names::SubmitGuess, GameboardNotificationObjects::wrapGuess(word.c_str()));
    }
    static int TimerSeconds() {
        DrawingTitleBar* bar = Shown() != nullptr ? Shown()->getTitleBar() : nullptr;
        return bar != nullptr ? bar->GetTimerTime() : -1;
    }
    // Frames until the canvas has reported the whole drawing drawn, and that frame's count.
    bool AwaitCanvasDone() {
        const int before = canvasDone->count;
        return PumpUntil([this, before] { return canvasDone->count > before; }, 60 * 90);
    }
    // A finger down and up at a world point, through the window's input at the pixel under it.
    void TapWorld(const cocos2d::Vec2& at) {
        const cocos2d::Rect viewport = glView()->getViewPortRect();
        intptr_t id = 0;
        float x = at.x * glView()->getScaleX() + viewport.origin.x;
        // The window's y runs down from the top of the design rectangle.
        float y =
            (glView()->getDesignResolutionSize().height - at.y) * glView()->getScaleY() + viewport.origin.y;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
    }
    // The result scene's continue button, once it shows.
    static cocos2d::Node* ContinueButton() {
        cocos2d::Scene* running = Running();
        if (running == nullptr || running->getTag() != 1) return nullptr;
        const std::string title = Text("weekly_challenge.home_screen.continue_challenge");
        std::function<cocos2d::Node*(cocos2d::Node*)> find = [&](cocos2d::Node* node) -> cocos2d::Node* {
            if (!node->isVisible()) return nullptr;
            auto* button = dynamic_cast<cocos2d::ui::Button*>(node);
            if (button != nullptr && button->getTitleText() == title) return button;
            for (cocos2d::Node* child : node->getChildren()) {
                if (cocos2d::Node* found = find(child)) return found;
            }
            return nullptr;
        };
        return find(running);
    }
    // The player taps the result scene's continue button (twice: a double tap in one frame).
    void Continue(int taps = 1) {
        ASSERT_TRUE(PumpUntil([] { return ContinueButton() != nullptr; }, 60 * 5));
        const cocos2d::Vec2 at = BqWorldCentre(ContinueButton());
        for (int i = 0; i < taps; ++i) TapWorld(at);
        stepFrame();
    }
    // The director switches scenes in its main loop.
    bool ResultSceneShown() {
        const bool pushed = PumpUntil(
            [] {
                cocos2d::Scene* next = cocos2d::Director::getInstance()->getNextScene();
                return (next != nullptr && next->getTag() == 1) ||
                       (Running() != nullptr && Running()->getTag() == 1);
            },
            60 * 5);
        if (!pushed) return false;
        stepFrame();
        return Running() != nullptr && Running()->getTag() == 1;
    }

    static BlitzquizResultsScreen* ShownResults() {
        INavigationController* stack = ScreenManager::sharedManager()->getNavController();
        return stack != nullptr ? dynamic_cast<BlitzquizResultsScreen*>(stack->getCurrentNode()) : nullptr;
    }
    // The drawing shown guessed right mid-replay, through the result scene's continue.
    void SolveShown(int number) {
        AwaitDrawing(number);
        TapCard();
        FinishSolve(number);
    }
    void AwaitDrawing(int number) {
        ASSERT_TRUE(PumpUntil([this, number] {
            return Shown() != nullptr && Timed()->hasDrawing() && ShownWord() == Word(number);
        }));
    }
    void FinishSolve(int number) {
        Guess(Word(number));
        ASSERT_TRUE(ResultSceneShown()) << number;
        ASSERT_TRUE(AwaitIdle());
        RunJobs();
        Continue();
        ASSERT_TRUE(AwaitIdle());
        RunJobs();
        ASSERT_TRUE(AwaitIdle());
    }
    void ContinueResults() {
        BlitzquizResultsScreen* results = ShownResults();
        ASSERT_NE(results, nullptr);
        results->OnContinueClicked(results->getContinueButton());
        ASSERT_TRUE(AwaitIdle());
        RunJobs();
        ASSERT_TRUE(AwaitIdle());
    }
    static int ClientCoins() { return CurrencyManager::GetInstance()->getCoinCount(); }
    static int ClientBombs() { return CurrencyManager::GetInstance()->getBombCount(); }

    BqCanvasDoneCounter* canvasDone = nullptr;
};

// The weekly list with its milestone, then the bonus list: each results screen, and what the server
// holds at the end.
TEST_F(BlitzquizBoardTest, AWholeChallengeShowsEachResultsScreenAndEndsAsTheServerHoldsIt) {
    EnterBoard();
    SolveShown(1);
    SolveShown(2);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    EXPECT_EQ(ShownResults()->shownKind(), 0);
    EXPECT_EQ(ShownResults()->getTitle()->getString(), Text("weekly_challenge.reward_screen.reward_msg"));
    EXPECT_EQ(ShownResults()->getLineB()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.reward_quant"), "no_bombs", 2));
    ContinueResults();
    ASSERT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    // The milestone's two bombs, spent by two presses of the rack's bomb button: the first clears the
    // letters not in the word, the second reveals one; the server holds two bombs fewer.
    AwaitDrawing(3);
    EXPECT_NEAR(Timed()->getReplaySpeed(), 6.0f, 0.02f) << "a 60 s drawing";
    TapCard();
    ASSERT_TRUE(PumpUntil([this] { return BombsOnServer() == 2 && ClientBombs() == 2; }));
    TileRackV2* rack = Shown()->getTileRack();
    rack->onRevealLetterPressed(rack->getBombButton(),
                                cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    ASSERT_TRUE(AwaitIdle());
    rack->onRevealLetterPressed(rack->getBombButton(),
                                cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(BombsOnServer(), 0);
    EXPECT_EQ(ClientBombs(), 0);
    PumpFrames(120);
    int revealed = 0;
    for (const LetterTile* tile : rack->getTiles()) revealed += tile->getLocked();
    EXPECT_EQ(revealed, 1);
    FinishSolve(3);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    EXPECT_EQ(ShownResults()->shownKind(), 1);
    EXPECT_EQ(ShownResults()->getCoinsText()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.coins_earned"), "coins_bq", 1 + 2 + 3));
    EXPECT_TRUE(ShownResults()->getBombsText()->isVisible());
    ASSERT_NE(ShownResults()->getProgressBar(), nullptr);
    EXPECT_TRUE(ShownResults()->getProgressBar()->isVisible());
    EXPECT_TRUE(ShownResults()->getPicture()->isVisible());
    ContinueResults();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    EnterBoard();
    AwaitDrawing(4);
    ASSERT_NE(Shown()->getTitleBar(), nullptr);
    EXPECT_FALSE(Shown()->getTitleBar()->isTimerShown()) << "bonus drawings are not timed";
    TapCard();
    EXPECT_FALSE(Shown()->getTitleBar()->isTimerShown());
    FinishSolve(4);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    EXPECT_EQ(ShownResults()->shownKind(), 2);
    EXPECT_FALSE(ShownResults()->getBombsText()->isVisible());
    EXPECT_EQ(ShownResults()->getProgressBar(), nullptr);
    ContinueResults();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CoinsOnServer(), ClientCoins());
    EXPECT_EQ(BombsOnServer(), ClientBombs());
    const std::string weekly = BoardOnServer(Manager()->GetCurrentChallengeLeaderboardId());
    const size_t score = weekly.find("\"score\":3");
    ASSERT_NE(score, std::string::npos) << weekly;
    const char after = weekly[score + 9];
    EXPECT_TRUE(after == ',' || after == '.') << weekly;
}

TEST_F(BlitzquizBoardTest, ARightGuessMidReplayIsSolvedTwoSecondsAfterTheCanvasThenTearsIntoTheResultScene) {
    EnterBoard();
    EXPECT_NEAR(Timed()->getReplaySpeed(), 2.0f, 0.02f);
    EXPECT_EQ(TimerSeconds(), Metric("guessTime"));
    TapCard();
    PumpFrames(60 * 3 + 5);
    EXPECT_EQ(TimerSeconds(), 3) << "counted up from the frames";
    ASSERT_TRUE(Timed()->getDrawingParser()->getIsPlaying());
    Guess(Word(1));
    EXPECT_TRUE(Timed()->isFastPlay());
    ASSERT_TRUE(AwaitCanvasDone());
    PumpFrames(static_cast<int>(60 * GameboardBlitzquizController::kSolveDelay) - 6);
    EXPECT_FALSE(Timed()->isSolved());
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
    PumpFrames(12);
    EXPECT_TRUE(Timed()->isSolved());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    // The tear slides down to the right from the top edge, a hundredth of the board a step.
    const cocos2d::Node* tear = Shown()->getChildByName("pgtear");
    ASSERT_NE(tear, nullptr);
    const cocos2d::Size board = cocos2d::Director::getInstance()->getVisibleSize();
    const float startX = board.width < 0.75f * board.height ? 0.75f * board.width : 0.5f * board.width;
    const float across = (tear->getPositionX() - startX) / (board.width / 100);
    const float down = (board.height - tear->getPositionY()) / (board.height / 100);
    EXPECT_NEAR(across, down, 0.05f);
    EXPECT_GT(down, 0);
    EXPECT_LT(down, 100);
    // The rest of the hundred steps of a hundredth of a second each, then the result scene.
    int frames = 0;
    ASSERT_TRUE(PumpUntil(
        [&frames] {
            ++frames;
            cocos2d::Scene* next = cocos2d::Director::getInstance()->getNextScene();
            return next != nullptr && next->getTag() == 1;
        },
        60 * 5));
    EXPECT_NEAR(static_cast<float>(frames), (100 - down) * 0.6f, 3.0f);
    ASSERT_TRUE(ResultSceneShown());
    EXPECT_EQ(Shown()->getChildByName("pgtear"), nullptr);
    // A replayed end of the drawing saves nothing more.
    Post(names::DrawingPlaybackDone);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    // Continue, twice: the prefetched drawing, once.
    Continue(2);
    EXPECT_NE(Running()->getTag(), 1);
    ASSERT_TRUE(PumpUntil([this] { return ShownWord() == Word(2); }));
    EXPECT_EQ(Downloads(DrawingKey(2)), 1);
    EXPECT_FALSE(Timed()->isStarted());
    EXPECT_NEAR(Timed()->getReplaySpeed(), 4.0f, 0.02f);
    ASSERT_TRUE(AwaitIdle());
}

TEST_F(BlitzquizBoardTest, ARightGuessAfterTheWholeDrawingIsCountedTwoSecondsLater) {
    EnterBoard();
    TapCard();
    ASSERT_TRUE(PumpUntil([this] { return !Timed()->getDrawingParser()->getIsPlaying(); }, 60 * 12));
    PumpFrames(60);
    Guess(Word(1));
    PumpFrames(static_cast<int>(60 * GameboardBlitzquizController::kSolveDelay) - 6);
    EXPECT_FALSE(Timed()->isSolved());
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
    PumpFrames(12);
    EXPECT_TRUE(Timed()->isSolved());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    ASSERT_TRUE(ResultSceneShown());
}

// Once the drawing has been replayed whole, a cancelled question leaves the board as it stood.
TEST_F(BlitzquizBoardTest, CancelAfterTheReplaysEndMovesNothing) {
    EnterBoard();
    TapCard();
    ASSERT_TRUE(PumpUntil([this] { return !Timed()->getDrawingParser()->getIsPlaying(); }, 60 * 12));
    PumpFrames(10);
    GameboardBlitzquizScreen* screen = Shown();
    ASSERT_FALSE(screen->isReplaying());
    const bool paused = Timed()->isPaused();
    const int seconds = TimerSeconds();
    screen->backButtonHandler(nullptr);
    auto* popup = dynamic_cast<ContinueLater*>(screen->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionNo), nullptr, nullptr);
    PumpFrames(30);
    EXPECT_EQ(screen->getChildByName("giveuppopup"), nullptr);
    EXPECT_EQ(Timed()->isPaused(), paused);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_FALSE(Timed()->getDrawingParser()->getIsPlaying());
    EXPECT_GE(TimerSeconds(), seconds);
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
}

TEST_F(BlitzquizBoardTest, SkipLeavesAtOnceAndTheNextAttemptStartsTheTimerAtTheKeptValue) {
    EnterBoard();
    TapCard();
    PumpFrames(60 * 4 + 5);
    const cocos2d::Sprite* skip = Shown()->getSkipSprite();
    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(skip->getPositionX(), window.width - skip->getContentSize().width);
    EXPECT_FLOAT_EQ(skip->getPositionY(), window.height - skip->getContentSize().height);
    TapWorld(BqWorldCentre(skip));
    PumpFrames(1);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
    EXPECT_EQ(Metric("guessTime"), 4);
    EnterBoard();
    EXPECT_EQ(TimerSeconds(), 4);
}

TEST_F(BlitzquizBoardTest, BackDuringTheReplayPausesReplayAndTimerAndBackAgainResumesBoth) {
    EnterBoard();
    TapCard();
    PumpFrames(60);
    GameboardBlitzquizScreen* screen = Shown();
    screen->backButtonHandler(nullptr);
    ASSERT_NE(screen->getChildByName("giveuppopup"), nullptr);
    EXPECT_TRUE(Timed()->isPaused());
    const int seconds = TimerSeconds();
    PumpFrames(60 * 3);
    EXPECT_EQ(TimerSeconds(), seconds);
    screen->backButtonHandler(nullptr);
    EXPECT_EQ(screen->getChildByName("giveuppopup"), nullptr);
    EXPECT_FALSE(Timed()->isPaused());
    PumpFrames(60 * 2 + 5);
    EXPECT_EQ(TimerSeconds(), seconds + 2);
    // A second back opens one popup at a time.
    screen->backButtonHandler(nullptr);
    Post(names::ShowGiveUpPopup);
    int popups = 0;
    for (cocos2d::Node* child : screen->getChildren())
        popups += dynamic_cast<ContinueLater*>(child) != nullptr;
    EXPECT_EQ(popups, 1);
}

struct ClockCase {
    const char* name;
    // The back popup opened and closed again after every 0.9 s played.
    bool backEvery09;
    int expected;
    int tolerance;
};

class TimedClockTest : public BlitzquizBoardTest, public ::testing::WithParamInterface<ClockCase> {};

// The clock counts the time played however often the board pauses: 30 rounds of 0.9 s with the back
// popup between them read 27 s (the frame the popup closes in belongs to the popup); uneven frames of
// 4 to 250 ms with a 3 s stall in them add up to their sum.
TEST_P(TimedClockTest, TheClockCountsTheTimePlayed) {
    EnterBoard();
    TapCard();
    ASSERT_EQ(TimerSeconds(), 0);
    GameboardBlitzquizScreen* screen = Shown();
    if (GetParam().backEvery09) {
        for (int round = 0; round < 30; ++round) {
            PumpFrames(54);
            // While the drawing replays the popup pauses the board and its clock.
            screen->backButtonHandler(nullptr);
            ASSERT_NE(screen->getChildByName("giveuppopup"), nullptr) << "round " << round;
            screen->backButtonHandler(nullptr);
            ASSERT_FALSE(Timed()->isPaused()) << "round " << round;
        }
    } else {
        // Frames in 256ths of a second, so that their sum is exact: 20 s in all.
        uint32_t seed = 7;
        int played = 0;
        bool stalled = false;
        while (played < 20 * 256) {
            seed = seed * 1664525u + 1013904223u;
            int frame = 1 + static_cast<int>((seed >> 8) % 64);
            if (!stalled && played >= 8 * 256) {
                frame = 3 * 256;
                stalled = true;
            }
            frame = std::min(frame, 20 * 256 - played);
            stepFrame(static_cast<float>(frame) / 256.0f);
            played += frame;
        }
    }
    EXPECT_NEAR(TimerSeconds(), GetParam().expected, GetParam().tolerance);
    EXPECT_EQ(Shown()->getTitleBar()->getTimerLabel()->getString(),
              StringFormatter::SecondsToClock(TimerSeconds(), false, true, true));
}

INSTANTIATE_TEST_SUITE_P(Clocks, TimedClockTest,
                         ::testing::Values(ClockCase{"BackPopupEvery900ms", true, 27, 1},
                                           ClockCase{"UnevenFramesAndAStall", false, 20, 0}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

// The pass button asks before the drawing is given up; its cancel puts the replay and the timer back.
TEST_F(BlitzquizBoardTest, PassAsksFirstAndItsCancelGoesOnWithTheDrawing) {
    EnterBoard();
    TapCard();
    PumpFrames(60);
    GameboardBlitzquizScreen* screen = Shown();
    GuessingControls* controls = screen->getControls();
    controls->onPass(controls->getPassButton(), cocos2d::extension::Control::EventType::TOUCH_UP_INSIDE);
    auto* popup = dynamic_cast<ContinueLater*>(screen->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_TRUE(Timed()->isPaused());
    const int seconds = TimerSeconds();
    PumpFrames(60 * 2);
    EXPECT_EQ(TimerSeconds(), seconds);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionNo), nullptr, nullptr);
    EXPECT_FALSE(Timed()->isPaused());
    PumpFrames(60 + 5);
    EXPECT_EQ(TimerSeconds(), seconds + 1);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("guessTime"), 0) << "nothing given up";
}

// The continue-later yes ends state 12, which takes the popup's parent off the screen stack.
TEST_F(BlitzquizBoardTest, ContinueLaterYesLeavesForTheStartStateOnceWithoutHarm) {
    EnterBoard();
    TapCard();
    PumpFrames(60 * 2 + 5);
    GameboardBlitzquizScreen* screen = Shown();
    screen->backButtonHandler(nullptr);
    auto* popup = dynamic_cast<ContinueLater*>(screen->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    PumpFrames(30);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("guessTime"), 2);
    EXPECT_EQ(Metric("drawingsGuessed"), 0);
}

TEST_F(BlitzquizBoardTest, AfterARightGuessSkipAndContinueLaterYesGiveNothingUp) {
    EnterBoard();
    TapCard();
    Guess(Word(1));
    Post(names::Pass);
    Shown()->backButtonHandler(nullptr);
    if (auto* popup = dynamic_cast<ContinueLater*>(Shown()->getChildByName("giveuppopup")))
        popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_FALSE(Timed()->isPaused());
    ASSERT_TRUE(ResultSceneShown());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
}

TEST_F(BlitzquizBoardTest, TheRightLettersInAnotherOrderAreWrongAndCostNothing) {
    EnterBoard();
    TapCard();
    std::string shuffled = Word(1);
    std::swap(shuffled[0], shuffled[2]);
    Guess(shuffled);
    EXPECT_FALSE(Timed()->isGuessTaken());
    EXPECT_FALSE(Timed()->isFastPlay());
}

struct UnreadableTrack {
    const char* name;
    // Bytes no recorder wrote, or the first half of a real track.
    bool truncated;
};

// The first drawing's track cannot be read to its end.
class UnreadableTrackTest : public BlitzquizBoardTest, public ::testing::WithParamInterface<UnreadableTrack> {
protected:
    void Configure(gameserver::Options& options) override {
        BlitzquizBoardTest::Configure(options);
        std::string& track = options.challenge->drawings[0].track;
        track = GetParam().truncated ? track.substr(0, track.size() / 2) : std::string(64, '\x7f');
    }
};

TEST_P(UnreadableTrackTest, TheParserErrorStopsTheReplayAndSkipStillLeaves) {
    EnterBoard();
    TapCard();
    EXPECT_TRUE(PumpUntil([this] { return !Timed()->getDrawingParser()->getIsValid(); }, 60 * 10));
    PumpFrames(10);
    Post(names::Pass);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

INSTANTIATE_TEST_SUITE_P(Tracks, UnreadableTrackTest,
                         ::testing::Values(UnreadableTrack{"Garbage", false},
                                           UnreadableTrack{"Truncated", true}),
                         [](const ::testing::TestParamInfo<UnreadableTrack>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// Over the result scene the back key asks first; its yes takes the scene away and leaves, the drawing
// credited once.
TEST_F(BlitzquizBoardTest, TheBackKeyOverTheResultSceneAsksThereAndItsYesLeavesForTheStartState) {
    EnterBoard();
    TapCard();
    const int coins = ClientCoins();
    Guess(Word(1));
    ASSERT_TRUE(ResultSceneShown());
    cocos2d::Scene* results = Running();
    cctest::InjectedInput(gl()).key(cocos2d::GLKey::Escape);
    stepFrame();
    auto* popup =
        dynamic_cast<ContinueLater*>(results->getChildByTag(GameboardBlitzquizScreen::kScenePopupTag));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), GameboardBlitzquizScreen::kScenePopupZOrder);
    // Back again takes the question away; a third back asks again.
    cctest::InjectedInput(gl()).key(cocos2d::GLKey::Escape);
    stepFrame();
    EXPECT_EQ(results->getChildByTag(GameboardBlitzquizScreen::kScenePopupTag), nullptr);
    cctest::InjectedInput(gl()).key(cocos2d::GLKey::Escape);
    stepFrame();
    popup = dynamic_cast<ContinueLater*>(results->getChildByTag(GameboardBlitzquizScreen::kScenePopupTag));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    stepFrame();
    EXPECT_EQ(Running(), scene());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    ASSERT_TRUE(AwaitIdle());
    RunJobs();
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    EXPECT_EQ(ServerMetric("drawingsGuessed"), 1);
    EXPECT_EQ(ClientCoins(), coins + 1);
    EXPECT_EQ(CoinsOnServer(), ClientCoins());
}

// The store of the solved drawing's progress answers 500 once it has been carried out: the board goes on
// to the result scene and the progress lands once.
TEST_F(BlitzquizBoardTest, AServerFaultOnTheSaveStillCreditsTheDrawingOnce) {
    EnterBoard();
    TapCard();
    const int coins = ClientCoins();
    server->GetFaults().Add(gameserver::Fault{gameserver::FaultKind::CarryOutThenServerError, 0, nullptr,
                                              "mobile_controller/blob/cas"});
    Guess(Word(1));
    ASSERT_TRUE(ResultSceneShown());
    ASSERT_TRUE(PumpUntil([this] { return ServerMetric("drawingsGuessed") == 1; }, 60 * 120));
    ASSERT_TRUE(AwaitIdle());
    PumpFrames(60 * 8);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    EXPECT_EQ(ServerMetric("drawingsGuessed"), 1);
    EXPECT_EQ(ClientCoins(), coins + 1);
    EXPECT_EQ(CoinsOnServer(), ClientCoins());
}

TEST_F(BlitzquizBoardTest, ABombPressWithoutBombsOpensTheOutOfBombsQuestionOverThePausedBoard) {
    EnterBoard();
    TapCard();
    GameboardNotification request;
    request.action = "show_buy_bomb_popup";
    Post(names::ConsumeCurrency, &request);
    cocos2d::Node* popup = nullptr;
    for (cocos2d::Node* child : Shown()->getChildren())
        if (dynamic_cast<BuyBomb*>(child) != nullptr) popup = child;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getLocalZOrder(), 6);
    EXPECT_TRUE(Timed()->isPaused());
    const int seconds = TimerSeconds();
    PumpFrames(60 * 2);
    EXPECT_EQ(TimerSeconds(), seconds);
}

struct FreeBombCase {
    const char* name;
    int delay;
    // The word is found as soon as the replay has ended.
    bool solved;
    bool offered;
};

class FreeBombOfferTest : public BlitzquizBoardTest, public ::testing::WithParamInterface<FreeBombCase> {
protected:
    void SetUp() override {
        BlitzquizBoardTest::SetUp();
        if (HasFatalFailure()) return;
        SetGuessDelay(GetParam().delay);
        videos.emplace();
    }
    void TearDown() override {
        videos.reset();
        SetGuessDelay(0);
        BlitzquizBoardTest::TearDown();
    }
    // The idle seconds before the offer, as the pre-login configuration gives them.
    static void SetGuessDelay(int seconds) {
        rapidjson::Document configuration;
        configuration.Parse(
            (R"({"adcolony_control_data": {"adcolony_guess_delay": )" + std::to_string(seconds) + "}}")
                .c_str());
        LocalNotificationManager::ParseNotificationJson(&configuration);
    }
    static int Offers() {
        int offers = 0;
        for (cocos2d::Node* child : Running()->getChildren())
            offers += child->getTag() == 10 && child->getLocalZOrder() == 5;
        return offers;
    }

    std::optional<StandInVideos> videos;
};

// A 16 s drawing replays in 8 s; the offer waits for its end and for the delay since the last press.
TEST_P(FreeBombOfferTest, TheOfferComesOnceAfterTheReplayAndTheIdleDelay) {
    EnterBoard();
    TapCard();
    PumpFrames(60 * 6);
    EXPECT_EQ(Offers(), 0) << "not before the replay's end";
    ASSERT_TRUE(PumpUntil([this] { return !Timed()->getDrawingParser()->getIsPlaying(); }, 60 * 5));
    PumpFrames(30);
    if (GetParam().solved) Guess(Word(1));
    // A press restarts the wait.
    Post(names::TilePressed);
    PumpFrames(60 * 4);
    EXPECT_EQ(Offers(), 0);
    PumpFrames(60 * 2);
    EXPECT_EQ(Offers(), GetParam().offered ? 1 : 0);
    PumpFrames(60 * 12);
    EXPECT_EQ(Offers(), GetParam().offered ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Offers, FreeBombOfferTest,
                         ::testing::Values(FreeBombCase{"Idle", 5, false, true},
                                           FreeBombCase{"AfterTheSolve", 5, true, false},
                                           FreeBombCase{"DelayZero", 0, false, false}),
                         [](const ::testing::TestParamInfo<FreeBombCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The milestone falls on the last weekly drawing.
class LastDrawingMilestoneTest : public BlitzquizBoardTest {
protected:
    void Configure(gameserver::Options& options) override {
        BlitzquizBoardTest::Configure(options);
        options.challenge->milestones = {{3, 1, 2}};
    }
};

// The milestone's screen first; its continue turns it into the completed challenge's in place, whose
// continue leaves for the start state.
TEST_F(LastDrawingMilestoneTest, TheMilestoneOnTheLastDrawingTurnsIntoTheCompletedChallengeInPlace) {
    EnterBoard();
    SolveShown(1);
    SolveShown(2);
    SolveShown(3);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    BlitzquizResultsScreen* results = ShownResults();
    EXPECT_EQ(results->shownKind(), 0);
    ContinueResults();
    EXPECT_EQ(ShownResults(), results);
    EXPECT_EQ(results->shownKind(), 1);
    EXPECT_EQ(results->getCoinsText()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.coins_earned"), "coins_bq", 1 + 2 + 3));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_RESULTS);
    ContinueResults();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// A special event's challenge (faked: its first drawing is the weekly list's first) on the same board.
class EventDrawingTest : public BlitzquizBoardTest {
protected:
    void SetUp() override {
        BlitzquizBoardTest::SetUp();
        if (HasFatalFailure()) return;
        KDEventsManager::_KDEventsRunningChallenge.drawingCount = 1;
        KDEventsManager::_KDEventsRunningChallengeDrawingsMap[0] = {DrawingKey(1), Word(1), 0};
        KDEventsManager::_KDEventsRunningChallengeDrawingIndex = 0;
        Board()->setController(GameboardModel::STATE_CHALLENGE_DASHBOARD, new BqTimedStandIn());
    }
    void TearDown() override {
        KDEventsManager::Reset();
        BlitzquizBoardTest::TearDown();
    }
};

TEST_F(EventDrawingTest, TheEventsWordValueStaysAndTheContinueLaterYesGoesToTheHub) {
    Board()->setWordValue(77);
    Manager()->LoadDrawingWithKey(DrawingKey(1), false);
    ASSERT_TRUE(PumpUntil([this] { return Shown() != nullptr && Timed()->hasDrawing(); }));
    EXPECT_EQ(Board()->getWord(), Word(1));
    EXPECT_EQ(Board()->getWordValue(), 77);
    TapCard();
    Shown()->backButtonHandler(nullptr);
    auto* popup = dynamic_cast<ContinueLater*>(Shown()->getChildByName("giveuppopup"));
    ASSERT_NE(popup, nullptr);
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_CHALLENGE_DASHBOARD);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The bomb shop until its own screen is in: a blank screen over the board, taken off when it ends.
class BqShopStandIn : public AbstractGameboardController {
public:
    void start(bool animate) override {
        AbstractGameboardController::start(animate);
        ScreenManager::sharedManager()->pushScreen(ScreenID::BLANK, false);
    }
    void end() override {
        AbstractGameboardController::end();
        ScreenManager::sharedManager()->popScreen(false);
    }
};

// The out-of-bombs question's yes opens the shop over the board; back from it, the same drawing goes on
// from where it was, its timer too.
TEST_F(BlitzquizBoardTest, BackFromTheBombShopTheSameDrawingGoesOnFromWhereItWas) {
    Board()->setController(GameboardModel::STATE_BOMB_SHOP, new BqShopStandIn());
    EnterBoard();
    TapCard();
    PumpFrames(60 * 2 + 5);
    GameboardNotification request;
    request.action = "show_buy_bomb_popup";
    Post(names::ConsumeCurrency, &request);
    BuyBomb* popup = nullptr;
    for (cocos2d::Node* child : Shown()->getChildren())
        if (auto* found = dynamic_cast<BuyBomb*>(child)) popup = found;
    ASSERT_NE(popup, nullptr);
    const int seconds = TimerSeconds();
    GameboardBlitzquizScreen* board = Shown();
    popup->OnClickHandler(0, static_cast<_typeofSubMenuItemAction>(kActionYes), nullptr, nullptr);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BOMB_SHOP);
    ASSERT_TRUE(PumpUntil([] { return Shown() == nullptr; }));
    PumpFrames(60 * 3);
    Board()->navigateBack();
    ASSERT_TRUE(PumpUntil([board] { return Shown() == board; }));
    PumpFrames(2);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    EXPECT_FALSE(Board()->getReturningFromShop());
    EXPECT_EQ(Board()->getWord(), Word(1));
    EXPECT_TRUE(Timed()->isStarted()) << "no tap-to-start card again";
    EXPECT_FALSE(Timed()->isPaused());
    EXPECT_EQ(TimerSeconds(), seconds);
    PumpFrames(60 + 5);
    EXPECT_EQ(TimerSeconds(), seconds + 1);
    // And the drawing still ends as any other.
    Guess(Word(1));
    ASSERT_TRUE(ResultSceneShown());
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
}

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// A window the board is tried at; a tablet one is a device that says it is a tablet.
struct BoardWindow {
    const char* name;
    int width;
    int height;
    bool tablet = false;
};

class BoardWindowTest : public BlitzquizBoardTest, public ::testing::WithParamInterface<BoardWindow> {
protected:
    cocos2d::Size Window() const override {
        return cocos2d::Size(static_cast<float>(GetParam().width), static_cast<float>(GetParam().height));
    }
    bool TabletWindow() const override { return GetParam().tablet; }
    // A finger at a world point, then a frame.
    void TapAt(cocos2d::Vec2 at) {
        TapWorld(at);
        PumpFrames(1);
    }
};

// On each window the card, the canvas and the rack are inside it; the card starts the drawing and the
// skip corner leaves.
TEST_P(BoardWindowTest, TheBoardFitsTheWindowStartsOnTheCardAndLeavesByTheSkipCorner) {
    EnterBoard();
    // The part of the world the window shows.
    const cocos2d::Rect window = glView()->getVisibleRect();
    GameboardBlitzquizScreen* board = Shown();
    const cocos2d::Sprite* skip = board->getSkipSprite();
    // The skip corner lies in the window, at its top right.
    const cocos2d::Vec2 low = skip->convertToWorldSpace(cocos2d::Vec2::ZERO);
    const cocos2d::Vec2 high =
        skip->convertToWorldSpace(cocos2d::Vec2(skip->getContentSize().width, skip->getContentSize().height));
    EXPECT_GE(low.x, window.getMidX());
    EXPECT_GE(low.y, window.getMidY());
    EXPECT_LE(high.x, window.getMaxX() + 1.0f);
    EXPECT_LE(high.y, window.getMaxY() + 1.0f);
    TileRackV2* rack = board->getTileRack();
    const cocos2d::Vec2 rackBottom = rack->convertToWorldSpace(cocos2d::Vec2::ZERO);
    EXPECT_LE(rackBottom.y + rack->getContentSize().height, window.getMaxY() + 1.0f);
    // Its letters and buttons lie in the window (its background reaches on down to the design's bottom
    // edge); the board lays out in whole points.
    EXPECT_FALSE(rack->getTiles().empty());
    std::vector<const cocos2d::Node*> pieces(rack->getTiles().begin(), rack->getTiles().end());
    pieces.push_back(rack->getBombButton());
    pieces.push_back(rack->getShareButton());
    for (const cocos2d::Node* piece : pieces) {
        ASSERT_NE(piece, nullptr);
        const cocos2d::Vec2 from = piece->convertToWorldSpace(cocos2d::Vec2::ZERO);
        const cocos2d::Vec2 to = piece->convertToWorldSpace(
            cocos2d::Vec2(piece->getContentSize().width, piece->getContentSize().height));
        EXPECT_GE(std::min(from.x, to.x), window.getMinX() - 1.0f);
        EXPECT_LE(std::max(from.x, to.x), window.getMaxX() + 1.0f);
        EXPECT_GE(std::min(from.y, to.y), window.getMinY() - 1.0f);
        EXPECT_LE(std::max(from.y, to.y), window.getMaxY() + 1.0f);
    }
    EXPECT_EQ(rack->getLetterCount(), 4);
    auto* info = dynamic_cast<GameboardGuessingInfoView*>(board->getInfoView());
    ASSERT_NE(info, nullptr);
    const cocos2d::Vec2 card = BqWorldCentre(info->getTapToPanel());
    EXPECT_TRUE(window.containsPoint(card));
    TapAt(card);
    EXPECT_TRUE(Timed()->isStarted());
    PumpFrames(60);
    TapAt(BqWorldCentre(skip));
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardWindowTest,
                         ::testing::Values(BoardWindow{"Phone480x320", 480, 320},
                                           BoardWindow{"Phone960x640", 960, 640},
                                           BoardWindow{"Wide1136x640", 1136, 640},
                                           BoardWindow{"Large2048x1536", 2048, 1536},
                                           BoardWindow{"Tablet1024x768", 1024, 768, true}),
                         [](const ::testing::TestParamInfo<BoardWindow>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest

namespace gametest {
namespace {

// The way a player comes to the board: the main screen's challenge row, the hub's row and the start
// screen's play button, each a finger on the real screen, then the drawing's tap-to-guess card.
class BoardFromMainScreenTest : public BlitzquizBoardTest {
protected:
    // The window `make run` opens.
    cocos2d::Size Window() const override { return cocos2d::Size(960, 640); }

    void SetUp() override {
        BlitzquizBoardTest::SetUp();
        if (HasFatalFailure()) return;
        Board()->setController(GameboardModel::STATE_BLITZQUIZ_START, new BlitzquizStartController());
        Board()->setController(GameboardModel::STATE_BLITZQUIZ_RESULTS, new BlitzquizResultsController());
        Board()->setController(GameboardModel::STATE_CHALLENGE_DASHBOARD, new ChallengeDashboardController());
        ScreenManager* screens = ScreenManager::sharedManager();
        screens->registerScreen(ScreenID::CHALLENGE_DASHBOARD, &ChallengeDashboardScreen::createScreen);
        screens->registerScreen(ScreenID::BLITZQUIZ_START, &BlitzquizStartScreen::createScreen);
    }

    template <class T>
    static T* OnTop() {
        INavigationController* stack = ScreenManager::sharedManager()->getNavController();
        return stack != nullptr ? dynamic_cast<T*>(stack->getCurrentNode()) : nullptr;
    }
    // A finger on the middle of the node, through the window's input.
    void Touch(const cocos2d::Node* node) {
        TapWorld(BqWorldCentre(node));
        PumpFrames(1);
    }
    // A finger on the middle of the popup's last row.
    void TapRow(MenuPopup* popup) { Touch(popup->GetPopup()->getChildren().back()->getChildren().front()); }
};

TEST_F(BoardFromMainScreenTest, TheRowsAndThePlayButtonLeadToTheFirstDrawingBehindItsCard) {
    ChallengeMenu* row = ChallengeMenu::create();
    ASSERT_NE(row, nullptr);
    row->setPosition(0, cocos2d::Director::getInstance()->getVisibleSize().height / 2);
    Running()->addChild(row, 1);
    TapRow(row->getPopup());
    row->removeFromParent();
    ASSERT_TRUE(PumpUntil([] { return OnTop<ChallengeDashboardScreen>() != nullptr; }, 120));
    PumpFrames(30);
    TapRow(OnTop<ChallengeDashboardScreen>()->getMenu()->getPopup());
    ASSERT_TRUE(PumpUntil([] { return OnTop<BlitzquizStartScreen>() != nullptr; }, 120));
    PumpFrames(30);
    Touch(OnTop<BlitzquizStartScreen>()->getPlayButton());
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    RunJobs();
    AwaitDrawing(1);
    PumpFrames(2);
    EXPECT_FALSE(Timed()->isStarted()) << "the card waits for a tap";
    auto* info = dynamic_cast<GameboardGuessingInfoView*>(Shown()->getInfoView());
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->getTapToPanel(), nullptr);
    Touch(info->getTapToPanel());
    EXPECT_TRUE(Timed()->isStarted());
    PumpFrames(60 + 5);
    EXPECT_EQ(TimerSeconds(), 1);
    EXPECT_EQ(Downloads(DrawingKey(1)), 1);
}

}  // namespace
}  // namespace gametest
