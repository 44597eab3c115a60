/*
 * Runs the timed guessing board on drawings that the challenge manager supplies one after another.
 * takeDrawing() loads one into the parser, fills the model and pushes the screen; the tap to start
 * lifts the pause, and update() then feeds the canvas and the guess recorder. A correct guess
 * hurries the drawing and is saved once both the solve delay and the playback are over, after
 * which the finished animation asks the manager to go on. The flags reset in takeDrawing() keep
 * these steps to one run per drawing. A visit to the shop pauses the drawing instead of ending it.
 */
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"

#include <iostream>

#include "BlitzquizManager.h"
#include "CurrencyManager.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "ResultSceneLinks.h"
#include "ServerBlob.h"
#include "SocialShareHelper.h"
#include "UserManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/WordListModel.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/TileRackModel.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/model/gameboard/processing/GuessingRecorder.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"

namespace names = GameboardNotificationNames;

namespace {

using BqHandler = void (GameboardBlitzquizController::*)(cocos2d::Ref*);

// Time step for a frame of hurried replay, used in place of the real frame time.
constexpr float kBqFastPlayStep = 0.16f;
// The action text by which a consume request says that the bomb purchase popup is wanted;
// onConsume() compares against it.
constexpr const char* kBqNoBombs = "show_buy_bomb_popup";

cocos2d::__NotificationCenter* bqNotifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

cocos2d::Scheduler* bqScheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

BlitzquizManager* bqManager() {
    return BlitzquizManager::GetInstance();
}

// The names this board hears; the handlers are bound in the constructor, where the private ones are
// reachable.
const char* const kBqObserved[] = {
    names::TapToStart,
    names::SubmitGuess,
    names::PlayedCompleteDrawing,
    names::DrawingPlaybackDone,
    names::Pass,
    names::ShowGiveUpPopup,
    names::ConsumeCurrency,
    names::ReplayDrawing,
    names::TilePressed,
    names::RecallButtonEnable,
    names::RecallButtonDisable,
    names::SocialShareClicked,
    names::DoneAnimation,
    names::ChallengeDrawingDownloaded,
    names::ChallengeCompleted,
    names::TurnTransitionComplete,
    names::ModelStateChange,
};

}  // namespace

// Hands the title bar and the result scenes functions that fetch challenge data. The lambdas
// capture nothing and ask the manager anew at each call, so they depend on no controller instance
// and show the state at the time of asking.
void GameboardBlitzquizController::PlugIntoBoards() {
    DrawingTitleBar::Links& bar = DrawingTitleBar::GetLinks();
    bar.challengeMode = [] { return bqManager()->GetChallengeMode(); };
    bar.drawingInfo = [] {
        // The drawing's info and its number come from separate manager calls and are joined here
        // into the one record that the bar shows.
        const ChallengeDrawing drawing = bqManager()->GetDrawingInfo();
        DrawingTitleBar::TimedDrawing shown;
        shown.artistName = drawing.userName;
        shown.artistId = drawing.userId;
        shown.number = bqManager()->GetCurrentDrawingNumber();
        return shown;
    };
    ResultSceneLinks::Blitzquiz& results = ResultSceneLinks::Get().blitzquiz;
    results.challengeMode = [] { return bqManager()->GetChallengeMode(); };
    results.guessesPendingForNextMilestone = [] { return bqManager()->GuessesPendingForNextMilestone(); };
    results.isTimerEnabled = [] { return bqManager()->IsTimerEnabled(); };
    results.timeTakenForGuess = [] { return static_cast<int>(bqManager()->GetTimeTakenForGuess()); };
    results.drawingNumber = [] { return bqManager()->GetCurrentDrawingNumber(); };
    results.postOvertakenFriend = [] { bqManager()->PostOvertakenFriend(); };
    results.setAndGetUserChallengeDetails = []() -> std::optional<ResultSceneLinks::NextRank> {
        const ChallengeUserDetails* details = bqManager()->SetAndGetUserChallengeDetails();
        // Missing details reach the result scene as an empty optional, so it has no null pointer
        // to deal with.
        if (details == nullptr) return std::nullopt;
        return ResultSceneLinks::NextRank{details->userId, details->displayName, details->time};
    };
}

