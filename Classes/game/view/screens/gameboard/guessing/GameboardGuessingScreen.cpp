/*
 * Assembles the guessing board and connects the rack and buttons in _controls, the canvas and the
 * current controller. init makes the parts that last as long as the screen; setUpGuess links the
 * controller, builds a new info view, lays out canvas and rack and leaves the controller paused
 * until the player starts. Commands from the controls pass through onLocalGuessingCommand to the
 * controller. Popups added with addPopup pause it, and OnPopupClosed resumes it. A return from the
 * shop skips set-up and teardown, so the guess in progress stays as it was.
 */
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"

#include <new>

#include "2d/Label.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "AdManager.h"
#include "BuyBomb.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GiveUp.h"
#include "GuessLaterPopup.h"
#include "ViewMetrics.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/NotificationCenter.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/guessing/GameboardGuessingController.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/screens/gameboard/GameboardGuessingInfoView.h"
#include "game/view/screens/gameboard/GuessingControls.h"
#include "game/view/screens/gameboard/PageTear.h"
#include "game/view/screens/gameboard/TileRackV2.h"

namespace {

const char* const kCategoryLabelName = "specialCategoryLabel";
const char* const kGiveUpName = "giveuppopup";
const char* const kGuessLaterName = "guesslaterpopup";
constexpr int kGuessingInfoMode = -1;
constexpr float kCategoryFontSize = 6;
// The canvas's scaling mode that fits a replayed drawing with one factor.
constexpr int kUniformScaling = 1;

GameboardModel* board() {
    return Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
}

AbstractGameboardController* currentController() {
    GameboardModel* model = board();
    return model != nullptr ? model->getCurrentController() : nullptr;
}

// Drops the alpha, because a node's setColor takes three channels.
cocos2d::Color3B rgb(const cocos2d::Color4B& colour) {
    return cocos2d::Color3B(colour.r, colour.g, colour.b);
}

}  // namespace

