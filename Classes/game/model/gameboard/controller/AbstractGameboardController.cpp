/*
 * Gives gameboard controllers their shared behaviour: pausing, results, trips to the host app's
 * dialogs and tracking. Board notifications arrive through one table of handlers, and most
 * handlers do nothing unless m_active is set. A trip to the shop, chat or language choice pauses
 * the board first, and the host's callback lifts the pause again. A win or loss is stored in the
 * model at once, and the results screen follows from the scheduler after m_resultsDelay. The
 * model, with its state set, has to be in place before start, because start picks the tracking
 * page from it.
 */
#include "game/model/gameboard/controller/AbstractGameboardController.h"

#include <boost/shared_ptr.hpp>

#include "Helpers/TRQBridgeGameToApp.h"
#include "Helpers/TRQJson.h"
#include "Helpers/TRQJsonObject.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardNotification.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/view/screens/gameboard/AbstractGameboardScreen.h"

namespace {

using Handler = void (AbstractGameboardController::*)(cocos2d::Ref*);

struct Observation {
    const char* name;
    Handler handler;
};

// Constructor and destructor both walk this table, so a row added here is registered and removed
// without further code. The handlers are virtual, so a call through these pointers reaches a
// subclass's override; a subclass that also registers the same name would be called twice.
const Observation kObservations[] = {
    {GameboardNotificationNames::BackButton, &AbstractGameboardController::onBackButton},
    {GameboardNotificationNames::Pause, &AbstractGameboardController::onPause},
    {GameboardNotificationNames::Unpause, &AbstractGameboardController::onUnpause},
    {GameboardNotificationNames::PauseForTrash, &AbstractGameboardController::onPauseForTrash},
    {GameboardNotificationNames::UnpauseForTrash, &AbstractGameboardController::onUnpauseForTrash},
    {GameboardNotificationNames::ShowInfo, &AbstractGameboardController::onShowInfo},
    {GameboardNotificationNames::ShowChat, &AbstractGameboardController::onShowChat},
    {GameboardNotificationNames::QuitGame, &AbstractGameboardController::onBackToApp},
    {GameboardNotificationNames::DrawingPlaybackDone, &AbstractGameboardController::onDrawingPlaybackDone},
};

constexpr float kResultsDelay = 3.0f;
constexpr float kResultsDelayAfterPlayback = 1.0f;
// These go into the model's result, where 0 stands for a turn not yet decided.
constexpr int32_t kResultWon = 1;
constexpr int32_t kResultLost = 2;

TRQBridgeGameToApp* bridge() {
    return TRQBridgeGameToApp::getBridge();
}

cocos2d::__NotificationCenter* notifications() {
    return cocos2d::__NotificationCenter::getInstance();
}

}  // namespace

AbstractGameboardController::AbstractGameboardController() {
    for (const Observation& observation : kObservations) {
        notifications()->addObserver(this, static_cast<cocos2d::SEL_CallFuncO>(observation.handler),
                                     observation.name, nullptr);
    }
}

AbstractGameboardController::~AbstractGameboardController() {
    // The scheduler does not keep its targets alive; a pending results call must not outlive us.
    cocos2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    // The notification center does not retain its observers either, so a name left registered
    // would call into a destroyed controller.
    for (const Observation& observation : kObservations)
        notifications()->removeObserver(this, observation.name);
}

void AbstractGameboardController::setGameboardModel(GameboardModel* model) {
    m_gameboardModel = model;
}

// Resets what the previous round may have left behind, such as the 1 second delay set by a
// finished playback. It touches neither m_active nor m_paused; a subclass sets itself active after
// this call.
void AbstractGameboardController::start(bool) {
    m_pausedForTrash = false;
    m_fastPlay = false;
    m_resultsDelay = kResultsDelay;
    doStartupTracking();
}

void AbstractGameboardController::end() {}

int AbstractGameboardController::getTotalTime() {
    return m_totalTime;
}

void AbstractGameboardController::processDrawingCommand(DrawingCommand*) {}

void AbstractGameboardController::processGuessingCommand(GuessingCommand*) {}

void AbstractGameboardController::awardSoftCurrency(int amount, const std::string& reason) {
    bridge()->grantCurrentUserCurrency("soft", amount, reason);
}

void AbstractGameboardController::awardHardCurrency(int amount, const std::string& reason) {
    bridge()->grantCurrentUserCurrency("hard", amount, reason);
}

// Runs from the scheduler and reads the result when it fires, not when it was scheduled. Only a
// stored loss shows the failure screen; any other value, or no model, shows success.
void AbstractGameboardController::showGameResultsScreen(float) {
    if (!m_screen) return;
    if (m_gameboardModel && m_gameboardModel->getResult() == kResultLost) {
        m_screen->showFail();
    } else {
        m_screen->showSuccess();
    }
}