// The new object carries its creation reference, which passes to the caller.
GameboardBlitzquizController* GameboardBlitzquizController::create() {
    return new GameboardBlitzquizController();
}

GameboardBlitzquizController::GameboardBlitzquizController() : m_parser(new DrawingParser()) {
    // Must list the same names as kBqObserved, because the destructor removes observers by that
    // list. A name added just here would stay registered for an object that is gone.
    const std::pair<const char*, BqHandler> handlers[] = {
        {names::TapToStart, &GameboardBlitzquizController::onIntroComplete},
        {names::SubmitGuess, &GameboardBlitzquizController::onSubmitGuess},
        {names::PlayedCompleteDrawing, &GameboardBlitzquizController::OnPlayedCompleteDrawing},
        {names::DrawingPlaybackDone, &GameboardBlitzquizController::onDrawingPlaybackDone},
        {names::Pass, &GameboardBlitzquizController::onPass},
        {names::ShowGiveUpPopup, &GameboardBlitzquizController::giveUpPressed},
        {names::ConsumeCurrency, &GameboardBlitzquizController::onConsume},
        {names::ReplayDrawing, &GameboardBlitzquizController::onReplayDrawing},
        {names::TilePressed, &GameboardBlitzquizController::OnTilePressed},
        {names::RecallButtonEnable, &GameboardBlitzquizController::OnRecallButtonEnable},
        {names::RecallButtonDisable, &GameboardBlitzquizController::OnRecallButtonDisable},
        {names::SocialShareClicked, &GameboardBlitzquizController::OnSocialShareClicked},
        {names::DoneAnimation, &GameboardBlitzquizController::onAnimationDone},
        {names::ChallengeDrawingDownloaded, &GameboardBlitzquizController::onDrawingDownloaded},
        {names::ChallengeCompleted, &GameboardBlitzquizController::onChallengeCompleted},
        {names::TurnTransitionComplete, &GameboardBlitzquizController::onTurnTransitionComplete},
        {names::ModelStateChange, &GameboardBlitzquizController::onStateChanged},
    };
    for (const auto& [name, handler] : handlers)
        bqNotifications()->addObserver(this, static_cast<cocos2d::SEL_CallFuncO>(handler), name, nullptr);
}

GameboardBlitzquizController::~GameboardBlitzquizController() {
    // Takes out the frame update together with the solve delay and the free bomb wait, which are
    // scheduled on this same target.
    bqScheduler()->unscheduleAllForTarget(this);
    for (const char* name : kBqObserved) bqNotifications()->removeObserver(this, name);
    // The parser is owned through a raw pointer, created in the constructor and kept for the
    // controller's whole life; new drawings are loaded into the same object.
    delete m_parser;
}

// Null when no screen is set or when it is of another type, so callers test the result. Unlike
// shownTimedScreen() it does not ask whether the board is on top.
GameboardBlitzquizScreen* GameboardBlitzquizController::timedScreen() const {
    return dynamic_cast<GameboardBlitzquizScreen*>(m_screen);
}

