/*
 * Builds the five buttons and the tile rack, then turns taps into notifications, calls on the
 * current board controller, or guessing commands. Commands raised by the rack come in through
 * onLocalGuessingCommand and leave, like the recall and shuffle made here, through
 * dispatchGuessingCommand to the one registered target. _interactive mirrors whether the pass,
 * recall and shuffle handlers are attached, and _ffActive whether the fast-forward handler is, so
 * handlers are detached only when present. Set the fast-forward choice with setShowFFButton before
 * calling showPlaybackControls, which reads it.
 */
#include "game/view/screens/gameboard/GuessingControls.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "2d/ActionInterval.h"
#include "2d/SpriteFrameCache.h"
#include "DisplaySettings.h"
#include "GameSettings.h"
#include "Helpers/TRQBridgeGameToApp.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/model/gameboard/processing/GuessingCommand.h"
#include "game/ui/CCUIControlButton.h"
#include "game/view/screens/gameboard/TileRackV2.h"
#include "ui/Scale9Sprite.h"

namespace names = GameboardNotificationNames;

namespace {

using EventType = cocos2d::extension::Control::EventType;
using ButtonHandler = void (GuessingControls::*)(cocos2d::Ref*, EventType);

constexpr float kButtonsPerWindowWidth = 20.0f;
constexpr float kMarginOfWidth = 0.025f;
constexpr float kFadeDuration = 0.15f;
constexpr float kSlowTabletDelay = 1.0f;
constexpr uint8_t kEnabledOpacity = 255;
constexpr uint8_t kDisabledOpacity = 64;
// Tablets whose fast play waits a second after the tap, tested in this order.
constexpr const char* kSlowTabletModels[] = {"iPad2", "iPad3", "iPad5"};

// The control stores handlers as pointers to members of Ref, so a GuessingControls member has to
// be cast down to that type. The call is valid only on a GuessingControls, which attach and detach
// ensure through the type of their target.
cocos2d::extension::Control::Handler asHandler(ButtonHandler handler) {
    return static_cast<cocos2d::extension::Control::Handler>(handler);
}

void attach(CCUIControlButton* button, GuessingControls* target, ButtonHandler handler) {
    button->addTargetWithActionForControlEvents(target, asHandler(handler), EventType::TOUCH_UP_INSIDE);
}

void detach(CCUIControlButton* button, GuessingControls* target, ButtonHandler handler) {
    button->removeTargetWithActionForControlEvents(target, asHandler(handler), EventType::TOUCH_UP_INSIDE);
}

void post(const char* name) {
    cocos2d::__NotificationCenter::getInstance()->postNotification(name);
}

// Null when there is no board model or it has no controller, so callers test the result before
// using it.
AbstractGameboardController* currentController() {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    return board != nullptr ? board->getCurrentController() : nullptr;
}

// The model is matched by substring: "iPad5,3" contains "iPad5" and gives 1 second, while
// "iPad4,1" matches no entry and gives 0.
float fastForwardDelay() {
    const std::string model = GameSettings::GetDeviceID();
    for (const char* slow : kSlowTabletModels)
        if (model.find(slow) != std::string::npos) return kSlowTabletDelay;
    return 0.0f;
}

}  // namespace

GuessingControls* GuessingControls::create() {
    auto* controls = new (std::nothrow) GuessingControls();
    if (controls != nullptr && controls->init()) {
        // The caller gets an autoreleased object and must add it to a parent or retain it to keep
        // it. A failed init never reaches this line, so plain delete is right there.
        controls->autorelease();
        return controls;
    }
    delete controls;
    return nullptr;
}

GuessingControls::~GuessingControls() {
    // A delayed fast play may still be waiting in the scheduler with this node as its target; it
    // must not fire on a destroyed object.
    cocos2d::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// A button one twentieth of the window wide, whatever the size of its image.
CCUIControlButton* GuessingControls::makeButton(const char* frame) {
    // The frame is looked up first, so a missing picture yields an empty background and the button
    // still exists for the code that uses it unchecked.
    cocos2d::ui::Scale9Sprite* background =
        cocos2d::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame) != nullptr
            ? cocos2d::ui::Scale9Sprite::createWithSpriteFrameName(frame)
            : cocos2d::ui::Scale9Sprite::create();
    CCUIControlButton* button = CCUIControlButton::create(background);
    // The touch zoom animates the node's own scale, which is what sizes the button below.
    button->setZoomOnTouchDown(false);
    const float width = button->getContentSize().width;
    // An empty background can have no width, and dividing by it would give an infinite scale. With
    // a 1000 wide window and a 100 wide picture the scale is 1000 / (20 * 100) = 0.5, so 50 points
    // show.
    if (width > 0) {
        const float scale =
            cocos2d::Director::getInstance()->getWinSize().width / (kButtonsPerWindowWidth * width);
        button->setScale(scale);
    }
    return button;
}

