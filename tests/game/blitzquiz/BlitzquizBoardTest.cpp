// The timed board over the real start-up and the loopback server: the manager's drawings replayed on
// the real board screen with the bundle's art, guesses, give-ups and the back key, time moving only by
// scripted frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/Scene.h"
#include "BlitzquizFixture.h"
#include "BlitzquizResultsScreen.h"
#include "ContinueLater.h"
#include "CurrencyManager.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "GuessTurnFixture.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "game/model/BlitzquizModel.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/ui/CustomButton.h"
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
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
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

    void SetUp() override {
        BlitzquizFixture::SetUp();
        if (HasFatalFailure()) return;
        const cocos2d::Size visible = cocos2d::Director::getInstance()->getVisibleSize();
        const float canvasHeight =
            std::min(visible.height, std::floor(visible.width * DisplaySettings::DrawingScreenAspectRatio));
        DrawingArea* area = DrawingArea::drawingAreaWithSize(cocos2d::Size(visible.width, canvasHeight));
        area->retain();
        GameView::sharedView()->drawingArea = area;
        GameboardBlitzquizController::PlugIntoBoards();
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
    // The result scene's continue button, as it hands over.
    void Continue() {
        Post(names::DoneAnimation);
        cocos2d::Director::getInstance()->popScene();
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
        ASSERT_TRUE(PumpUntil([this, number] {
            return Shown() != nullptr && Timed()->hasDrawing() && ShownWord() == Word(number);
        }));
        TapCard();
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
    EXPECT_EQ(ShownResults()->getLineB()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.reward_quant"), "no_bombs", 2));
    ContinueResults();
    ASSERT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ);
    SolveShown(3);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    EXPECT_EQ(ShownResults()->shownKind(), 1);
    EXPECT_EQ(ShownResults()->getCoinsText()->getString(),
              LocalizationManager::GetInstance()->FormatString(
                  Text("weekly_challenge.reward_screen.coins_earned"), "coins_bq", 1 + 2 + 3));
    EXPECT_TRUE(ShownResults()->getBombsText()->isVisible());
    ContinueResults();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    EnterBoard();
    SolveShown(4);
    ASSERT_TRUE(PumpUntil([] { return ShownResults() != nullptr; }));
    EXPECT_EQ(ShownResults()->shownKind(), 2);
    EXPECT_FALSE(ShownResults()->getBombsText()->isVisible());
    ContinueResults();
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(CoinsOnServer(), ClientCoins());
    EXPECT_EQ(BombsOnServer(), ClientBombs());
    const std::string weekly = BoardOnServer(Manager()->GetCurrentChallengeLeaderboardId());
    // Three drawings, each solved within its first second: no time in the fraction.
    EXPECT_NE(weekly.find("\"score\":3,"), std::string::npos) << weekly;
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
    ASSERT_NE(Shown()->getChildByName("pgtear"), nullptr);
    ASSERT_TRUE(ResultSceneShown());
    EXPECT_EQ(Shown()->getChildByName("pgtear"), nullptr);
    // A replayed end of the drawing saves nothing more.
    Post(names::DrawingPlaybackDone);
    ASSERT_TRUE(AwaitIdle());
    EXPECT_EQ(Metric("drawingsGuessed"), 1);
    // Continue, twice: the prefetched drawing, once.
    Continue();
    Post(names::DoneAnimation);
    EXPECT_NE(Running()->getTag(), 1);
    ASSERT_TRUE(PumpUntil([this] { return ShownWord() == Word(2); }));
    EXPECT_EQ(Downloads(DrawingKey(2)), 1);
    EXPECT_FALSE(Timed()->isStarted());
    EXPECT_NEAR(Timed()->getReplaySpeed(), 4.0f, 0.02f);
    ASSERT_TRUE(AwaitIdle());
}

TEST_F(BlitzquizBoardTest, SkipLeavesAtOnceAndTheNextAttemptStartsTheTimerAtTheKeptValue) {
    EnterBoard();
    TapCard();
    PumpFrames(60 * 4 + 5);
    const cocos2d::Sprite* skip = Shown()->getSkipSprite();
    const cocos2d::Size window = cocos2d::Director::getInstance()->getWinSize();
    EXPECT_FLOAT_EQ(skip->getPositionX(), window.width - skip->getContentSize().width);
    EXPECT_FLOAT_EQ(skip->getPositionY(), window.height - skip->getContentSize().height);
    const cocos2d::Vec2 at = BqWorldCentre(skip);
    tap(at.x, at.y);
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

// The first drawing's track is bytes no recorder wrote.
class UnreadableTrackTest : public BlitzquizBoardTest {
protected:
    void Configure(gameserver::Options& options) override {
        BlitzquizBoardTest::Configure(options);
        options.challenge->drawings[0].track = std::string(64, '\x7f');
    }
};

TEST_F(UnreadableTrackTest, TheParserErrorStopsTheReplayAndSkipStillLeaves) {
    EnterBoard();
    TapCard();
    PumpFrames(10);
    EXPECT_FALSE(Timed()->getDrawingParser()->getIsValid());
    Post(names::Pass);
    EXPECT_EQ(Board()->getState(), GameboardModel::STATE_BLITZQUIZ_START);
}

}  // namespace
}  // namespace gametest