// Has two roads: back from the shop it resumes the drawing in place, otherwise it clears the state
// and takes the next drawing if one is ready.
void GameboardBlitzquizController::start(bool animate) {
    if (m_coveredByShop || (m_gameboardModel && m_gameboardModel->getReturningFromShop())) {
        // Back from the bomb shop: the same drawing goes on where it was left, whether the board has
        // already appeared again or not.
        m_coveredByShop = false;
        // Must be set before setPause(false) below, which does nothing on an inactive controller.
        m_active = true;
        ScreenManager::sharedManager()->pushScreen(ScreenID::GAMEBOARD_BLITZQUIZ, animate);
        if (GameboardBlitzquizScreen* shown = shownTimedScreen()) shown->resumeAfterShop();
        setPause(false);
        return;
    }
    AbstractGameboardController::start(animate);
    m_totalTime = 0;
    // The recorder belongs to the model and may be null, so its uses test for it.
    m_recorder = m_gameboardModel ? m_gameboardModel->getGuessingRecorder() : nullptr;
    m_paused = true;
    m_active = true;
    m_drawingOver = m_solved = m_fastPlay = m_started = false;
    m_correctPending = m_completeDrawingPlayed = false;
    m_hasDrawing = m_layoutPending = false;
    m_replaySpeed = GameboardGuessingController::replaySpeedFor(m_parser->getDrawingTimeInMS());
    if (m_recorder) m_recorder->reset();
    // Without a drawing at hand the board waits; onDrawingDownloaded() picks it up when the
    // download is announced.
    if (const ServerBlob* blob = bqManager()->GetNextDrawingBlob()) takeDrawing(*blob);
}

// Tells a shop visit from a real leave by the model's flag. For the shop the parser, recorder and
// flags stay as they are, so start() can carry on with them.
void GameboardBlitzquizController::end() {
    if (m_gameboardModel && m_gameboardModel->getReturningFromShop()) {
        // Only covered by the shop: the replay and the timer wait.
        setPause(true);
        // Cleared after the pause, since setPause() ignores an inactive controller and the timer
        // would run on. The frame update stays scheduled but returns at its first test.
        m_active = false;
        m_coveredByShop = true;
        return;
    }
    m_active = false;
    bqScheduler()->unscheduleUpdate(this);
    if (m_recorder) m_recorder->stopRecording();
}

// Leaving the shop for anywhere but this board gives the covered drawing up for good.
void GameboardBlitzquizController::onStateChanged(cocos2d::Ref* state) {
    // The new state is read out of the notification's object.
    const GameboardModel::State now = GameboardModel::stateFromNotification(state);
    // Going from the shop to the start state, for example, clears the mark. Without that a later
    // start() could resume the old drawing instead of taking a new one.
    if (now != GameboardModel::STATE_BOMB_SHOP && now != GameboardModel::STATE_BLITZQUIZ)
        m_coveredByShop = false;
}

void GameboardBlitzquizController::onDrawingDownloaded(cocos2d::Ref*) {
    // A drawing in progress is not replaced. A download is taken up when there is no drawing yet
    // or the present one is over.
    if (!m_active || (m_hasDrawing && !m_drawingOver)) return;
    if (const ServerBlob* blob = bqManager()->GetNextDrawingBlob()) takeDrawing(*blob);
}

// Makes the given drawing the current one. The order counts: the parser must hold the new data
// before the speed, the model and the manager's guessing word are derived from it, and the layout
// comes last.
void GameboardBlitzquizController::takeDrawing(const ServerBlob& blob) {
    // Clears what the last drawing left, so that its guess, its saving and its moving on do not
    // block the same steps for this one.
    m_drawingOver = m_solved = m_fastPlay = m_playbackDone = m_freeBombAllowed = m_started = false;
    m_guessTaken = m_saved = m_movedOn = false;
    // A canvas that went idle on the drawing before does not count for this one.
    m_correctPending = m_completeDrawingPlayed = false;
    // The replay waits for the tap to start, though update() is already scheduled below.
    m_paused = true;
    m_hasDrawing = true;
    const std::vector<unsigned char>& bytes = blob.GetData();
    m_parser->setData(std::vector<char>(bytes.begin(), bytes.end()));
    // Depends on the length of the drawing just loaded, so it has to follow setData().
    m_replaySpeed = GameboardGuessingController::replaySpeedFor(m_parser->getDrawingTimeInMS());
    if (m_recorder) m_recorder->reset();
    fillModel();
    if (auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK)) rack->fetchStarRevealCost();
    bqManager()->SetGuessingWord(m_parser->getWord());
    // Scheduled before the tap on purpose: while paused, update() still looks for the board on top
    // and lays it out.
    bqScheduler()->unscheduleUpdate(this);
    bqScheduler()->scheduleUpdate(this, 0, false);
    // Set before the push, so that the call below or a later frame finds the layout still to be
    // done.
    m_layoutPending = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::GAMEBOARD_BLITZQUIZ, true);
    // Already on top, the board hears no appear hook: it is laid out for the drawing here, or by the
    // first frame that finds it on top.
    layOutPendingDrawing(shownTimedScreen());
    // The answer is printed in QA builds alone.
    if (GameSettings::GetIsQABuild()) std::cout << "Blitz Quiz Word : " << m_parser->getWord() << std::endl;
}