void AbstractGameboardController::continueByGameMode(int mode) {
    if (!m_gameboardModel) return;
    switch (mode) {
        case 1:
            m_gameboardModel->setState(GameboardModel::STATE_WORD_SELECT, true, true);
            break;
        case 2:
            m_gameboardModel->setState(GameboardModel::STATE_GUESSING, false, true);
            break;
        case 3:
            m_gameboardModel->setState(GameboardModel::STATE_PLAYBACK, false, true);
            break;
        default:
            break;
    }
}

void AbstractGameboardController::showShop(int first, int second) {
    if (!m_active) return;
    // Pausing comes before the bridge call so that the board already stands still when the shop
    // opens; onBackFromShop lifts the pause.
    onPause(nullptr);
    bridge()->showShop(first, second, [this](const std::string& text) { onBackFromShop(text); });
}

void AbstractGameboardController::onShowWin() {
    showResult(kResultWon);
}

void AbstractGameboardController::onShowLose() {
    showResult(kResultLost);
}

// Only the first of a win and a loss counts.
void AbstractGameboardController::showResult(int32_t result) {
    // A win stores 1, so a loss reported during the delay finds a result other than 0 and returns.
    // The result has to be 0 again before the next turn can be decided.
    if (!m_active || !m_gameboardModel || m_gameboardModel->getResult() != 0) return;
    m_gameboardModel->setResult(result);
    // The delay is passed as the interval with a repeat of 0, which makes the call run once, after
    // m_resultsDelay seconds.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        static_cast<cocos2d::SEL_SCHEDULE>(&AbstractGameboardController::showGameResultsScreen), this,
        m_resultsDelay, 0, 0.0f, false);
}

void AbstractGameboardController::onBackButton(cocos2d::Ref*) {}

// The pause is a flag, not a count: after two pauses a single unpause lets the board run again.
void AbstractGameboardController::onPause(cocos2d::Ref*) {
    if (m_active) m_paused = true;
}

void AbstractGameboardController::onUnpause(cocos2d::Ref*) {
    if (m_active) m_paused = false;
}

void AbstractGameboardController::onUnpauseBind(const std::string&) {
    onUnpause(nullptr);
}

// Kept apart from m_paused, so that the end of a trash does not lift a pause set by the shop or
// chat, nor the other way round.
void AbstractGameboardController::onPauseForTrash(cocos2d::Ref*) {
    if (m_active) m_pausedForTrash = true;
}

void AbstractGameboardController::onUnpauseForTrash(cocos2d::Ref*) {
    if (m_active) m_pausedForTrash = false;
}

void AbstractGameboardController::onShowInfo(cocos2d::Ref*) {
    if (m_active && m_screen) m_screen->showGameInfo();
}

void AbstractGameboardController::onShowChat(cocos2d::Ref*) {
    if (!m_active) return;
    onPause(nullptr);
    std::string partner;
    const GameboardModel::State state =
        m_gameboardModel ? m_gameboardModel->getState() : GameboardModel::STATE_NONE;
    // The free-draw and daily boards have no opponent to chat with.
    const bool solo = state == GameboardModel::STATE_FREE_DRAW ||
                      state == GameboardModel::STATE_DAILY_GUESS || state == GameboardModel::STATE_DAILY_DRAW;
    // With no model or no other user the partner stays empty, and the chat is opened all the same.
    if (!solo && m_gameboardModel && m_gameboardModel->getOtherUser()) {
        partner = std::to_string(m_gameboardModel->getOtherUser()->GetUserID());
    }
    bridge()->showChat(partner, [this](const std::string& text) { onUnpauseBind(text); });
}

void AbstractGameboardController::onBackFromShop(const std::string&) {
    // The pause is lifted before the post, so observers of ReturnFromShop already find an active
    // controller running.
    onUnpause(nullptr);
    notifications()->postNotification(GameboardNotificationNames::ReturnFromShop);
}

void AbstractGameboardController::onShowLocale(cocos2d::Ref*) {
    if (!m_active) return;
    onPause(nullptr);
    bridge()->setLanguage([this](const std::string& text) { onLocaleChange(text); });
}

void AbstractGameboardController::onLocaleChange(const std::string& text) {
    onUnpause(nullptr);
    boost::shared_ptr<TRQJsonObject> answer = TRQJson::parseJsonStringWithRootObject(text);
    GameboardNotification notification;
    // An answer that does not parse is still announced, with text4 left empty, so observers must
    // cope with an empty locale.
    if (answer) notification.text4 = answer->getString("locale");
    notifications()->postNotification(GameboardNotificationNames::LocaleChange, &notification);
}

void AbstractGameboardController::onBackToApp(cocos2d::Ref*) {
    if (!m_active) return;
    // The base version of setConfirmationStrings returns false, so by default the board is left at
    // once. A subclass that returns true gets the dialog, and leaving then waits for
    // onBackToAppConfirm.
    if (setConfirmationStrings()) {
        bridge()->showConfirmation([this](const std::string& text) { onBackToAppConfirm(text); }, false,
                                   m_confirmationTitle, m_confirmationOk, m_confirmationCancel);
        return;
    }
    trackAction(LocalizationManager::GetInstance()->GetLanguageString("start_game_screen.back"), false);
    returnToNativeMenu();
    end();
}

