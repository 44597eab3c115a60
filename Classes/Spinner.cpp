/*
 * Keeps one overlay that dims the window, swallows touches and circles a pencil while something
 * loads or the network is down. ShowSpinner attaches it to the running scene, sets the texts and
 * starts the pencil; HideSpinner takes it off again. The isConnected flag overrides both: offline,
 * the message is always the no-internet text and hiding does nothing, until OnConnectivityChanged
 * reports a connection. Removing the overlay from a scene does not destroy it, as s_instance holds
 * a reference of its own until DestroyInstance.
 */
#include "Spinner.h"

#include <cmath>

#include "2d/ActionInterval.h"
#include "2d/Label.h"
#include "2d/LayerColor.h"
#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "BundleFrame.h"
#include "DictionaryManager.h"
#include "DrawingGuessResultScene.h"
#include "game/ui/ErrorPopup.h"
#include "DisplaySettings.h"
#include "Fonts.h"
#include "GameConstants.h"
#include "GameSettings.h"
#include "LocalizationManager.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Log.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"

using cocos2d::Size;
using cocos2d::Vec2;

namespace {

Spinner* s_instance = nullptr;

constexpr float kStepDuration = 0.002f;
constexpr float kPi = 3.14159265f;

// A damaged bundle without one of the overlay's frames gets a transparent placeholder in its place: the
// overlay must still dim the window, swallow touches and show its message, which every waiting flow needs.
cocos2d::Sprite* frameOrPlaceholder(const char* frameName) {
    return BundleFrame::SpriteOrPlaceholder(frameName);
}

}  // namespace

Spinner::Links& Spinner::GetLinks() {
    static Links links;
    return links;
}

bool Spinner::IsGuessResultScene(cocos2d::Scene* scene) {
    return dynamic_cast<DrawingGuessResultScene*>(scene) != nullptr;
}

Spinner* Spinner::GetInstance() {
    if (!s_instance) s_instance = create("loading_scribble.png", "loading_pencil.png");
    return s_instance;
}

void Spinner::PlugIntoDictionaryManager() {
    DictionaryManager::Links& links = DictionaryManager::GetLinks();
    // The handlers ask GetInstance on each call rather than keep a pointer, so they still work
    // after DestroyInstance.
    links.showSpinner = [](const std::string& text) { GetInstance()->ShowSpinner(text, false); };
    links.hideSpinner = [] { GetInstance()->HideSpinner(); };
    links.showDownloadError = [](const std::string&) { ErrorPopup::ShowErrorMessage("errors.default"); };
}

void Spinner::DestroyInstance() {
    if (!s_instance) return;
    Spinner* spinner = s_instance;
    s_instance = nullptr;
    if (spinner->getParent()) spinner->removeFromParentAndCleanup(true);
    spinner->release();
}

Spinner* Spinner::create(const char* scribbleFrame, const char* pencilFrame) {
    // Not autoreleased, unlike the usual create: the caller holds the one reference and must
    // release it.
    auto* spinner = new (std::nothrow) Spinner();
    if (!spinner) return nullptr;
    spinner->init(scribbleFrame, pencilFrame);
    return spinner;
}

Spinner::~Spinner() {
    NetworkInfo::RemoveNetworkInfoEventListener(this);
}

bool Spinner::init(const char* scribbleFrame, const char* pencilFrame) {
    Layer::init();
    const Size win = cocos2d::Director::getInstance()->getWinSize();
    auto* background = cocos2d::LayerColor::create(cocos2d::Color4B(1, 21, 37, 125), win.width, win.height);
    addChild(background);
    auto* listener = cocos2d::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](cocos2d::Touch*, cocos2d::Event*) { return true; };
    // onTouchBegan claims every touch that reaches the background, which keeps it from nodes drawn
    // beneath the overlay.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, background);

    pencilSprite = frameOrPlaceholder(pencilFrame);
    pencilSprite->setAnchorPoint(Vec2(0.13f, 0));
    scribbleSprite = frameOrPlaceholder(scribbleFrame);
    const Size backgroundSize = background->getBoundingBox().size;
    scribbleSprite->setPosition(backgroundSize.width * 0.5f, backgroundSize.height * 0.5f);
    addChild(scribbleSprite);
    // As a child of the scribble the pencil is placed in the scribble's coordinates, which Play
    // counts on.
    scribbleSprite->addChild(pencilSprite);

    // A font that cannot be read leaves a label without text rather than no overlay.
    messageLabel = cocos2d::Label::createWithTTF("Loading", Fonts::GOTHAMNARROW_BOLD, 7);
    if (messageLabel == nullptr) messageLabel = cocos2d::Label::create();
    messageLabel->setPosition(backgroundSize.width * 0.5f,
                              backgroundSize.height * 0.5f - scribbleSprite->getContentSize().height - 5);
    addChild(messageLabel);

    tipLabel =
        cocos2d::Label::createWithTTF("", Fonts::GOTHAMNARROW_MEDIUM, 7, Size(DisplaySettings::MenuWidth, 0),
                                      cocos2d::TextHAlignment::CENTER);
    if (tipLabel == nullptr) tipLabel = cocos2d::Label::create();
    tipLabel->setTextColor(DisplaySettings::ColorWhite);
    tipLabel->setPosition(win.width * 0.5f, win.height / 6);
    tipLabel->setVisible(false);
    addChild(tipLabel);

    brushStrokeSprite = cocos2d::Sprite::create(DisplaySettings::isIPad ? "brushstroke_351X32.png"
                                                                        : "brushstroke_150X13.png");
    // The stroke sits at a tenth of the window's height, below the tip at a sixth: 32 and about 53
    // on a window 320 high. A missing image leaves the pointer null, hence the tests here and in
    // showTip.
    if (brushStrokeSprite) {
        brushStrokeSprite->setPosition(win.width * 0.5f, win.height / 6 * 3 / 5);
        brushStrokeSprite->setVisible(false);
        addChild(brushStrokeSprite);
    }

    // Starting from connected makes the call below do nothing when there is a network and show the
    // overlay at once when there is none. ShowSpinner uses the labels and sprites, so this must
    // follow their creation.
    isConnected = true;
    OnConnectivityChanged(NetworkInfo::GetConnectionType());
    NetworkInfo::AddNetworkInfoEventListener(this);
    return true;
}