bool GuessingControls::init() {
    if (!cocos2d::Node::init()) return false;
    _tileRack = TileRackV2::create();
    _tileRack->setIsInteractive(true);
    // From here each command of the rack reaches onLocalGuessingCommand, which relays it to the
    // target.
    _tileRack->setGuessingTarget(
        this, static_cast<TileRackV2::CommandHandler>(&GuessingControls::onLocalGuessingCommand));
    addChild(_tileRack);
    _showFFButton = false;
    _passButton = makeButton("button_pass.png");
    _recallButton = makeButton("button_recall.png");
    _shuffleButton = makeButton("UIAtlas/GuessingButton-Shuffle-Normal.png");
    _fastForwardButton = makeButton("button_skip.png");
    _laterButton = makeButton("button_later.png");
    // These two share a corner and stay hidden until showPlaybackControls picks one.
    _fastForwardButton->setVisible(false);
    _laterButton->setVisible(false);
    attachTapHandlers(true);
    // Attached once for good: setIsInteractive does not touch it. The fast-forward handler is
    // attached later, by showPlaybackControls.
    attach(_laterButton, this, &GuessingControls::onGuessLater);
    _interactive = true;
    for (CCUIControlButton* button :
         {_passButton, _recallButton, _shuffleButton, _fastForwardButton, _laterButton})
        addChild(button);
    return true;
}

// Calls must alternate between on and off, or a handler could be registered twice;
// setIsInteractive sees to that by ignoring an unchanged state.
void GuessingControls::attachTapHandlers(bool on) {
    const auto change = on ? &attach : &detach;
    change(_passButton, this, &GuessingControls::onPass);
    change(_recallButton, this, &GuessingControls::onRecall);
    change(_shuffleButton, this, &GuessingControls::onShuffle);
}

// The target is held as a raw pointer without a retain, so it must outlive this node or be cleared
// by passing null, which stops the relaying.
void GuessingControls::setGuessingTarget(cocos2d::Ref* target, CommandHandler handler) {
    _target = target;
    _targetHandler = handler;
}

void GuessingControls::onLocalGuessingCommand(GuessingCommand* command) {
    dispatchGuessingCommand(command);
}

// Recall and shuffle pass the address of a local command, so the receiver must not keep the
// pointer after its handler returns. Without a target the command is dropped.
void GuessingControls::dispatchGuessingCommand(GuessingCommand* command) {
    if (_target == nullptr || _targetHandler == nullptr) return;
    (_target->*_targetHandler)(command);
}

void GuessingControls::setIsInteractive(bool on) {
    if (on == _interactive) return;
    attachTapHandlers(on);
    _passButton->setEnabled(on);
    _shuffleButton->setEnabled(on);
    // Recall starts disabled in both directions; enableRecallButton(true) switches it on, and
    // works only while interactive.
    _recallButton->setEnabled(false);
    // Turning interaction back on does not show the pass button again; reset does.
    if (!on) _passButton->setVisible(false);
    _tileRack->setIsInteractive(on);
    _interactive = on;
}

// Covers fast forward, later and pass; recall and shuffle keep the state they have.
void GuessingControls::enableAllButtons(bool on) {
    _fastForwardButton->setEnabled(on);
    _laterButton->setEnabled(on);
    _passButton->setEnabled(on);
}

void GuessingControls::enableRecallButton(bool on) {
    // Switching off is accepted at any time, switching on only while the controls are interactive.
    if (on && !_interactive) return;
    _recallButton->setEnabled(on);
    _recallButton->setOpacity(on ? kEnabledOpacity : kDisabledOpacity);
}

// Passing true changes nothing, since showPlaybackControls is what brings the button up.
void GuessingControls::enableFastForwardBtn(bool on) {
    if (on) return;
    _fastForwardButton->runAction(cocos2d::FadeOut::create(kFadeDuration));
    if (!_ffActive) return;
    detach(_fastForwardButton, this, &GuessingControls::onFastForwardClick);
    _ffActive = false;
    _fastForwardButton->setVisible(false);
}

void GuessingControls::showPlaybackControls() {
    if (_showFFButton) {
        _fastForwardButton->setVisible(true);
        // An earlier fade-out leaves the button at zero opacity, so making it visible is not
        // enough.
        _fastForwardButton->runAction(cocos2d::FadeIn::create(kFadeDuration));
        _fastForwardButton->setTouchEnabled(true);
        _fastForwardButton->setEnabled(true);
        attach(_fastForwardButton, this, &GuessingControls::onFastForwardClick);
        _ffActive = true;
    }
    _laterButton->setVisible(!_showFFButton);
}

void GuessingControls::hidePlaybackControls() {
    if (!_ffActive) return;
    _fastForwardButton->runAction(cocos2d::FadeOut::create(kFadeDuration));
    // Disabled at once, so that a tap during the fade has no effect. showPlaybackControls enables
    // it again.
    _fastForwardButton->setEnabled(false);
    detach(_fastForwardButton, this, &GuessingControls::onFastForwardClick);
    _ffActive = false;
}

void GuessingControls::resetPause() {
    if (AbstractGameboardController* controller = currentController()) controller->setPause(false);
}

