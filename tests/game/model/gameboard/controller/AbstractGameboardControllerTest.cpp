/*
 * Tests the behaviour that gameboard controllers share: pausing, showing results, chat, locale
 * choice, quitting and tracking. Notifications are posted as the game would post them, and the
 * controller of the current state reacts. A fake screen, a fake host and the fake controllers
 * write into one trace, so the order of calls across them can be compared. Delayed results run on
 * the cocos2d scheduler, which the tests advance by hand.
 */
#include "game/model/gameboard/controller/AbstractGameboardController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Helpers/TRQBridgeGameToApp.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

namespace {

using gameboard_test::FakeGameboardController;
using Trace = std::vector<std::string>;

class ResultScreen : public AbstractGameboardScreen {
public:
    // Keeps a pointer to the caller's trace, which must outlive the screen.
    explicit ResultScreen(Trace* trace) : m_trace(trace) {}
    void showGameInfo() override { m_trace->push_back("info"); }
    void showSuccess() override { m_trace->push_back("success"); }
    void showFail() override { m_trace->push_back("fail"); }
    void backButtonHandler(cocos2d::Ref*) override {}

private:
    Trace* m_trace;
};

// A host that writes down what the game asks of it.
class RecordingBridge : public TRQBridgeGameToApp {
public:
    explicit RecordingBridge(Trace* trace) : m_trace(trace) {}
    void showChat(const std::string& partner, Delegate callback) override {
        m_trace->push_back("chat '" + partner + "'");
        // The callback is kept instead of being run, so a test can look at the state while the
        // chat is open and then close it by calling chatClosed.
        chatClosed = std::move(callback);
    }
    void trackAction(const std::string& action, int) override { m_trace->push_back("track " + action); }
    void returnToMenu() override { m_trace->push_back("return"); }

    Delegate chatClosed;

private:
    Trace* m_trace;
};

class LocaleObserver : public cocos2d::Ref {
public:
    LocaleObserver() {
        cocos2d::__NotificationCenter::getInstance()->addObserver(
            this, callfuncO_selector(LocaleObserver::onLocale), "GameboardNotification_LocaleChange",
            nullptr);
    }
    ~LocaleObserver() override {
        // Needed because the observer is a local in its test while the center lives on and would
        // otherwise call a destroyed object.
        cocos2d::__NotificationCenter::getInstance()->removeObserver(this,
                                                                     "GameboardNotification_LocaleChange");
    }
    void onLocale(cocos2d::Ref* object) {
        // The cast relies on this notification being posted with a GameboardNotification; the
        // locale is in its text4.
        locales.push_back(static_cast<GameboardNotification*>(object)->text4);
    }
    std::vector<std::string> locales;
};

void post(const char* name) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(name);
}

class AbstractGameboardControllerTest : public ::testing::Test {
protected:
    // The four controllers share one screen, so a line in the trace does not say which of them
    // asked for it. Tests of inactive controllers therefore count the lines as well.
    AbstractGameboardControllerTest()
        : model(static_cast<GameboardModel*>(GameboardModel::create())), screen(&trace), bridge(&trace) {
        for (GameboardModel::State state : {GameboardModel::STATE_GUESSING, GameboardModel::STATE_PLAYBACK,
                                            GameboardModel::STATE_DAILY_GUESS, GameboardModel::STATE_MAIN}) {
            auto* controller = new FakeGameboardController(state, &trace);
            controller->setScreen(&screen);
            controllers[state] = controller;
            model->setController(state, controller);
        }
        TRQBridgeGameToApp::setBridge(&bridge);
    }
    // The order matters. Left to member destruction, the bridge and the screen would go before the
    // model, so the bridge is unset and the model released while both still exist. Clearing the
    // pool then releases autoreleased objects now instead of in a later test.
    ~AbstractGameboardControllerTest() override {
        TRQBridgeGameToApp::setBridge(nullptr);
        model.reset();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }

    // The trace is cleared after the change, so it holds just what happens from here on, without
    // the end and start lines of entering.
    FakeGameboardController* enter(GameboardModel::State state) {
        model->setState(state, false, false);
        trace.clear();
        return controllers[state];
    }

    // Stands in for one frame of the main loop; nothing that is scheduled runs between these
    // calls.
    static void advance(float seconds) { cocos2d::Director::getInstance()->getScheduler()->update(seconds); }

    Trace trace;
    std::unique_ptr<GameboardModel> model;
    ResultScreen screen;
    RecordingBridge bridge;
    std::map<int, FakeGameboardController*> controllers;
};

// --- Results of a board ---