// Called from takeDrawing() and from update(), and does its work once per drawing. A null screen
// leaves the layout pending for the next try.
void GameboardBlitzquizController::layOutPendingDrawing(GameboardBlitzquizScreen* screen) {
    if (!m_layoutPending || screen == nullptr) return;
    // Cleared before the screen is called, so that a call coming back in during the layout does
    // not start it again.
    m_layoutPending = false;
    screen->onNextDrawingReady();
    bqNotifications()->postNotification(names::ShowInfo);
}

// The board on top of a settled screen stack, if it is there.
GameboardBlitzquizScreen* GameboardBlitzquizController::shownTimedScreen() {
    ScreenManager* screens = ScreenManager::sharedManager();
    INavigationController* stack = screens->getNavController();
    // While the stack is changing or requests are queued, the node on top may not be the one that
    // stays, so nothing is returned until things have settled.
    if (stack == nullptr || stack->isBusy() || screens->pendingRequestCount() > 0) return nullptr;
    return dynamic_cast<GameboardBlitzquizScreen*>(stack->getCurrentNode());
}

void GameboardBlitzquizController::fillModel() {
    if (!m_gameboardModel) return;
    // This copy of the word is what onSubmitGuess() checks guesses against.
    m_gameboardModel->setWord(m_parser->getWord());
    m_gameboardModel->setCategory(m_parser->getCategory());
    // An event drawing's coins were set by the event.
    if (bqManager()->GetChallengeMode() != BlitzquizManager::ModeEvent)
        m_gameboardModel->setWordValue(bqManager()->GetCurrentChallengeCoinReward());
    m_gameboardModel->setWordDifficulty(m_parser->getDifficultyClass());
    // The word id is kept as a number in the drawing's metadata and cast to an int for the lookup.
    // Without a word list the model keeps the item it had.
    if (auto* words = Model::sharedModel()->get<WordListModel>(Model::WORD_LIST))
        m_gameboardModel->setWordItem(words->getWordById(static_cast<int>(m_parser->getMetaNumber("wordId")),
                                                         m_gameboardModel->getSelectedWordCategory()));
}

void GameboardBlitzquizController::update(float dt) {
    if (!m_active) return;
    // Comes before the pause test because a new drawing is paused until the tap, and the tap can
    // come only after the board has been laid out for it.
    if (m_layoutPending) layOutPendingDrawing(shownTimedScreen());
    if (m_paused || m_pausedForTrash || !m_hasDrawing) return;
    // Limits the frame time before it reaches both the replay and the recorder, so the two advance
    // by the same amount.
    clampDeltaTime(dt);
    m_totalTime = static_cast<int32_t>(static_cast<float>(m_totalTime) + dt);
    if (m_drawingOver || m_fastPlay) {
        // The rest of the drawing as fast as a frame's work allows.
        m_replaySpeed = 1.0f;
        // With the speed set to 1 the parser is offered a step of 0.16 per frame, whatever the
        // real frame time was. The speed stays at 1 until setFastPlay(false) or the next drawing
        // works it out again.
        if (m_parser->getIsPlaying()) processPlayback(kBqFastPlayStep, true);
    } else {
        processPlayback(dt, false);
    }
    // Runs after the replay step and also once the drawing has played out, since guessing goes on
    // after the last stroke.
    if (m_recorder) m_recorder->update(dt);
}