GameboardGuessingScreen* GameboardGuessingScreen::create() {
    auto* screen = new (std::nothrow) GameboardGuessingScreen();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

// The base lets go of the card.
GameboardGuessingScreen::~GameboardGuessingScreen() {
    // Balances the retain in init. The pointer is null when init failed before the controls were
    // made.
    if (_controls != nullptr) _controls->release();
}

GuessingControls* GameboardGuessingScreen::getGuessingControls() {
    return GuessingControls::create();
}

bool GameboardGuessingScreen::init() {
    if (!AbstractGameboardScreen::init()) return false;
    _skipSprite = cocos2d::Sprite::createWithSpriteFrameName("button_skip.png");
    // An empty sprite stands in for a missing frame, so the placing and the touch test below need
    // no null checks.
    if (_skipSprite == nullptr) _skipSprite = cocos2d::Sprite::create();
    // The corner of the part of the design the window shows: placed in the design's own corner, the
    // button lay above a wide window's top edge and past a squarer window's right edge.
    cocos2d::Director* director = cocos2d::Director::getInstance();
    const cocos2d::Size visible = director->getVisibleSize();
    const cocos2d::Vec2 corner = director->getVisibleOrigin() + cocos2d::Vec2(visible.width, visible.height);
    const cocos2d::Size skip = _skipSprite->getContentSize();
    // A sprite is placed by its centre, so one full size from the corner leaves a gap of half a
    // size. With the corner at (320, 440) and a 30 by 20 button the centre is (290, 420) and the
    // right edge 305, which is 15 short of the window's edge.
    _skipSprite->setPosition(corner.x - skip.width, corner.y - skip.height);
    addChild(_skipSprite);
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    // The listener covers the whole screen, so it must let touches through to the controls and
    // canvas.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](cocos2d::Touch* touch, cocos2d::Event*) { return onSkipTouched(touch); };
    _eventDispatcher->addEventListenerWithSceneGraphPriority(listener, this);
    _controls = getGuessingControls();
    // The screen keeps its own reference, so the controls outlive any removal from the container.
    _controls->retain();
    // The cast turns a pointer to a member of this class into one of a base class. Calling through
    // it is valid because the target passed along is this very screen.
    _controls->setGuessingTarget(this, static_cast<GuessingControls::CommandHandler>(
                                           &GameboardGuessingScreen::onLocalGuessingCommand));
    container->addChild(_controls);
    // The canvas starts at the visible rectangle's left edge: on windows narrower than the design's
    // shape the rest of the window's width is cut off.
    drawingPosition = ViewMetrics::_origin;
    // The opponent's drawing keeps its proportions: one scale for both sides (a blended fit drew
    // circles as ovals wherever the two canvases' shapes differ).
    scalingMode = kUniformScaling;
    return true;
}

bool GameboardGuessingScreen::onSkipTouched(cocos2d::Touch* touch) {
    // Acts on touch-down, not on release. The touch is in world points and the box in this
    // screen's points, so the two agree only while the screen is neither moved nor scaled.
    if (_skipSprite->getBoundingBox().containsPoint(touch->getLocation())) onSkipTapped();
    return true;
}

// The skip corner opens a give-up question of its own, which tells no one when it closes.
void GameboardGuessingScreen::onSkipTapped() {
    if (GiveUp* popup = GiveUp::create()) addChild(popup, kPopupZOrder);
}

// Links both ways: the screen takes the model's current controller, which may be null, and that
// controller is told which screen to drive.
void GameboardGuessingScreen::linkController() {
    controller = currentController();
    if (controller != nullptr) controller->setScreen(this);
}

void GameboardGuessingScreen::screenWillAppear() {
    // The board still holds the guess, so only the link is renewed; setUpGuess would lay the tiles
    // out afresh.
    if (isReturningFromShop()) {
        linkController();
        return;
    }
    AbstractGameboardScreen::screenWillAppear();
    setUpGuess();
}

void GameboardGuessingScreen::setUpGuess() {
    // The order matters. The controller is linked before it is paused, the info view exists before
    // layoutBoard asks it for limits, and the category label comes after the layout because it is
    // centred on the visible size found there.
    linkController();
    drawingArea->setIsInteractive(false);
    _controls->reset();
    _controls->enableAllButtons(false);
    createInfoView();
    layoutBoard();
    if (_showsCategory) createCategoryLabel();
    if (controller != nullptr) controller->setPause(true);
    _controls->setDrawingComplete(false);
    _controls->hidePlaybackControls();
    _controls->showPlaybackControls();
}

void GameboardGuessingScreen::createInfoView() {
    _infoView = GameboardGuessingInfoView::create(kGuessingInfoMode);
    replaceInfoView(_infoView);
    AdManager::ShowBanner();
}

// The canvas sits between the card's top and the rack; the rack goes right under the canvas.
void GameboardGuessingScreen::layoutBoard() {
    _tileRack = _controls->_tileRack;
    // The rack's height is the first lower limit; the info view's own limit replaces it below when
    // that is at least 1.
    setDAMinBottomPosition(static_cast<int>(_tileRack->getContentSize().height));
    // Zero means there is no info view or no usable limit, and the top limit then stays unchanged.
    const int top = _infoView != nullptr ? limitOnBoard(_infoView->getDrawingAreaTopPosition()) : 0;
    if (top >= 1) setDAMinTopPosition(top);
    if (_infoView != nullptr) {
        const int bottom = limitOnBoard(_infoView->getDrawingAreaBottomPosition(getDrawingSize()));
        if (bottom >= 1) setDAMinBottomPosition(bottom);
    }
    // Read again here, since the size passed to the info view was taken before the last limit was
    // set.
    drawingSize = getDrawingSize();
    drawingVisibleSize = getDrawingVisibleSize();
    // The position is the canvas's lower edge. With top 400 and height 250 it is 150; if the
    // adjustment keeps that, a rack 120 high goes to 30, and the background is redrawn 30 high
    // beneath it.
    drawingPosition.y = static_cast<float>(top) - drawingSize.height;
    drawingAreaAdjust();
    const float rackY = drawingPosition.y - _tileRack->getContentSize().height;
    _tileRack->setPositionY(rackY);
    if (_infoView != nullptr)
        _infoView->redrawBottomBG(cocos2d::Size(_tileRack->getContentSize().width, rackY));
    _controls->alignToDrawingArea(drawingArea);
    // Hidden but already interactive, so OnTapToStart only has to make the controls visible.
    _controls->setVisible(false);
    _controls->setIsInteractive(true);
    // A copy, because initForGuessing takes a changeable reference and the model's word must not
    // be altered through it.
    std::string word = board()->getWord();
    _tileRack->initForGuessing(word);
    _tileRack->setIsInteractive(true);
    addInfoViewToContainer();
}

void GameboardGuessingScreen::createCategoryLabel() {
    // Cleared first, so a drawing without a category does not keep the previous drawing's pointer.
    _categoryLabel = nullptr;
    const std::string& category = board()->getCategory();
    if (category.empty()) return;
    _categoryLabel =
        cocos2d::Label::create(category, Fonts::GOTHAM_BLACK, kCategoryFontSize, cocos2d::Size::ZERO,
                               cocos2d::TextHAlignment::LEFT, cocos2d::TextVAlignment::TOP);
    _categoryLabel->setColor(rgb(DisplaySettings::ColorLightGray));
    _categoryLabel->setPosition(drawingVisibleSize.width / 2, DisplaySettings::DoubleMarginY);
    // Stays hidden until OnTapToStart shows it.
    _categoryLabel->setVisible(false);
    drawingArea->addChild(_categoryLabel, 0, kCategoryLabelName);
}

void GameboardGuessingScreen::screenDidAppear() {
    GameboardModel* model = board();
    // After the shop the canvas's scheduler is restarted and the flag cleared; the base's handling
    // of a new appearance is left out.
    if (model->getReturningFromShop()) {
        drawingArea->RestartDrawingScheduler();
        model->setReturningFromShop(false);
        return;
    }
    AbstractGameboardScreen::screenDidAppear();
}

void GameboardGuessingScreen::screenWillDisappear() {
    if (isReturningFromShop()) return;
    _controls->setIsInteractive(false);
    AbstractGameboardScreen::screenWillDisappear();
}

void GameboardGuessingScreen::screenDidDisappear() {
    if (isReturningFromShop()) return;
    // The canvas owns the label, so the pointer is cleared along with its removal and cannot
    // dangle.
    if (drawingArea != nullptr) drawingArea->removeChildByName(kCategoryLabelName, true);
    _categoryLabel = nullptr;
    AbstractGameboardScreen::screenDidDisappear();
    removeChildByTag(kResultSceneTag, true);
}

// The back key does nothing on this board.
void GameboardGuessingScreen::backButtonHandler(cocos2d::Ref*) {}

void GameboardGuessingScreen::OnTapToStart() {
    _controls->setVisible(true);
    // The name lookup confirms that the canvas still holds a category label before the stored
    // pointer is used.
    if (drawingArea != nullptr && drawingArea->getChildByName(kCategoryLabelName) != nullptr &&
        _categoryLabel)
        _categoryLabel->setVisible(true);
    AdManager::HideBanner();
}

void GameboardGuessingScreen::drawingComplete(bool instant) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::DrawingPlaybackDone);
    // Listeners hear of every completion, but an instant one leaves the playback controls as they
    // are.
    if (instant) return;
    _controls->setDrawingComplete(true);
    _controls->hidePlaybackControls();
}

