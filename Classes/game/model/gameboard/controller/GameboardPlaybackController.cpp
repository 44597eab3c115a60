/*
 * Replays two recorded tracks side by side: the local player's drawing and the opponent's guesses.
 * start() loads both into parsers and leaves the replay paused; the first tap lifts the pause, and
 * update() then steps the drawing before the guesses, handing the commands to the board. The
 * outcome comes from the end of the guess track, a typed guess or a give-up, with outcomeDecided
 * letting the first one count. A win is shown after the drawing has run out too, and the turn
 * transition then pays coins and moves on to guessing.
 */
#include "game/model/gameboard/controller/GameboardPlaybackController.h"

#include "2d/ActionInstant.h"
#include "2d/ActionInterval.h"
#include "GameDataManager.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/GameboardNotificationObjects.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/ui/ErrorPopup.h"
#include "game/view/screens/ScreenManager.h"

using cocos2d::__NotificationCenter;
using cocos2d::SEL_CallFuncO;

namespace {

// Posted by processPlayback() on each successful step taken while fast play is on.
constexpr const char* kStartFastPlay = "GameboardDrawNotification_StartFastPlay";

// Pairs a notification name with the member that handles it, so that registering and removing can
// walk the same table.
struct Observer {
    const char* name;
    void (GameboardPlaybackController::*handler)(cocos2d::Ref*);
};

// The constructor and the destructor both loop over this table, so a new notification needs one
// row here and a handler, and its removal follows by itself.
const Observer kObservers[] = {
    {GameboardNotificationNames::TapToStart, &GameboardPlaybackController::onIntroComplete},
    {GameboardNotificationNames::SubmitGuess, &GameboardPlaybackController::onSubmitGuess},
    {GameboardNotificationNames::Pass, &GameboardPlaybackController::onGiveUp},
    {GameboardNotificationNames::TurnTransitionComplete,
     &GameboardPlaybackController::onTurnTransitionComplete},
    {GameboardNotificationNames::DoneAnimation, &GameboardPlaybackController::onAnimationDone},
};

cocos2d::Scheduler* scheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

// Can be null, so callers test the result before they use it.
GameData* activeGame() {
    return GameDataManager::GetInstance()->GetActiveGameData();
}

// Asks the registry whether match data exists before fetching it, and gives null when there is
// none.
MatchData* matchData() {
    auto* registry = Model::sharedModel();
    return registry->hasInstance(Model::MATCH_DATA) ? registry->get<MatchData>(Model::MATCH_DATA) : nullptr;
}

// Looks through one frame's batch for a give-up. Null entries in the batch are skipped.
bool holdsGiveUp(const GuessingParser::Commands& commands) {
    for (const auto& command : commands) {
        if (command && command->code == GuessingCommand::GIVE_UP) return true;
    }
    return false;
}

}  // namespace

GameboardPlaybackController* GameboardPlaybackController::create() {
    return new GameboardPlaybackController();
}

// The parsers are created empty here so that getDrawingParser(), which dereferences its pointer,
// is valid even before the first start().
GameboardPlaybackController::GameboardPlaybackController()
    : drawingParser(std::make_unique<DrawingParser>()), guessParser(std::make_unique<GuessingParser>()) {
    // The notification center does not retain its observers, so the destructor has to take out
    // what is added here.
    for (const Observer& observer : kObservers) {
        __NotificationCenter::getInstance()->addObserver(this, static_cast<SEL_CallFuncO>(observer.handler),
                                                         observer.name, nullptr);
    }
}

GameboardPlaybackController::~GameboardPlaybackController() {
    for (const Observer& observer : kObservers)
        __NotificationCenter::getInstance()->removeObserver(this, observer.name);
    scheduler()->unscheduleAllForTarget(this);
}