void GuessingControls::reset() {
    _tileRack->reset();
    _passButton->setVisible(true);
    _recallButton->setEnabled(false);
    _recallButton->setOpacity(kDisabledOpacity);
}

// Takes the area's position as its lower left corner and sets button centres from unscaled content
// sizes. With the area at x 10 and 400 wide, m is 10, and a 40 wide recall button gets x = 10 + 10
// + 20 = 40.
void GuessingControls::alignToDrawingArea(cocos2d::Node* drawingArea) {
    const cocos2d::Vec2 origin = drawingArea->getPosition();
    const cocos2d::Size area = drawingArea->getContentSize();
    const float m = kMarginOfWidth * area.width;
    _tileRack->updateDisplayLayout(origin.y);
    const auto size = [](CCUIControlButton* button) { return button->getContentSize(); };
    const cocos2d::Size recall = size(_recallButton);
    const cocos2d::Size shuffle = size(_shuffleButton);
    const cocos2d::Size pass = size(_passButton);
    const cocos2d::Size skip = size(_fastForwardButton);
    _recallButton->setPosition(origin.x + m + recall.width / 2, origin.y + m + recall.height / 2);
    _shuffleButton->setPosition(origin.x + area.width - m - shuffle.width / 2,
                                origin.y + m + shuffle.height / 2);
    // The limit is the left edge of the shuffle button's unscaled box, taken through world space
    // because the rack has its own coordinates. Only x is used, so the y of 0 is arbitrary.
    _tileRack->keepBombTooltipLeftOf(_tileRack->convertToNodeSpace(
                                         convertToWorldSpace(cocos2d::Vec2(origin.x + area.width - m - shuffle.width, 0)))
                                         .x);
    _passButton->setPosition(origin.x + area.width - m - pass.width / 2,
                             origin.y + area.height - m - pass.height / 2);
    _fastForwardButton->setPosition(origin.x + m + skip.width / 2,
                                    origin.y + area.height - m - skip.height / 2);
    // From its own picture's size: the fast-forward picture is smaller (it also makes the guessing
    // board's small give-up corner), and the later button would hang past the corner's margin.
    const cocos2d::Size later = size(_laterButton);
    _laterButton->setPosition(origin.x + m + later.width / 2, origin.y + area.height - m - later.height / 2);
}

void GuessingControls::onPass(cocos2d::Ref*, EventType) {
    // The tap handlers are public and can be called directly, so detaching them from the buttons
    // is not the only guard needed.
    if (!_interactive) return;
    post(names::ShowGiveUpPopup);
}

void GuessingControls::onRecall(cocos2d::Ref*, EventType) {
    if (!_interactive) return;
    // The sound depends on what recallTiles returns; the command and the notification go out
    // either way.
    if (_tileRack->recallTiles()) TRQBridgeGameToApp::getBridge()->playSound("remove_all_letters.caf", "");
    GuessingCommand recall(GuessingCommand::RECALL);
    dispatchGuessingCommand(&recall);
    post(names::TilePressed);
}

void GuessingControls::onShuffle(cocos2d::Ref*, EventType) {
    if (!_interactive) return;
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The rack and the command get the same seed, so the receiver can repeat the very shuffle
    // shown here. rand never returns a negative number, so the cast keeps its value.
    const int seed = std::rand();
    _tileRack->shuffleTiles(static_cast<unsigned>(seed));
    GuessingCommand shuffle(GuessingCommand::SHUFFLE);
    shuffle.shuffleSeed = seed;
    dispatchGuessingCommand(&shuffle);
    post(names::TilePressed);
}

void GuessingControls::onGuessLater(cocos2d::Ref* sender, EventType event) {
    // While fast forward is the chosen control, a tap on the later button acts as a fast-forward
    // tap.
    if (_showFFButton) {
        onFastForwardClick(sender, event);
        return;
    }
    post(names::ShowGuessLaterPopup);
}

void GuessingControls::onFastForwardClick(cocos2d::Ref*, EventType) {
    if (!DisplaySettings::isIPad) {
        onFastForwardClickAction(0.0f);
        return;
    }
    // The interval serves as the wait and a repeat count of 0 means a single call. Even with no
    // delay, the action on an iPad runs from the scheduler and not inside the tap.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        static_cast<cocos2d::SEL_SCHEDULE>(&GuessingControls::onFastForwardClickAction), this,
        fastForwardDelay(), 0, 0.0f, false);
}

void GuessingControls::onFastForwardClickAction(float) {
    // Every board controller that replays a drawing speeds it up through its own override.
    if (AbstractGameboardController* controller = currentController()) controller->setFastPlay(true);
    TRQBridgeGameToApp::getBridge()->playSound("tap_button.caf", "");
    _fastForwardButton->runAction(cocos2d::FadeOut::create(kFadeDuration));
    // A delayed call can arrive after the playback controls were hidden and the handler already
    // detached.
    if (!_ffActive) return;
    detach(_fastForwardButton, this, &GuessingControls::onFastForwardClick);
    _ffActive = false;
    _fastForwardButton->setVisible(false);
}