void GameboardGuessingScreen::setInteractionsEnable(bool on) {
    _tileRack->setIsInteractive(on);
    _controls->enableAllButtons(on);
}

void GameboardGuessingScreen::showCorrectGuess() {
    _controls->resetPause();
    _controls->setIsInteractive(false);
    _controls->hidePlaybackControls();
    _tileRack->showCorrect();
}

void GameboardGuessingScreen::showIncorrectGuess() {
    _tileRack->showIncorrect();
}

void GameboardGuessingScreen::enableRecallButton(bool on) {
    _controls->enableRecallButton(on);
}

void GameboardGuessingScreen::revealPurchasedLetter() {
    _tileRack->revealPurchasedLetter();
}

void GameboardGuessingScreen::onLocalGuessingCommand(GuessingCommand* command) {
    // Without a linked controller the command is dropped.
    if (controller != nullptr) controller->processGuessingCommand(command);
}

void GameboardGuessingScreen::addPopup(cocos2d::Node* popup, const char* name) {
    // Returns before the pause below: with no popup to close, nothing would call OnPopupClosed to
    // resume the controller.
    if (popup == nullptr) return;
    if (name != nullptr) {
        addChild(popup, kPopupZOrder, name);
    } else {
        addChild(popup, kPopupZOrder);
    }
    // Asks the model for the controller, as OnPopupClosed does, so both act on the current one
    // even if the link is older.
    if (AbstractGameboardController* current = currentController()) current->setPause(true);
}

void GameboardGuessingScreen::showBuyBombPopup() {
    BuyBomb* popup = BuyBomb::create();
    if (popup == nullptr) return;
    popup->SetCallback([this](void* result) { OnPopupClosed(result); });
    addPopup(popup, nullptr);
}

void GameboardGuessingScreen::showGiveUpPopup() {
    GiveUp* popup = GiveUp::create();
    if (popup == nullptr) return;
    popup->SetCallback([this](void* result) { OnPopupClosed(result); });
    addPopup(popup, kGiveUpName);
}

void GameboardGuessingScreen::showGuessLaterPopup() {
    GuessLaterPopup* popup = GuessLaterPopup::create();
    if (popup == nullptr) return;
    popup->SetCallback([this](void* result) { OnPopupClosed(result); });
    addPopup(popup, kGuessLaterName);
}

void GameboardGuessingScreen::OnPopupClosed(void* result) {
    // A result switches the controls off, while null leaves them on for further guessing. The
    // controller resumes in both cases.
    if (result != nullptr) _controls->setIsInteractive(false);
    if (AbstractGameboardController* current = currentController()) current->setPause(false);
}

void GameboardGuessingScreen::showFail() {
    // Input goes off before the tear starts, so the rack takes no moves during the animation.
    _tileRack->setIsInteractive(false);
    _controls->setIsInteractive(false);
    pageTear(false);
}

void GameboardGuessingScreen::showSuccess() {
    pageTear(true);
}

void GameboardGuessingScreen::pageTear(bool success) {
    // The callback captures this screen, which must stay alive until the animation reports its
    // code.
    PageTear::Run(this, success, [this](int code) { finishPageTear(code); });
}

void GameboardGuessingScreen::finishPageTear(int code) {
    // The label goes before the result scene is brought up, and its pointer with it.
    if (drawingArea != nullptr) drawingArea->removeChildByName(kCategoryLabelName, true);
    _categoryLabel = nullptr;
    PageTear::Finish(this, code, kResultSceneTag);
}