// Resets what an earlier replay left behind before the tracks are loaded, since the same
// controller can be started again. The replay is active but paused on return: the board is up
// while both tracks wait for the tap.
void GameboardPlaybackController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_totalTime = 0;
    fastFinish = false;
    m_paused = true;
    m_active = true;
    drawingSpeed = guessSpeed = kSpeed;
    // A win step still queued by an earlier replay carries the old number and finds that it no
    // longer matches.
    ++replayNumber;
    outcomeDecided = false;
    guessWasCorrect = false;
    giveUpReplayed = false;
    winScheduled = false;
    // Checked before the model is filled and the screen is changed, so a missing or unreadable
    // track leaves the model's word as it was and does not bring up the replay board.
    if (!loadTracks()) {
        failReplay();
        return;
    }
    if (GameboardModel* model = getGameboardModel()) {
        // The word comes out of the drawing track itself; onSubmitGuess() later compares typed
        // guesses with the model's copy.
        model->setWord(drawingParser->getWord());
        model->setPlaybackWord(drawingParser->getWord());
        model->setWordValue(drawingParser->getDifficultyClass());
        model->setWordDifficulty(drawingParser->getDifficulty());
    }
    ScreenManager::sharedManager()->setScreen(ScreenID::GAMEBOARD_PLAYBACK, animate);
    // Dropped first, so that a start during a running replay begins with a fresh registration of
    // update().
    scheduler()->unscheduleUpdate(this);
    scheduler()->scheduleUpdate(this, 0, false);
}

// Never the last game's replay: the parsers start empty, and only tracks that read whole are kept.
bool GameboardPlaybackController::loadTracks() {
    drawingParser = std::make_unique<DrawingParser>();
    guessParser = std::make_unique<GuessingParser>();
    GameData* game = activeGame();
    // Both users are needed: the drawing is read from the local one and the guess from the other.
    if (!game || !game->GetLocalUser() || !game->GetOtherUser()) return false;
    std::vector<unsigned char>& drawing = game->GetLocalUser()->GetDrawingTrack();
    std::vector<unsigned char>& guess = game->GetOtherUser()->GetGuessTrack();
    // Logged ahead of the test for empty tracks, so a replay that then fails for want of a track
    // is counted as well.
    XTracker::GetTracker()->LogCount("virus", "game_guess", "playback", game->GetGameKey().c_str(),
                                     game->GetGameStartingType() == 1 ? "virus" : "normal", nullptr,
                                     static_cast<int>(game->GetCurrentStreak()));
    if (drawing.empty() || guess.empty()) return false;
    drawingParser->setData(std::vector<char>(drawing.begin(), drawing.end()));
    guessParser->setData(std::vector<char>(guess.begin(), guess.end()));
    return drawingParser->getIsValid() && guessParser->isValid();
}

// Nothing to replay: the player is told, and the main screen follows; nothing is awarded.
void GameboardPlaybackController::failReplay() {
    // Cleared first because callers further up the stack look at it: update() then skips the guess
    // track and fastFinishDrawing() queues no success step.
    m_active = false;
    scheduler()->unscheduleAllForTarget(this);
    ErrorPopup::ShowErrorMessage(kTrackErrorKey, nullptr);
    if (GameboardModel* model = getGameboardModel()) model->setState(GameboardModel::STATE_MAIN, true, false);
}

// The pending one-shot steps go too: the 1.0 s correct-guess timer and the results timer would
// otherwise run into whatever comes next, the next replay included, which is active again.
void GameboardPlaybackController::end() {
    m_active = false;
    scheduler()->unscheduleAllForTarget(this);
}

void GameboardPlaybackController::update(float dt) {
    if (m_paused || m_pausedForTrash) return;
    if (m_totalTime == 0) clampDeltaTime(dt);
    m_totalTime = static_cast<int32_t>(static_cast<float>(m_totalTime) + dt);
    stepDrawing(dt);
    // The drawing step may just have hit an unreadable track and ended the replay through
    // failReplay(); the guess must not be stepped after that.
    if (!m_active) return;
    stepGuess(dt);
}

// Runs at the recorded pace times drawingSpeed until something sets fastFinish, then switches to
// the hurried road for the remaining frames.
void GameboardPlaybackController::stepDrawing(float dt) {
    if (!fastFinish) {
        processPlayback(dt);
        return;
    }
    fastFinishDrawing();
}

