#include "game/model/gameboard/controller/GameboardDrawingController.h"

#include <sys/time.h>

#include <algorithm>

#include <boost/make_shared.hpp>

#include "CurrencyManager.h"
#include "GameDataManager.h"
#include "Spinner.h"
#include "VGameData.h"
#include "VirusGameManager.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/GameData.h"
#include "game/model/MatchData.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/DrawingSubmission.h"
#include "game/model/gameboard/history/DrawingHistoryModel.h"
#include "game/model/gameboard/history/DrawingHistoryStep.h"
#include "game/model/gameboard/processing/DrawingAutoRecovery.h"
#include "game/model/gameboard/processing/DrawingCommand.h"
#include "game/model/gameboard/processing/DrawingParser.h"
#include "game/model/gameboard/processing/DrawingRecorder.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

namespace {

using Handler = void (GameboardDrawingController::*)(cocos2d::Ref*);

struct Observation {
    const char* name;
    Handler handler;
};

const Observation kObservations[] = {
    {GameboardNotificationNames::TapToStart, &GameboardDrawingController::onIntroComplete},
    {GameboardNotificationNames::SelectWord, &GameboardDrawingController::onWordSelected},
    {GameboardNotificationNames::SubmitDrawingTest, &GameboardDrawingController::onSubmitTest},
};

constexpr uint32_t kPenDown = 4;
constexpr uint32_t kPenSize = 2;
constexpr uint32_t kTool = 14;
constexpr uint32_t kTrash = 12;

// The drawing time of the "done" report runs from here, the tap to start, to the send.
struct timeval DrawingStartTime = {0, 0};
// Only the first controller made hears the share save, with itself as sender filter.
bool saveObserverAdded = false;

cocos2d::__NotificationCenter* notifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

cocos2d::Scheduler* scheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

DrawingHistoryModel* history() {
    return Model::sharedModel()->get<DrawingHistoryModel>(Model::DRAWING_HISTORY);
}

}  // namespace

GameboardDrawingController* GameboardDrawingController::create() {
    return new GameboardDrawingController();
}

GameboardDrawingController::GameboardDrawingController() : submission(std::make_unique<DrawingSubmission>()) {
    for (const Observation& observation : kObservations) {
        notifications()->addObserver(this, static_cast<cocos2d::SEL_CallFuncO>(observation.handler),
                                     observation.name, nullptr);
    }
    if (saveObserverAdded) return;
    notifications()->addObserver(
        this,
        static_cast<cocos2d::SEL_CallFuncO>(&GameboardDrawingController::onSaveDrawingToPhoneForShareSuccess),
        GameboardNotificationNames::SaveDrawingForShareSaveSuccess, this);
    saveObserverAdded = true;
}

GameboardDrawingController::~GameboardDrawingController() {
    scheduler()->unscheduleUpdate(this);
    for (const Observation& observation : kObservations)
        notifications()->removeObserver(this, observation.name);
    notifications()->removeObserver(this, GameboardNotificationNames::SaveDrawingForShareSaveSuccess);
}

// --- Entering and leaving the turn ---

void GameboardDrawingController::start(bool animate) {
    if (m_gameboardModel && m_gameboardModel->getReturningFromShop()) {
        m_active = true;
        ScreenManager::sharedManager()->pushScreen(ScreenID::GAMEBOARD_DRAWING, animate);
        showBoardAgainOverShop();
        setPause(false);
        return;
    }
    AbstractGameboardController::start(animate);
    m_totalTime = 0;
    m_active = true;
    m_paused = true;
    submission->Reset();

    GameData* game = GameDataManager::GetInstance()->GetActiveGameData();
    if (!game) game = VirusGameManager::GetInstance()->GetActiveVGameData();
    const std::string gameId = game ? game->GetGameKey() : std::string();
    const std::string otherUser = game ? std::to_string(game->GetOtherUser()->UserID) : std::string();
    const std::string coins = std::to_string(CurrencyManager::GetInstance()->getCoinCount());
    XTracker::GetTracker()->LogCount("yon_qst", "game_draw", "game_start", gameId.c_str(), coins.c_str(),
                                     otherUser.c_str(), CurrencyManager::GetInstance()->getBombCount());
    // Before the board shows: a kept drawing brings its word to the title.
    startAutoRecovery(game);

    ScreenManager::sharedManager()->pushScreen(ScreenID::GAMEBOARD_DRAWING, animate);
}

