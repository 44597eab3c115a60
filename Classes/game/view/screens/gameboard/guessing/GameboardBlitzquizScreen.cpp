/*
 * Runs the timed board on top of the guessing screen's layout. onNextDrawingReady goes through
 * setUpGuess, which comes back to createInfoView here for the timer and leaves the controller
 * paused; OnTapToStart then starts a weekly timer and sets _replaying. That flag decides whether a
 * popup may pause and resume the controller, and drawingComplete or the next drawing clears it.
 * Solving, failing and giving up pass through handOverTimer, which gives the time to
 * BlitzquizManager. Popups and the back key first check whether the result scene is running,
 * because they must then act there.
 */
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"

#include <new>

#include "2d/Scene.h"
#include "AdManager.h"
#include "BlitzquizManager.h"
#include "ContinueLater.h"
#include "Game.h"
#include "PushNotificationManager.h"
#include "Spinner.h"
#include "UserManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/NotificationCenter.h"
#include "game/model/Model.h"
#include "game/model/UserData.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/guessing/GameboardBlitzquizController.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/gameboard/DrawingTitleBar.h"
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/PageTear.h"
#include "game/view/screens/gameboard/TileRackV2.h"

namespace {

GameboardModel* bqScreenBoard() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

AbstractGameboardController* bqScreenController() {
    GameboardModel* model = bqScreenBoard();
    return model != nullptr ? model->getCurrentController() : nullptr;
}

// The result scene pushed over the board, when it is the scene running.
cocos2d::Scene* bqRunningResultScene() {
    cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
    return running != nullptr && running->getTag() == GameboardGuessingScreen::kResultSceneTag ? running
                                                                                               : nullptr;
}

// Gives the stored time for the current challenge, or 0 without a local user, so the timer then
// counts from the start.
int bqGuessTimeMetric() {
    UserData* user = UserManager::GetInstance()->GetLocalUserData();
    BlitzquizManager* manager = BlitzquizManager::GetInstance();
    return user != nullptr ? user->GetBlitzquizMetric(manager->GetCurrentChallengeId(), "guessTime", 0) : 0;
}

}  // namespace