// The rest of the drawing in order, as much of it as a frame's work allows; the success step is
// queued in the frame that ends it.
void GameboardPlaybackController::fastFinishDrawing() {
    // The hurry comes from the fast flag that processPlayback() passes on, not from the time: at
    // speed 1 the step handed to the parser is just 0.001.
    drawingSpeed = 1.0f;
    if (drawingParser->getIsPlaying()) processPlayback(kFastFinishStep);
    // Reached again in each frame after the drawing has ended. That lets the success step wait for
    // a guess whose outcome is decided later than the drawing's end.
    if (m_active && !drawingParser->getIsPlaying()) queueSuccessStep();
}

// Goes ahead when the model has no result yet, the guess was judged correct and no step is queued.
// After a give-up guessWasCorrect stays false, so no win follows.
void GameboardPlaybackController::queueSuccessStep() {
    GameboardModel* model = getGameboardModel();
    if (!model || model->getResult() != 0 || !guessWasCorrect || winScheduled) return;
    setFastPlay(true);
    processPlayback(0.16f);
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    winScheduled = true;
    if (!scene) return;
    // The step keeps the controller alive until it runs, and lets go of it also when the scene drops
    // the step unrun. It belongs to this replay only: a replay started meanwhile is active too.
    retain();
    // The deleter gives back the reference taken by retain(). Copies of the lambda share this one
    // pointer, so the release happens once, when the last copy is gone.
    std::shared_ptr<GameboardPlaybackController> self(this,
                                                      [](GameboardPlaybackController* c) { c->release(); });
    // Captured by value: the member may have moved on to the next replay by the time the step
    // runs.
    const unsigned replay = replayNumber;
    scene->runAction(cocos2d::Sequence::create(cocos2d::DelayTime::create(kOutcomeDelay),
                                               cocos2d::CallFunc::create([self, replay] {
                                                   if (self->replayNumber == replay) self->onShowWin();
                                               }),
                                               nullptr));
}

// Steps the guess track and judges its end. With a dt of 0.02 and a guessSpeed of 4 the parser
// advances by 0.08.
void GameboardPlaybackController::stepGuess(float dt) {
    GuessingParser::Commands commands;
    guessParser->step(dt * guessSpeed, commands, fastFinish || m_fastPlay, GuessingParser::kFrameRecords);
    // A give-up in this very frame must be known before the end of the track is judged.
    if (holdsGiveUp(commands)) giveUpReplayed = true;
    // While the track plays, the board is called even with an empty batch. The code below is
    // reached when the track has ended and this frame brought nothing more.
    if (!commands.empty() || guessParser->isPlaying()) {
        if (m_board) m_board->processRemoteGuessingCommands(commands);
        return;
    }
    // A track that ends without a give-up counts as a correct guess, unless the outcome was
    // already settled by the player.
    if (!m_active || outcomeDecided || giveUpReplayed) return;
    fastFinish = true;
    guessCorrect(0);
}

// Moves the drawing on by t times drawingSpeed and passes what came out to the board. Both the
// normal and the hurried road go through here.
void GameboardPlaybackController::processPlayback(float t) {
    DrawingParser::Commands commands;
    drawingParser->step(t * drawingSpeed, commands, fastFinish || m_fastPlay, DrawingParser::kFrameWork);
    // A track that loaded well can still turn out unreadable partway. The error notice goes out
    // first, then the replay is closed, and the commands of this step are dropped.
    if (!drawingParser->getIsValid()) {
        notifyDrawingProcessorError();
        failReplay();
        return;
    }
    if (!commands.empty() && m_board)
        m_board->processRemoteDrawingCommands(commands, fastFinish || m_fastPlay);
    if (m_fastPlay) __NotificationCenter::getInstance()->postNotification(kStartFastPlay);
}

// Reached from the end of the guess track and from the one-second timer of a typed guess; the
// later of the two finds outcomeDecided set and does nothing. It records the outcome, while the
// win itself waits for the drawing in queueSuccessStep().
void GameboardPlaybackController::guessCorrect(float) {
    if (!m_active || outcomeDecided) return;
    fastFinish = true;
    outcomeDecided = true;
    guessWasCorrect = true;
    if (GameData* game = activeGame()) game->ClearPendingGuessTrackPlayer();
}