void GameboardBlitzquizController::processPlayback(float dt, bool hurried) {
    // The step is shared with the other guessing controller. A true result means that the replay
    // can go on.
    if (GameboardGuessingController::StepReplay(*m_parser, m_replaySpeed * dt, hurried, m_fastPlay,
                                                m_drawingOver || m_fastPlay, m_screen))
        return;
    // The replay stops; skip and back still leave.
    notifyDrawingProcessorError();
    // Stops more than the frame update: a pending solve delay and the free bomb wait are dropped
    // as well.
    bqScheduler()->unscheduleAllForTarget(this);
}

// Commands without a recorder are silently dropped.
void GameboardBlitzquizController::processGuessingCommand(GuessingCommand* command) {
    if (m_recorder) m_recorder->recordCommand(command);
}

void GameboardBlitzquizController::onIntroComplete(cocos2d::Ref*) {
    // m_started makes a second tap harmless: it would otherwise start the recording again in the
    // middle of a drawing.
    if (!m_active || !m_hasDrawing || m_started) return;
    setPause(false);
    m_started = true;
    if (m_recorder && m_gameboardModel) {
        // Recording begins before the metadata and the tiles are written, so the word, its id and
        // the tile pool stand at the head of the track.
        m_recorder->startRecording(m_replaySpeed);
        m_recorder->recordMetaData("word", m_gameboardModel->getWord());
        m_recorder->recordMetaData("wordId", static_cast<double>(m_gameboardModel->getWordItem().id));
        auto* rack = Model::sharedModel()->get<TileRackModel>(Model::TILE_RACK);
        const std::string tiles = rack != nullptr ? rack->_poolText : std::string();
        m_recorder->recordMetaData("tiles", tiles);
        // The opening tiles go in as a command besides the metadata, ahead of the guessing
        // commands that follow. Without a rack the text is empty.
        GuessingCommand setTiles(GuessingCommand::SET_TILES);
        setTiles.tiles = tiles;
        m_recorder->recordCommand(&setTiles);
    }
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->OnTapToStart();
    // Shared with the other guessing controller, so it is reset here to let this drawing make its
    // own offer before the wait begins.
    GameboardGuessingController::IsFreeBombPopupShown = false;
    StartFreeBombTimer();
    trackAction("start", false);
}

// Judges a submitted guess. A wrong one is shown and tracked and the player may go on; a right one
// closes the input and starts the way to the save.
void GameboardBlitzquizController::onSubmitGuess(cocos2d::Ref* object) {
    if (!m_active || m_guessTaken || m_drawingOver || !m_gameboardModel) return;
    const char* guess = GameboardNotificationObjects::readGuess(object);
    // A notification without readable guess text is ignored and does not count as incorrect.
    if (guess == nullptr) return;
    GameboardBlitzquizScreen* screen = timedScreen();
    if (!GameboardNotificationObjects::guessSpells(guess, m_gameboardModel->getWord())) {
        if (screen != nullptr) screen->showIncorrectGuess();
        trackAction("incorrect", true);
        return;
    }
    // From here on, further guesses, passing, the give-up popup, tile presses and the free bomb
    // offer are refused for this drawing.
    m_guessTaken = true;
    GameboardGuessingController::IsUserInactiveDuringGuess = false;
    // The player need not sit through the rest of the drawing at normal pace.
    setFastPlay(true);
    if (screen != nullptr) screen->showCorrectGuess();
    // The solve delay needs a right guess and a canvas that has caught up, in either order. If the
    // canvas is still busy, OnPlayedCompleteDrawing() starts the delay later; if it was done
    // already, the next line does.
    m_correctPending = true;
    if (m_completeDrawingPlayed) startSolveDelay();
}