struct ResultCase {
    const char* name;
    bool winFirst;
    bool playbackDoneFirst;
    // Seconds from the first counted frame until the result appears: 3 normally, 1 once the
    // playback has finished.
    float delay;
    const char* shown;
};

const ResultCase kResultCases[] = {
    {"WinThenLoss", true, false, 3.0f, "success"},
    {"LossThenWin", false, false, 3.0f, "fail"},
    {"WinAfterPlaybackDone", true, true, 1.0f, "success"},
    {"LossAfterPlaybackDone", false, true, 1.0f, "fail"},
};

class AbstractGameboardControllerResultTest : public AbstractGameboardControllerTest,
                                              public ::testing::WithParamInterface<ResultCase> {};

TEST_P(AbstractGameboardControllerResultTest, OnlyTheFirstResultIsShownOnceAfterTheDelay) {
    const ResultCase& c = GetParam();
    // Entering the state starts the controller, which sets the delay back to 3 seconds, so the
    // playback notification must come after it.
    FakeGameboardController* replay = enter(GameboardModel::STATE_PLAYBACK);
    if (c.playbackDoneFirst) post("GameboardNotification_DrawingPlaybackDone");
    if (c.winFirst) {
        replay->onShowWin();
        replay->onShowLose();
    } else {
        replay->onShowLose();
        replay->onShowWin();
    }
    // 1 stands for a win and 2 for a loss. The second call must not overwrite the first.
    EXPECT_EQ(model->getResult(), c.winFirst ? 1 : 2);

    advance(1.0f / 60);  // the frame in which the result came does not count
    // Stops one step short of the delay: for 1 second it advances 3 times to 0.75, and for 3
    // seconds 11 times to 2.75. Steps of 0.25 are exact in a float, so no rounding shifts the
    // moment.
    for (float elapsed = 0; elapsed + 0.25f < c.delay; elapsed += 0.25f) advance(0.25f);
    EXPECT_TRUE(trace.empty());
    advance(0.25f);
    EXPECT_EQ(trace, (Trace{c.shown}));
    // Another 5 seconds would show a result that repeats, or the rejected second one arriving
    // late.
    for (int i = 0; i < 20; ++i) advance(0.25f);
    EXPECT_EQ(trace, (Trace{c.shown}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AbstractGameboardControllerResultTest, ::testing::ValuesIn(kResultCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The controllers stay registered while inactive, so each post reaches the playback controller
// too. What is tested is its own check for being the active one, which also guards onShowWin.
TEST_F(AbstractGameboardControllerTest, InactiveControllersIgnoreTheBoardNotifications) {
    FakeGameboardController* main = enter(GameboardModel::STATE_MAIN);
    FakeGameboardController* replay = controllers[GameboardModel::STATE_PLAYBACK];
    post("GameboardNotification_Pause");
    post("GameboardNotification_PauseForTrash");
    post("GameboardNotification_ShowInfo");
    post("GameboardNotification_DrawingPlaybackDone");
    replay->onShowWin();

    EXPECT_FALSE(replay->isPaused());
    EXPECT_FALSE(replay->isPausedForTrash());
    EXPECT_EQ(model->getResult(), 0);
    EXPECT_TRUE(main->isPaused());
    EXPECT_TRUE(main->isPausedForTrash());
    EXPECT_EQ(main->getResultsDelay(), 1.0f);
    EXPECT_EQ(trace, (Trace{"info"}));  // the main screen's controller only

    post("GameboardNotification_Unpause");
    EXPECT_FALSE(main->isPaused());
    // Pausing directly skips the active check, so an inactive controller can still be paused by
    // code that holds it.
    replay->togglePause();  // a direct call, not a notification
    EXPECT_TRUE(replay->isPaused());
}

TEST_F(AbstractGameboardControllerTest, StartClearsTrashPauseAndFastPlayAndRestoresTheDelay) {
    FakeGameboardController* replay = enter(GameboardModel::STATE_PLAYBACK);
    post("GameboardNotification_PauseForTrash");
    post("GameboardNotification_DrawingPlaybackDone");
    replay->setFastPlay(true);
    // Entering the same state again is enough, since the model ends and restarts the controller
    // even when the state does not change.
    enter(GameboardModel::STATE_PLAYBACK);
    EXPECT_FALSE(replay->isPausedForTrash());
    EXPECT_FALSE(replay->isFastPlay());
    EXPECT_EQ(replay->getResultsDelay(), 3.0f);
}

// The controller pauses when the chat opens and resumes when the host runs the callback. On a
// daily board the partner is empty although an opponent is set.
TEST_F(AbstractGameboardControllerTest, ChatPartnerIsTheOpponentExceptOnDailyBoards) {
    UserData opponent;
    opponent.SetUserID(1234567890123ull);
    model->setOtherUser(&opponent);

    FakeGameboardController* guess = enter(GameboardModel::STATE_GUESSING);
    post("GameboardNotification_ShowChat");
    EXPECT_TRUE(guess->isPaused());
    bridge.chatClosed("");
    EXPECT_FALSE(guess->isPaused());

    enter(GameboardModel::STATE_DAILY_GUESS);
    post("GameboardNotification_ShowChat");
    EXPECT_EQ(trace, (Trace{"chat ''"}));
    // The opponent is a local and is destroyed before the fixture's model, which must not keep the
    // pointer.
    model->setOtherUser(nullptr);
}

// An answer that is not JSON, or is JSON but not an object, still leads to a post with an empty
// locale. Observers therefore have to cope with an empty text.
TEST_F(AbstractGameboardControllerTest, ChosenLocaleIsPostedFromTheHostsAnswer) {
    LocaleObserver observer;
    FakeGameboardController* guess = enter(GameboardModel::STATE_GUESSING);
    guess->onLocaleChange("{\"locale\":\"fr_fr\"}");
    guess->onLocaleChange("not json");
    guess->onLocaleChange("[\"fr_fr\"]");
    EXPECT_EQ(observer.locales, (std::vector<std::string>{"fr_fr", "", ""}));
}

TEST_F(AbstractGameboardControllerTest, QuittingTracksTheBackTextThenReturnsToTheHostAndEnds) {
    enter(GameboardModel::STATE_GUESSING);
    post("GameboardNotification_QuitGame");
    // The tracking call comes before the host is asked to return, and the controller is ended
    // last.
    EXPECT_EQ(trace, (Trace{"track start_game_screen.back", "return", "end 2"}));

    FakeGameboardController* guess = enter(GameboardModel::STATE_GUESSING);
    // Quitting through the confirmation needs an explicit true; a refusal or an unreadable answer
    // leaves the board running. This path does not track the back action.
    guess->onBackToAppConfirm("{\"confirmed\":false}");
    guess->onBackToAppConfirm("garbage");
    EXPECT_TRUE(trace.empty());
    guess->onBackToAppConfirm("{\"confirmed\":true}");
    EXPECT_EQ(trace, (Trace{"return", "end 2"}));
}

// A valid word item takes precedence over the word text, so the value changes from "cat" to "42"
// once the item is set.
TEST_F(AbstractGameboardControllerTest, TrackingWordValueIsTheWordIdOrTheWord) {
    FakeGameboardController* guess = enter(GameboardModel::STATE_GUESSING);
    model->setWord("cat");
    EXPECT_EQ(guess->getTrackingWordValue(), "cat");
    WordListItem item;
    item.id = 42;
    item.isValid = true;
    model->setWordItem(item);
    EXPECT_EQ(guess->getTrackingWordValue(), "42");
    // The flag adds the tracking word value to the action, while a string argument is appended as
    // it is.
    guess->trackAction("done", true);
    guess->trackAction("time", std::string("12"));
    EXPECT_EQ(trace, (Trace{"track done/42", "track time/12"}));
}

// The limit itself is allowed: 0.2 passes unchanged and 0.25 becomes 1/60. A long stall thus moves
// the game on by one ordinary frame and not by the whole gap.
struct ClampCase {
    float dt;
    float expected;
};

class ClampDeltaTimeTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampDeltaTimeTest, LongFramesCountAsOneSixtieth) {
    float dt = GetParam().dt;
    // Changes its argument in place, hence the local copy of the parameter.
    AbstractGameboardController::clampDeltaTime(dt);
    EXPECT_EQ(dt, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Frames, ClampDeltaTimeTest,
                         ::testing::Values(ClampCase{0.25f, 0.016666668f}, ClampCase{0.2f, 0.2f},
                                           ClampCase{0.016f, 0.016f}, ClampCase{5.0f, 0.016666668f}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(AbstractGameboardControllerKingdomTest, TrackingKingdomByState) {
    EXPECT_EQ(AbstractGameboardController::getTrackingKingdom(GameboardModel::STATE_DRAWING),
              "matchwordselect");
    EXPECT_EQ(AbstractGameboardController::getTrackingKingdom(GameboardModel::STATE_GUESS_CHALLENGE),
              "guesschallenge");
    EXPECT_EQ(AbstractGameboardController::getTrackingKingdom(GameboardModel::STATE_BLITZQUIZ), "blitzquiz");
    // A state without a kingdom yields an empty text, so callers get a usable string here too.
    EXPECT_EQ(AbstractGameboardController::getTrackingKingdom(GameboardModel::STATE_MAIN), "");
}

}  // namespace