void GameboardPlaybackController::onSubmitGuess(cocos2d::Ref* guess) {
    if (!m_active) return;
    GameboardModel* model = getGameboardModel();
    const std::string word = model ? model->getWord() : "";
    // A wrong guess has no effect beyond the board's reaction; the replay goes on and the player
    // may try again.
    if (!GameboardNotificationObjects::guessSpells(GameboardNotificationObjects::readGuess(guess), word)) {
        if (m_board) m_board->showIncorrectGuess();
        return;
    }
    // Both tracks start hurrying at once, though the outcome is decided later by the timer below
    // or by the guess track's end, whichever comes first.
    fastFinish = true;
    m_fastPlay = true;
    if (m_board) m_board->showCorrectGuess();
    // Interval 0, repeat 0 and a delay of 1.0 s make the scheduler call guessCorrect() a single
    // time.
    scheduler()->schedule(CC_SCHEDULE_SELECTOR(GameboardPlaybackController::guessCorrect), this, 0, 0,
                          kOutcomeDelay, false);
}

void GameboardPlaybackController::onGiveUp(cocos2d::Ref*) {
    if (!m_active || outcomeDecided) return;
    // Pausing stops both tracks where they are, and the lost outcome is shown directly, without
    // waiting for the drawing. Setting outcomeDecided also turns a guessCorrect() timer that is
    // still pending into a no-op.
    m_paused = true;
    fastFinish = true;
    outcomeDecided = true;
    if (GameData* game = activeGame()) game->ClearPendingGuessTrackPlayer();
    onShowLose();
}

void GameboardPlaybackController::onShowWin() {
    // This runs from a delayed step, so the replay may have ended in the meantime.
    if (!m_active) return;
    if (m_board) m_board->doPageTearSuccess();
    AbstractGameboardController::onShowWin();
}

void GameboardPlaybackController::onShowLose() {
    if (m_board) m_board->doPageTearFailure();
    AbstractGameboardController::onShowLose();
}

void GameboardPlaybackController::onIntroComplete(cocos2d::Ref*) {
    if (!m_active) return;
    // From here on update() gets past its pause test and both tracks begin to move.
    m_paused = false;
    if (m_board) m_board->OnTapToStart();
    trackAction("start", false);
}

void GameboardPlaybackController::onTurnTransitionComplete(cocos2d::Ref*) {
    if (!m_active) return;
    GameboardModel* model = getGameboardModel();
    // A result of 1 is the won replay: coins are paid and the player's count of correct drawings
    // goes up by one. Other results are just tracked as a failure.
    if (model && model->getResult() == 1) {
        const WordListItem& item = model->getWordItem();
        // A word item worth 8 pays 8 coins; without a valid item the payment falls back to
        // kDefaultWinCoins, which is 5.
        const int coins = item.isValid ? item.reward : kDefaultWinCoins;
        awardSoftCurrency(coins, "playback/" + std::to_string(item.id));
        TRQBridgeGameToApp::getBridge()->incrementIntPropertyForCurrentUser("correctDrawings", 1);
        trackAction("success", false);
    } else {
        trackAction("fail", false);
    }
    // Marked as seen after a win and a loss alike, and handed to the app as JSON, so the flag has
    // to be set before the JSON is built.
    if (MatchData* match = matchData()) {
        match->playbackSeen = 1;
        TRQBridgeGameToApp::getBridge()->updateGameData(match->matchId, match->getGameDataJSON());
    }
    // Comes last because it leaves the replay state, and the payment, tracking and match update
    // above belong to this turn.
    if (model) model->setState(GameboardModel::STATE_GUESSING, true, true);
}

void GameboardPlaybackController::onAnimationDone(cocos2d::Ref*) {
    if (!m_active) return;
    GameData* game = activeGame();
    if (!game) return;
    continueByGameMode(game->GetGameMode());
}

// Adds the word and the streak to the action, so "start" is tracked as start/word value/3 in a
// streak of 3.
void GameboardPlaybackController::trackAction(const std::string& action, bool withTime) {
    AbstractGameboardController::trackAction(
        action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue(), withTime);
}

void GameboardPlaybackController::trackAction(const std::string& action, const std::string& value) {
    AbstractGameboardController::trackAction(
        action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue(), value);
}

// The turn value is the current streak, or 0 when there is no match data.
std::string GameboardPlaybackController::getTrackingTurnValue() {
    MatchData* match = matchData();
    return std::to_string(match ? match->currentStreak : 0);
}