void Spinner::attachTo(cocos2d::Scene* scene) {
    // A scene that already holds a node under kTag is left as it is, so showing twice does not add
    // the overlay twice.
    if (!scene || scene->getChildByTag(kTag)) return;
    // Still a child of an earlier scene (the offline overlay left on the guess-result scene): it
    // leaves that scene first, keeping its touch listener and pencil.
    if (getParent()) removeFromParentAndCleanup(false);
    scene->addChild(this, kZOrder, kTag);
}

void Spinner::ShowSpinner(const std::string& message, bool withTip) {
    cocos2d::Scene* scene = cocos2d::Director::getInstance()->getRunningScene();
    attachTo(scene);
    const auto& isGuessResult = GetLinks().isGuessResultScene;
    // Remembered for HideSpinner, which on such a scene stops the pencil but leaves the overlay in
    // place.
    m_excluded = scene && isGuessResult && isGuessResult(scene);
    messageLabel->setString(
        isConnected ? message
                    : LocalizationManager::GetInstance()->GetLanguageString("server_status.no_internet"));
    setVisible(true);
    showTip(withTip && GameSettings::GetDeviceLocale() == GameSettings::GetDefaultLocale());
    Play();
}

void Spinner::showTip(bool show) {
    if (show) tipLabel->setString(GameConstants::GetNextTip());
    tipLabel->setVisible(show);
    if (brushStrokeSprite) brushStrokeSprite->setVisible(show);
}

void Spinner::Play() {
    // An overlay shown again before it was hidden (always the case offline) would add a lap each time.
    pencilSprite->stopAllActions();
    const Size box = scribbleSprite->getBoundingBox().size;
    pencilSprite->setPosition(box.width * 0.9f, box.height * 0.45f);
    const Size size = scribbleSprite->getContentSize();
    cocos2d::Vector<cocos2d::FiniteTimeAction*> moves;
    // One lap is an ellipse centred at half the width and height 5, in 361 moves of 0.002 s, about
    // 0.72 s. For a scribble of 100 by 60 it runs clockwise from (100, 5) through (50, -25), (0,
    // 5) and (50, 35). 360 and 0 degrees give the same point, so laps join without a jump.
    for (int degrees = 360; degrees >= 0; --degrees) {
        const float a = static_cast<float>(degrees) * kPi / 180.0f;
        const Vec2 point(size.width * 0.5f * std::cos(a) + size.width * 0.5f,
                         size.height * 0.5f * std::sin(a) + 5);
        moves.pushBack(cocos2d::MoveTo::create(kStepDuration, point));
    }
    cocos2d::Action* lap = cocos2d::RepeatForever::create(cocos2d::Sequence::create(moves));
    lap->setTag(kPencilLapTag);
    pencilSprite->runAction(lap);
}

void Spinner::HideSpinner() {
    if (!isConnected) return;
    pencilSprite->stopAllActions();
    if (m_excluded) return;
    cocos2d::Node* scene = getParent();
    if (scene && scene->getChildByTag(kTag) == this) removeFromParentAndCleanup(true);
}

void Spinner::Suspend() {
    setVisible(false);
}

void Spinner::Resume() {
    setVisible(true);
}

void Spinner::OnConnectivityChanged(NetworkInfo::ConnectionTypes type) {
    const bool connected = type != NetworkInfo::CONNECTION_NONE;
    // A switch from one kind of connection to another is no change here.
    if (connected == isConnected) return;
    // Set before ShowSpinner and HideSpinner, which both read it; HideSpinner would return at once
    // if it were still false.
    isConnected = connected;
    if (!connected) {
        // The text passed here is never seen, as ShowSpinner replaces it while isConnected is
        // false.
        ShowSpinner("no internet", false);
        return;
    }
    HideSpinner();
    auto* registry = Model::sharedModel();
    if (registry->hasInstance(Model::GAMEBOARD))
        registry->get<GameboardModel>(Model::GAMEBOARD)->OnNetworkConnected();
}