void AbstractGameboardController::onBackToAppConfirm(const std::string& text) {
    // Checked again because the controller may have ended while the dialog was open.
    if (!m_active) return;
    boost::shared_ptr<TRQJsonObject> answer = TRQJson::parseJsonStringWithRootObject(text);
    if (!answer || !answer->getBool("confirmed")) return;
    returnToNativeMenu();
    end();
}

void AbstractGameboardController::onDrawingPlaybackDone(cocos2d::Ref*) {
    // Only results scheduled from now on use the shorter delay; a call already waiting keeps its
    // own.
    if (m_active) m_resultsDelay = kResultsDelayAfterPlayback;
}

// Borrows the tracking page for one action and puts the former page back, so that later actions
// are not counted under the tutorial.
void AbstractGameboardController::trackTutorialAction(const std::string& action) {
    const std::string page = bridge()->getTrackingPage();
    bridge()->setTrackingPage("tutorial");
    trackAction(action, false);
    bridge()->setTrackingPage(page);
}

// With an item id of 42, the action "pass" is sent as "pass/42", or as "pass" without the word. A
// string literal as second argument would select this bool overload, so values for the other one
// must be std::string.
void AbstractGameboardController::trackAction(const std::string& action, bool withWord) {
    bridge()->trackAction(withWord ? action + "/" + getTrackingWordValue() : action, 0);
}

void AbstractGameboardController::trackAction(const std::string& action, const std::string& value) {
    bridge()->trackAction(action + "/" + value, 0);
}

std::string AbstractGameboardController::getTrackingWordValue() {
    if (!m_gameboardModel) return {};
    const WordListItem& item = m_gameboardModel->getWordItem();
    // A word without a valid list item has no usable id, so its text is sent instead.
    return item.isValid ? std::to_string(item.id) : m_gameboardModel->getWord();
}

std::string AbstractGameboardController::getTrackingTimeValue() {
    return std::to_string(getTotalTime());
}

std::string AbstractGameboardController::getTrackingTurnValue() {
    return {};
}

void AbstractGameboardController::togglePause() {
    m_paused = !m_paused;
}

void AbstractGameboardController::setPause(bool paused) {
    if (m_active) m_paused = paused;
}

void AbstractGameboardController::setFastPlay(bool fastPlay) {
    m_fastPlay = fastPlay;
}

// The return value tells onBackToApp whether to ask first. An override can call this for the
// button texts, set its own title and return true.
bool AbstractGameboardController::setConfirmationStrings() {
    m_confirmationTitle.clear();
    m_confirmationOk = bridge()->getLocalizedString("Game", "COMMON_OK");
    m_confirmationCancel = bridge()->getLocalizedString("Game", "COMMON_CANCEL");
    return false;
}

GameboardModel* AbstractGameboardController::getGameboardModel() const {
    return m_gameboardModel;
}

void AbstractGameboardController::notifyDrawingProcessorError() {
    bridge()->showError(bridge()->getLocalizedString("Game", "ERROR_DRAWINGDATA_INVALID"));
}

void AbstractGameboardController::doStartupTracking() {
    const GameboardModel::State state =
        m_gameboardModel ? m_gameboardModel->getState() : GameboardModel::STATE_NONE;
    bridge()->setTrackingPage(getTrackingKingdom(state));
}

std::string AbstractGameboardController::getTrackingKingdom(GameboardModel::State state) {
    switch (state) {
        case GameboardModel::STATE_DRAWING:
            return "matchwordselect";
        case GameboardModel::STATE_GUESSING:
            return "matchguess";
        case GameboardModel::STATE_PLAYBACK:
            return "matchplayback";
        case GameboardModel::STATE_FEED_PLAYBACK:
            return "feedplayback";
        case GameboardModel::STATE_FREE_DRAW:
            return "freedraw";
        case GameboardModel::STATE_DAILY_GUESS:
            return "dailyguess";
        case GameboardModel::STATE_DAILY_DRAW:
            return "dailydraw";
        case GameboardModel::STATE_QUEUED_GUESS:
            return "queuedguess";
        case GameboardModel::STATE_GUESS_CHALLENGE:
            return "guesschallenge";
        case GameboardModel::STATE_BLITZQUIZ:
            return "blitzquiz";
        // States without a page of their own, STATE_NONE among them, give an empty name, which
        // doStartupTracking passes on as it is.
        default:
            return {};
    }
}

// Changes dt in place: 0.15 stays as it is, while 0.5 becomes about 0.0167.
void AbstractGameboardController::clampDeltaTime(float& dt) {
    if (dt > 0.2f) dt = 1.0f / 60;
}

// The game controller's return relays a plain return to the host's menu.
void AbstractGameboardController::returnToNativeMenu() {
    bridge()->returnToMenu();
}