// The canvas has drawn everything it was given; heard even while the board is not the running state.
void GameboardBlitzquizController::OnPlayedCompleteDrawing(cocos2d::Ref*) {
    // Remembered even without a guess, so that a right guess made after the last stroke does not
    // wait for a notice that already came.
    m_completeDrawingPlayed = true;
    if (m_correctPending) startSolveDelay();
}

void GameboardBlitzquizController::startSolveDelay() {
    // The wait is passed as the interval, with no repeat and no extra delay, so guessCorrect() is
    // called once after kSolveDelay.
    bqScheduler()->schedule(static_cast<cocos2d::SEL_SCHEDULE>(&GameboardBlitzquizController::guessCorrect),
                            this, kSolveDelay, 0, 0.0f, false);
    trackAction("correct", true);
    // Both conditions are used up together, so another notice from the canvas does not start the
    // delay a second time.
    m_correctPending = false;
    m_completeDrawingPlayed = false;
}

// Gives the scheduler the signature it needs; the time passed in is not used.
void GameboardBlitzquizController::guessCorrect(float) {
    guessCorrect();
}

// Marks the drawing as solved. It is saved here if the playback has finished, otherwise
// onDrawingPlaybackDone() saves it: whichever of the two comes second does so.
void GameboardBlitzquizController::guessCorrect() {
    if (m_solved) return;
    // Makes update() hurry what is left of the drawing, and lets onDrawingDownloaded() accept the
    // next one.
    m_drawingOver = true;
    m_solved = true;
    if (m_playbackDone) saveSolvedOnce();
}

void GameboardBlitzquizController::saveSolvedOnce() {
    // Playback can finish more than once, after a replay for instance, while the manager must be
    // told of one solved drawing a single time.
    if (m_saved) return;
    m_saved = true;
    bqManager()->SaveCorrectChallengeStatus();
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->doPageTearSuccess();
}

void GameboardBlitzquizController::onDrawingPlaybackDone(cocos2d::Ref* sender) {
    // Without a recorder the notification is ignored entirely, so m_playbackDone stays false as
    // well.
    if (!m_active || !m_recorder) return;
    AbstractGameboardController::onDrawingPlaybackDone(sender);
    // Marks in the guess track the moment the drawing was complete, which separates guesses made
    // before it from those made after.
    GuessingCommand finished(GuessingCommand::DRAWING_FINISHED);
    processGuessingCommand(&finished);
    m_playbackDone = true;
    // The free bomb may be offered from now on, once the player has seen the whole drawing.
    m_freeBombAllowed = true;
    // The word was found before the drawing ended, and its saving has waited for this point.
    if (m_solved) saveSolvedOnce();
}

void GameboardBlitzquizController::onAnimationDone(cocos2d::Ref*) {
    // The animation counts only after the solved drawing was saved, and m_movedOn stops a repeated
    // notification from asking for the next drawing twice.
    if (!m_active || !m_saved || m_movedOn) return;
    m_movedOn = true;
    bqManager()->ShowRewardPanelOrAdAndNextDrawing();
}

void GameboardBlitzquizController::onChallengeCompleted(cocos2d::Ref*) {
    if (!m_active || !m_gameboardModel) return;
    // The challenge as a whole is over, so the board gives way to the results.
    m_gameboardModel->setState(GameboardModel::STATE_BLITZQUIZ_RESULTS, true, true);
}

void GameboardBlitzquizController::onConsume(cocos2d::Ref* object) {
    if (!m_active) return;
    // Using or asking for a bomb is activity, so the wait for the free offer starts over.
    StartFreeBombTimer();
    GameboardBlitzquizScreen* screen = timedScreen();
    // The cast gives null for a plain notification or one of another type; such a request falls
    // through to spending a bomb.
    auto* request = dynamic_cast<GameboardNotification*>(object);
    if (request != nullptr && request->action == kBqNoBombs) {
        GameboardGuessingController::IsUserInactiveDuringGuess = false;
        if (screen != nullptr) screen->showBuyBombPopup();
        return;
    }
    CurrencyManager::GetInstance()->ConsumeBomb(1);
    if (screen != nullptr) screen->revealPurchasedLetter();
}