// A shop shown as a scene of its own leaves the board on top of the screen stack, so the push above
// changes nothing; the board is then told it shows again, as a push would have told it.
void GameboardDrawingController::showBoardAgainOverShop() {
    if (!m_screen || !m_gameboardModel->getReturningFromShop()) return;
    INavigationController* stack = ScreenManager::sharedManager()->getNavController();
    if (stack && stack->getCurrentNode() == m_screen) m_screen->screenWillAppear();
}

void GameboardDrawingController::end() {
    if (m_gameboardModel && m_gameboardModel->getReturningFromShop()) return;
    m_active = false;
    endAutoRecovery();
    if (recorder) recorder->stopRecording();
    scheduler()->unscheduleUpdate(this);
    if (DrawingHistoryModel* steps = history()) steps->clearHistory();
    VirusGameManager::GetInstance()->EndActiveVGame(false);
    GameDataManager::GetInstance()->SetActiveGameID("");
}

// --- The turn's notifications ---

void GameboardDrawingController::onWordSelected(cocos2d::Ref*) {
    if (!m_active) return;
    wordSelected = true;
    recorder = m_gameboardModel->getDrawingRecorder();
    recorder->setGameState(m_gameboardModel->getState());
    m_active = true;
    m_paused = false;
    scheduler()->unscheduleUpdate(this);
    scheduler()->scheduleUpdate(this, 0, false);
}

void GameboardDrawingController::onIntroComplete(cocos2d::Ref*) {
    if (!m_active || !wordSelected) return;
    m_paused = false;
    startDrawingRecorder();
    if (m_screen) m_screen->OnTapToStart();
    notifications()->postNotification(GameboardNotificationNames::ShowInfo);
    trackAction("start", false);
}

void GameboardDrawingController::onSubmitTest(cocos2d::Ref*) {
    if (!m_active || submission->IsSending()) return;
    submission->Submit(screenCanvas(), DrawingStartTime);
    // The file keeps what is sent, a trash finished by the send included, until the stored drawing
    // deletes it; nothing written later brings it back.
    if (autoRecovery) autoRecovery->saveAutosave();
    autoRecovery.reset();
}

void GameboardDrawingController::onSaveDrawingToPhoneForShareSuccess(cocos2d::Ref*) {
    Spinner::GetInstance()->HideSpinner();
}

// --- Recording ---

void GameboardDrawingController::startDrawingRecorder() {
    gettimeofday(&DrawingStartTime, nullptr);
    const bool resumed = resumeRecoveredDrawing();
    if (!resumed) {
        recorder->startRecording();
        recorder->recordCurrWord(m_gameboardModel->getWord());
        recorder->recordCurrCategory(m_gameboardModel->getCategory());
        recorder->recordCurrValues(m_gameboardModel->getWordDifficulty(), m_gameboardModel->getWordValue());
        recorder->recordDrawingWord();
    }
    // Taken after the word block, so that no undo can take the word out of the track.
    addSnapshotStep(DrawingHistoryStep::RECORDING_STARTED);
    DrawingArea* canvas = screenCanvas();
    if (canvas && resumed) {
        // The track is whole at once; the canvas draws the kept drawing a frame's share at a time and
        // takes touches once it shows all of it.
        canvas->beginRestoringDrawing();
        feedRestoredDrawing();
    } else {
        drawingToRestore.reset();
        if (canvas) canvas->setIsInteractive(true);
    }
    GameboardNotification interactive;
    interactive.flag = true;
    notifications()->postNotification(GameboardNotificationNames::DrawingInteractivityToggle, &interactive);
}

void GameboardDrawingController::processDrawingCommand(DrawingCommand* command) {
    if (!command || !recorder || restoringDrawing) return;
    if (command->type == kPenDown) addSnapshotStep(DrawingHistoryStep::PEN_DOWN);
    recorder->recordCommand(command);
    // The step stored is from before the trashed page's last stroke: undoing it would give back one
    // stroke of a page the canvas has cleared.
    if (command->type == kTrash) {
        if (DrawingHistoryModel* steps = history()) steps->clearHistory();
    }
    if (autoRecovery) autoRecovery->onCommandRecorded(command);
    if (command->type == kPenSize) m_gameboardModel->setCurrentToolSize(command->penSize);
    if (command->type == kTool) m_gameboardModel->setCurrentTool(command->toolId);
}

void GameboardDrawingController::addSnapshotStep(int kind) {
    auto step = boost::make_shared<DrawingHistoryStep>();
    step->kind = kind;
    step->state.reset(recorder->getCurrentState());
    addStepToHistory(step);
}

void GameboardDrawingController::addStepToHistory(boost::shared_ptr<DrawingHistoryStep> step) {
    if (DrawingHistoryModel* steps = history()) steps->addStep(step);
}

void GameboardDrawingController::undo() {
    undoStroke();
}