GameboardBlitzquizScreen* GameboardBlitzquizScreen::create() {
    auto* screen = new (std::nothrow) GameboardBlitzquizScreen();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

bool GameboardBlitzquizScreen::init() {
    if (!GameboardGuessingScreen::init()) return false;
    _showsCategory = false;
    _controls->enableAllButtons(false);
    _controls->setShowFFButton(true);
    _replaying = false;
    return true;
}

// The bar belongs to the info view, which every setUpGuess replaces, so it is fetched on each use
// and not kept.
DrawingTitleBar* GameboardBlitzquizScreen::getTitleBar() const {
    return _infoView != nullptr ? _infoView->GetTitleBar() : nullptr;
}

// The flag is cleared before the set-up pauses the controller. Were it still true, closing the
// continue-later popup would resume a board that is waiting for its tap.
void GameboardBlitzquizScreen::onNextDrawingReady() {
    _replaying = false;
    setUpGuess();
}

// The timer shows the time of the earlier attempts at a weekly drawing; bonus drawings are not timed.
void GameboardBlitzquizScreen::createInfoView() {
    _infoView = GameboardGuessingInfoView::create(GameboardGuessingInfoView::kTimedMode);
    replaceInfoView(_infoView);
    if (DrawingTitleBar* bar = getTitleBar()) {
        // Modes other than weekly and bonus, such as ModeEvent, match neither branch and keep the
        // timer as the new view made it.
        const int mode = BlitzquizManager::GetInstance()->GetChallengeMode();
        if (mode == BlitzquizManager::ModeWeekly) {
            bar->SetTimerTime(bqGuessTimeMetric());
            bar->ShowTimer(true);
        } else if (mode == BlitzquizManager::ModeBonus) {
            bar->ResetTimer();
            bar->ShowTimer(false);
        }
    }
    AdManager::ShowBanner();
}

// Replaces the base's question with a notification, so no popup opens and this method pauses
// nothing.
void GameboardBlitzquizScreen::onSkipTapped() {
    cocos2d::__NotificationCenter::getInstance()->postNotification(GameboardNotificationNames::Pass);
}

void GameboardBlitzquizScreen::OnTapToStart() {
    GameboardGuessingScreen::OnTapToStart();
    if (DrawingTitleBar* bar = getTitleBar()) {
        const int mode = BlitzquizManager::GetInstance()->GetChallengeMode();
        if (mode == BlitzquizManager::ModeWeekly) {
            bar->StartTimer();
        } else if (mode == BlitzquizManager::ModeBonus) {
            bar->ResetTimer();
            bar->ShowTimer(false);
        }
    }
    // From here a popup on the board pauses the controller, and closing it with a no resumes it.
    _replaying = true;
}

// A hidden timer stays stopped: a bonus drawing's, or one already handed over.
void GameboardBlitzquizScreen::pauseTimer(bool paused) {
    DrawingTitleBar* bar = getTitleBar();
    if (bar == nullptr) return;
    if (paused) {
        bar->StopTimer();
    } else if (bar->isTimerShown()) {
        bar->StartTimer();
    }
}

void GameboardBlitzquizScreen::handOverTimer() {
    DrawingTitleBar* bar = getTitleBar();
    if (bar == nullptr) return;
    // Stopped before it is read, so the value handed over no longer counts up. Hiding it also
    // makes a later pauseTimer(false) leave it stopped.
    bar->StopTimer();
    bar->ShowTimer(false);
    BlitzquizManager::GetInstance()->SetTimeTakenForGuess(static_cast<unsigned>(bar->GetTimerTime()));
}

void GameboardBlitzquizScreen::showCorrectGuess() {
    GameboardGuessingScreen::showCorrectGuess();
    handOverTimer();
}

void GameboardBlitzquizScreen::OnGiveUp() {
    handOverTimer();
}

void GameboardBlitzquizScreen::enableFFButton(bool on) {
    _controls->enableFastForwardBtn(on);
}

// An instant completion ends the replay too, so popups opened afterwards leave the controller's
// pause state alone.
void GameboardBlitzquizScreen::drawingComplete(bool instant) {
    GameboardGuessingScreen::drawingComplete(instant);
    _replaying = false;
}

void GameboardBlitzquizScreen::doPageTearSuccess() {
    // The callback captures this screen, which must outlive the animation. The tear is removed and
    // the board told it is disappearing before the result scene covers it.
    PageTear::Run(this, true, [this](int code) {
        PageTear::Remove(this);
        screenWillDisappear();
        pushResultScene(code);
    });
}

// The back key is heard by the game scene only: the result scene passes it to this board, so that the
// player can leave from there too.
void GameboardBlitzquizScreen::pushResultScene(int code) {
    PageTear::Finish(this, code, kResultSceneTag);
    cocos2d::Scene* scene = bqRunningResultScene();
    // The director swaps scenes at the start of a frame, so a scene pushed just now is still the
    // next scene and not the running one. Both are checked, and the next one wins.
    cocos2d::Scene* next = cocos2d::Director::getInstance()->getNextScene();
    if (next != nullptr && next->getTag() == kResultSceneTag) scene = next;
    if (scene == nullptr) return;
    auto* keys = cocos2d::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](cocos2d::EventKeyboard::KeyCode key, cocos2d::Event*) {
        if (key == cocos2d::EventKeyboard::KeyCode::KEY_BACK) backButtonHandler(nullptr);
    };
    // The listener is bound to the result scene and goes with it. The board captured by the
    // handler must live at least as long.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
}

// Goes straight to the result with the fixed code, where the base runs the tear animation first.
void GameboardBlitzquizScreen::showSuccess() {
    handOverTimer();
    PageTear::Finish(this, PageTear::kCorrectGuessCode, kResultSceneTag);
}

void GameboardBlitzquizScreen::showFail() {
    _tileRack->setIsInteractive(false);
    _controls->setIsInteractive(false);
    handOverTimer();
    PageTear::Finish(this, PageTear::kFailedGuessCode, kResultSceneTag);
}

void GameboardBlitzquizScreen::showGiveUpPopup() {
    // Over the results the popup is a child of that scene, found by tag, and pauses nothing. On
    // the board it is found by name. In both places an open popup blocks a second one.
    if (cocos2d::Scene* results = bqRunningResultScene()) {
        if (results->getChildByTag(kScenePopupTag) != nullptr) return;
        ContinueLater* popup = ContinueLater::create();
        if (popup == nullptr) return;
        popup->SetCallback([this](void* result) { OnPopupClosed(result); });
        results->addChild(popup, kScenePopupZOrder, kScenePopupTag);
        return;
    }
    if (getChildByName(kGiveUpPopupName) != nullptr) return;
    ContinueLater* popup = ContinueLater::create();
    if (popup == nullptr) return;
    popup->SetCallback([this](void* result) { OnPopupClosed(result); });
    addChild(popup, kPopupZOrder, kGiveUpPopupName);
    // Before the tap the controller is already paused by setUpGuess, so only a running replay
    // needs pausing.
    if (_replaying && controller != nullptr) controller->setPause(true);
}