// Plays the same drawing from its start. The canvas and the parser are reset together, or the
// strokes would be drawn again over the finished picture.
void GameboardBlitzquizController::onReplayDrawing(cocos2d::Ref*) {
    if (!m_active || !m_hasDrawing) return;
    m_totalTime = 0;
    if (m_screen != nullptr && m_screen->getDrawingAreaNode() != nullptr)
        m_screen->getDrawingAreaNode()->reset();
    m_parser->reset();
    // A right guess made during the replay is therefore saved once the replay has reached its end
    // again, not before.
    m_playbackDone = false;
    m_freeBombAllowed = false;
}

void GameboardBlitzquizController::OnTilePressed(cocos2d::Ref*) {
    // After the right guess the tiles no longer matter, and the wait for the offer is not
    // restarted.
    if (!m_active || m_guessTaken) return;
    StartFreeBombTimer();
}

void GameboardBlitzquizController::OnRecallButtonEnable(cocos2d::Ref*) {
    if (!m_active) return;
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->enableRecallButton(true);
}

void GameboardBlitzquizController::OnRecallButtonDisable(cocos2d::Ref*) {
    if (!m_active) return;
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->enableRecallButton(false);
}

void GameboardBlitzquizController::OnSocialShareClicked(cocos2d::Ref*) {
    if (!m_active) return;
    // Asked for before the share begins, so that the drawing runs through quickly.
    setFastPlay(true);
    SocialShareHelper::DoSocialShare(SocialShareBlitzQuiz, nullptr);
}

// Starts the wait anew, so the offer comes after a stretch without activity. Tapping to start,
// pressing a tile and consuming a bomb lead here.
void GameboardBlitzquizController::StartFreeBombTimer() {
    GameboardGuessingController::RestartFreeBombWait(
        this, static_cast<cocos2d::SEL_SCHEDULE>(&GameboardBlitzquizController::ShowFreeBombPopup), true);
}

// At most once per drawing: a replay that reaches the end again offers nothing more.
void GameboardBlitzquizController::ShowFreeBombPopup(float) {
    // The wait may run out while the drawing is still playing, after the word was found or after
    // an offer was shown; in these cases nothing happens.
    if (!m_active || !m_freeBombAllowed || m_guessTaken || GameboardGuessingController::IsFreeBombPopupShown)
        return;
    // If no offer could be made, m_freeBombAllowed stays set and a later timer call may try again.
    if (!GameboardGuessingController::OfferFreeBomb()) return;
    m_freeBombAllowed = false;
    bqScheduler()->unschedule(
        static_cast<cocos2d::SEL_SCHEDULE>(&GameboardBlitzquizController::ShowFreeBombPopup), this);
}

void GameboardBlitzquizController::giveUpPressed(cocos2d::Ref*) {
    // The popup is pointless once the word is found or the drawing is over, and giveUp() would
    // refuse in the same cases.
    if (!m_active || m_guessTaken || m_drawingOver) return;
    GameboardGuessingController::IsUserInactiveDuringGuess = false;
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->showGiveUpPopup();
}

void GameboardBlitzquizController::onPass(cocos2d::Ref*) {
    if (!m_active || m_guessTaken || m_drawingOver) return;
    // The notification counts as the confirmation itself, so no further question is asked.
    onPassConfirm("");
}

void GameboardBlitzquizController::onPassConfirm(const std::string&) {
    trackOnPassConfirmed();
    // Recorded before giveUp() leaves the board, because end() stops the recorder and the command
    // would come too late.
    GuessingCommand giveUpCommand(GuessingCommand::GIVE_UP);
    processGuessingCommand(&giveUpCommand);
    giveUp();
    trackAction("pass", false);
}