bool GameboardDrawingController::undoStroke() {
    DrawingHistoryModel* steps = history();
    boost::shared_ptr<DrawingHistoryStep> step = steps ? steps->getUndoStep() : nullptr;
    if (!step || !step->state || !recorder) return false;
    recorder->restoreRecorderState(step->state.get());
    // The file holds what the canvas shows: the stroke taken back does not come back after a restart.
    if (autoRecovery) autoRecovery->saveAutosave();
    // The step of the recording's start holds the track as it stands: no stroke was taken back.
    return step->kind == DrawingHistoryStep::PEN_DOWN;
}

// --- Auto-recovery ---

void GameboardDrawingController::startAutoRecovery(const GameData* game) {
    endAutoRecovery();
    if (!game || !m_gameboardModel) return;
    const int number = DrawingSubmission::AutosaveNumber(*game);
    autoRecovery = std::make_unique<DrawingAutoRecovery>();
    autoRecovery->setDrawingRecorder(m_gameboardModel->getDrawingRecorder());
    autoRecovery->setDrawingId(game->GetGameKey(), number);
    recoveredDrawing.reset(DrawingAutoRecovery::getDrawingTrack(game->GetGameKey(), number));
    if (!recoveredDrawing || recoveredDrawing->getWord().empty()) return;
    // The kept drawing is of the word chosen when it was drawn; this turn's offer may have differed.
    m_gameboardModel->setWord(recoveredDrawing->getWord());
    m_gameboardModel->setCategory(recoveredDrawing->getCategory());
    m_gameboardModel->setWordDifficulty(recoveredDrawing->getDifficultyClass());
    m_gameboardModel->setWordValue(recoveredDrawing->getDifficulty());
}

void GameboardDrawingController::endAutoRecovery() {
    autoRecovery.reset();
    recoveredDrawing.reset();
    drawingToRestore.reset();
}

bool GameboardDrawingController::resumeRecoveredDrawing() {
    drawingToRestore = std::move(recoveredDrawing);
    if (drawingToRestore && DrawingAutoRecovery::resumeRecording(*drawingToRestore, *recorder)) return true;
    drawingToRestore.reset();
    return false;
}

// The kept drawing reaches the canvas a frame's work at a time, as a replay feeds its board, so that
// no frame takes the whole of a drawing full of ink; the last share lets the canvas take touches once
// it has drawn it.
void GameboardDrawingController::feedRestoredDrawing() {
    DrawingArea* canvas = screenCanvas();
    if (!drawingToRestore || !canvas) {
        drawingToRestore.reset();
        return;
    }
    DrawingParser::Commands commands;
    drawingToRestore->step(0, commands, true, DrawingParser::kFrameWork);
    // The end of the kept track is not the end of the drawing.
    commands.erase(std::remove_if(commands.begin(), commands.end(),
                                  [](const auto& command) {
                                      return command->type == DrawingCommand::END_OF_TRACK ||
                                             command->type == DrawingCommand::DRAWING_ERROR;
                                  }),
                   commands.end());
    restoringDrawing = true;
    m_screen->processRemoteDrawingCommands(commands, true);
    restoringDrawing = false;
    if (drawingToRestore->getIsPlaying()) return;
    drawingToRestore.reset();
    canvas->takeTouchesOnceRestored();
}

void GameboardDrawingController::update(float dt) {
    if (!m_active || m_paused) return;
    if (drawingToRestore) feedRestoredDrawing();
    if (m_totalTime == 0) clampDeltaTime(dt);
    m_totalTime = static_cast<int32_t>(dt + static_cast<float>(m_totalTime));
    if (recorder) recorder->update(dt);
}

// --- Tracking and the screen ---

void GameboardDrawingController::trackAction(const std::string& action, bool withTime) {
    const std::string text = action + "/" + getTrackingWordValue() + "/" + getTrackingTurnValue();
    AbstractGameboardController::trackAction(withTime ? text + "/" + std::to_string(m_totalTime) : text,
                                             false);
}

std::string GameboardDrawingController::getTrackingTurnValue() {
    auto* registry = Model::sharedModel();
    MatchData* match =
        registry->hasInstance(Model::MATCH_DATA) ? registry->get<MatchData>(Model::MATCH_DATA) : nullptr;
    return std::to_string(match ? match->moveCount : 0);
}

void GameboardDrawingController::ReinitBrushTextures() {
    if (DrawingArea* canvas = screenCanvas()) canvas->ReinitDrawingBrushes();
}

DrawingArea* GameboardDrawingController::screenCanvas() const {
    return m_screen ? m_screen->getDrawingAreaNode() : nullptr;
}