// A yes over the result scene leaves from there; a yes on the board gives the drawing up, unless its
// word was already found, which counts as no answer.
void GameboardBlitzquizScreen::OnPopupClosed(void* result) {
    // Null when the current controller is of another kind; a yes then counts without the check for
    // a found word.
    auto* timed = dynamic_cast<GameboardBlitzquizController*>(bqScreenController());
    // Read before popScene, since the steps after it still depend on where the question was asked.
    const bool overResults = bqRunningResultScene() != nullptr;
    if (result != nullptr && (overResults || timed == nullptr || !timed->isGuessTaken())) {
        GameboardModel* model = bqScreenBoard();
        if (overResults) cocos2d::Director::getInstance()->popScene();
        // An event goes back to its dashboard from either place, without the notification popup
        // and without giveUp.
        if (BlitzquizManager::GetInstance()->GetChallengeMode() == BlitzquizManager::ModeEvent) {
            model->setState(GameboardModel::STATE_CHALLENGE_DASHBOARD, true, true);
        } else {
            PushNotificationManager::ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ);
            if (overResults) {
                model->setState(GameboardModel::STATE_BLITZQUIZ_START, true, true);
            } else if (timed != nullptr) {
                timed->giveUp();
            }
        }
    } else if (_replaying && controller != nullptr) {
        // Reached by a no, and by a yes on the board after the word was found. Before the tap
        // _replaying is false and the board stays paused.
        controller->setPause(false);
    }
    if (drawingArea != nullptr) drawingArea->ReinitDrawingBrushes();
}

void GameboardBlitzquizScreen::backButtonHandler(cocos2d::Ref*) {
    cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
    // A popup in the running scene paused nothing, so removing it is enough.
    if (running != nullptr && running->getChildByTag(kScenePopupTag) != nullptr) {
        running->removeChildByTag(kScenePopupTag, true);
        return;
    }
    if (getChildByName(kGiveUpPopupName) != nullptr) {
        removeChildByName(kGiveUpPopupName, true);
        // The board's popup may have paused the replay, so the back key is reported as a no, which
        // resumes it.
        OnPopupClosed(nullptr);
        return;
    }
    showGiveUpPopup();
}

void GameboardBlitzquizScreen::screenWillAppear() {
    Game::kd_debug_ts_end("BlitzquizDrawing");
    if (isReturningFromShop()) {
        linkController();
        return;
    }
    // Calls the base's base on purpose: the guessing screen's version would run setUpGuess at
    // once, while here the controller lays out its pending drawing.
    AbstractGameboardScreen::screenWillAppear();
    linkController();
    if (auto* timed = dynamic_cast<GameboardBlitzquizController*>(controller))
        timed->layOutPendingDrawing(this);
}

void GameboardBlitzquizScreen::screenDidAppear() {
    Spinner::GetInstance()->HideSpinner();
    if (bqScreenBoard()->getReturningFromShop()) {
        resumeAfterShop();
    } else {
        AbstractGameboardScreen::screenDidAppear();
    }
    if (drawingArea != nullptr) drawingArea->ReinitDrawingBrushes();
}

void GameboardBlitzquizScreen::resumeAfterShop() {
    if (drawingArea != nullptr) drawingArea->RestartDrawingScheduler();
    bqScreenBoard()->setReturningFromShop(false);
}

void GameboardBlitzquizScreen::screenWillDisappear() {
    // A trip to the shop leaves the controls on and the board as it was, ready to be resumed.
    if (isReturningFromShop()) return;
    _controls->setIsInteractive(false);
    AbstractGameboardScreen::screenWillDisappear();
}

void GameboardBlitzquizScreen::screenDidDisappear() {
    if (!isReturningFromShop()) AbstractGameboardScreen::screenDidDisappear();
    removeChildByTag(kResultSceneTag, true);
    _controls->reset();
    _controls->enableAllButtons(false);
    _controls->setVisible(false);
    // Reads the model again, so the pointer follows whichever controller is current by now, or
    // becomes null.
    linkController();
}