// A drawing whose word was found is credited: giving it up does nothing.
void GameboardBlitzquizController::giveUp() {
    // Tested again although onPass() did so, because onPassConfirm() can be reached without it.
    if (!m_active || m_guessTaken || m_drawingOver) return;
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->OnGiveUp();
    // With the timers gone, neither the replay nor a pending offer runs on behind the next screen.
    bqScheduler()->unscheduleAllForTarget(this);
    m_drawingOver = true;
    bqManager()->SaveContinueChallengeStatus();
    bqManager()->ScheduleLNForHint();
    // Reads the manager's challenge and drawing index while this board is still the current state,
    // so it stands before the state change.
    logGiveUp();
    if (m_gameboardModel) m_gameboardModel->setState(GameboardModel::STATE_BLITZQUIZ_START, true, true);
}

void GameboardBlitzquizController::logGiveUp() {
    BlitzquizManager* manager = bqManager();
    CurrencyManager* currency = CurrencyManager::GetInstance();
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    // The rank is 0 without user data, and 0 is also the default when the challenge has no stored
    // rank.
    const int rank =
        user != nullptr ? user->GetBlitzquizMetric(manager->GetCurrentChallengeId(), "rank", 0) : 0;
    // The texts are held in locals because the tracker is given their c_str() pointers, which must
    // stay valid throughout the call.
    const std::string board = manager->GetCurrentChallengeLeaderboardId();
    const std::string index = std::to_string(manager->GetNextDrawingIndex());
    const std::string coins = std::to_string(currency->getCoinCount());
    const std::string bombs = std::to_string(currency->getBombCount());
    XTracker::GetTracker()->LogCount(manager->GetCounterName(), board.c_str(), "close", index.c_str(),
                                     coins.c_str(), bombs.c_str(), rank);
}

void GameboardBlitzquizController::setPause(bool paused) {
    // An inactive controller is left alone. Callers therefore pause before clearing m_active and
    // set it before resuming.
    if (!m_active) return;
    m_paused = paused;
    // The replay and the challenge timer stop and go together, so a pause costs the player no
    // time.
    if (GameboardBlitzquizScreen* screen = timedScreen()) screen->pauseTimer(paused);
}

// Adds the board's own needs to the shared switch: turning it on disables the fast-forward button,
// turning it off restores the replay speed.
void GameboardBlitzquizController::setFastPlay(bool fastPlay) {
    AbstractGameboardController::setFastPlay(fastPlay);
    if (fastPlay) {
        if (GameboardBlitzquizScreen* screen = timedScreen()) screen->enableFFButton(false);
        return;
    }
    // Hurried frames leave the speed at 1, so it is worked out again from the drawing's length.
    m_replaySpeed = GameboardGuessingController::replaySpeedFor(m_parser->getDrawingTimeInMS());
}

// Adds the word value and the turn value to the action, so "pass" in a streak of 2 ends in /2.
void GameboardBlitzquizController::trackAction(const std::string& action, bool withTime) {
    AbstractGameboardController::trackAction(
        action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue(), withTime);
}

void GameboardBlitzquizController::trackAction(const std::string& action, const std::string& value) {
    AbstractGameboardController::trackAction(
        action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue(), value);
}

std::string GameboardBlitzquizController::getTrackingTurnValue() {
    auto* match = Model::sharedModel()->get<MatchData>(Model::MATCH_DATA);
    // The streak of the current match, or 0 when there is none.
    return std::to_string(match != nullptr ? match->currentStreak : 0);
}

// Fills the texts of the question shown on leaving; here the confirming button carries the common
// "back" text. True is returned in each case.
bool GameboardBlitzquizController::setConfirmationStrings() {
    TRQBridgeGameToApp* bridge = TRQBridgeGameToApp::getBridge();
    m_confirmationTitle = bridge->getLocalizedString("Game", "DAILYGUESS_QUIT_ALERT");
    m_confirmationOk = bridge->getLocalizedString("Game", "COMMON_BACK");
    m_confirmationCancel = bridge->getLocalizedString("Game", "COMMON_CANCEL");
    return true;
}
