/*
 * Sets up the running game in start: it builds the scene and background, runs the scene, registers
 * a creator for each screen ID, listens for the back key and makes the drawing area. Later steps
 * rely on the scene made first, since the navigation stack is hung on it and the key listener is
 * bound to it. The view holds its own references to the scene, background and drawing area until
 * Reset releases them. After that, start can build everything again.
 */
#include "game/view/GameView.h"

#include <cmath>

#include "2d/Scene.h"
#include "2d/Sprite.h"
#include "2d/SpriteFrameCache.h"
#include "AccountSettingsScene.h"
#include "BadgeCompletionScene.h"
#include "BadgeScene.h"
#include "BlitzquizResultsScreen.h"
#include "BlitzquizStartScreen.h"
#include "BombShopScene.h"
#include "ChallengeDashboardScreen.h"
#include "CoinShopScene.h"
#include "DisplaySettings.h"
#include "FBInviteScene.h"
#include "GameStartingScene.h"
#include "LanguageSelectionScene.h"
#include "MainScene.h"
#include "NoAdsScreen.h"
#include "StartupNotice.h"
#include "TitleBar.h"
#include "ViewMetrics.h"
#include "WordSelectNewScreen.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerKeyboard.h"
#include "base/Scheduler.h"
#include "game/GameController.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/canvas/DrawingArea.h"
#include "game/view/login/LoginScene.h"
#include "game/view/screens/BlankScreen.h"
#include "game/view/screens/BridgeTestPanel.h"
#include "game/view/screens/ScreenManager.h"
#include "game/view/screens/gameboard/GameboardDrawingScreen.h"
#include "game/view/screens/gameboard/GameboardPlaybackScreen.h"
#include "game/view/screens/gameboard/guessing/GameboardBlitzquizScreen.h"
#include "game/view/screens/gameboard/guessing/GameboardGuessingScreen.h"
#include "game/view/screens/wordselect/WordSelectScreen.h"

USING_NS_CC;

namespace {

const char kBackgroundFrame[] = "background_scribble.png";

}  // namespace

// Created on the first call and kept for the life of the process. The back key's callback also
// finds the view through here, so it captures nothing.
GameView* GameView::sharedView() {
    static GameView* view = new GameView();
    return view;
}

void GameView::start() {
    if (started) return;
    started = true;
    scene = Scene::create();
    // Scene::create returns an autoreleased object, so the view needs its own reference for the
    // pointer to stay valid whatever the Director does with the scene. The same goes for the
    // background node below.
    scene->retain();
    background = Node::create();
    background->retain();
    buildBackground();
    scene->addChild(background);
    Director::getInstance()->runWithScene(scene);
    StartupNotice::AttachTo(scene);
    registerScreens();
    listenForBackKey();
    // Priority 0 and not paused: update runs once per frame from here on, until Reset unschedules
    // it.
    Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false);
    makeDrawingArea();
}

void GameView::buildBackground() {
    const Size visible = Director::getInstance()->getVisibleSize();
    const Vec2 origin = Director::getInstance()->getVisibleOrigin();
    // A bundle without the frame still starts: the player is told, and the scene goes on without it.
    if (SpriteFrameCache::getInstance()->getSpriteFrameByName(kBackgroundFrame) == nullptr) {
        StartupNotice::Report("startup.bundle_file_missing", "file", kBackgroundFrame);
    } else {
        Sprite* sprite = Sprite::createWithSpriteFrameName(kBackgroundFrame);
        sprite->setScaleX(visible.width / sprite->getContentSize().width);
        sprite->setScaleY(visible.height / sprite->getContentSize().height);
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(origin);
        background->addChild(sprite, 0);
    }
    // The bar is a child of the background node, so setBGVisible hides and shows it together with
    // the picture. Without a bar the background is still usable, and start carries on.
    TitleBar* bar = TitleBar::createBar(TitleBar::DOUBLE);
    if (bar == nullptr) return;
    bar->ShowLogo();
    bar->setPosition(Vec2(origin.x, origin.y + visible.height - bar->getContentSize().height));
    background->addChild(bar, 1);
}

void GameView::registerScreens() {
    // Installed before the manager is asked for its navigation controller below, so that the
    // source is in place by then.
    NavigationController::installAsScreenManagerSource();
    // The lambda captures the view, not the scene, and reads the field at each call. After a Reset
    // it gives null, and after a new start the new scene, with no need to install it again.
    ScreenManager::setGameSceneSource([this] { return static_cast<Node*>(scene); });
    ScreenManager* screens = ScreenManager::sharedManager();
    // The one process has one game scene; the stack joins whichever scene started last.
    INavigationController* nav = screens->getNavController();
    Node* stack = nav != nullptr ? nav->getRootNode() : nullptr;
    if (stack != nullptr && stack->getParent() != scene) {
        // Passing false keeps the stack's running actions and scheduled callbacks, which a removal
        // with cleanup would stop. For a stack that has no parent yet the call does nothing.
        stack->removeFromParentAndCleanup(false);
        scene->addChild(stack);
    }
    screens->registerScreen(ScreenID::BLANK, &BlankScreen::create);
    screens->registerScreen(ScreenID::BRIDGE_TEST_PANEL, &BridgeTestPanel::createScreen);
    screens->registerScreen(ScreenID::LOGIN, &LoginScene::createScreen);
    screens->registerScreen(ScreenID::MAIN, &MainScene::createScreen);
    screens->registerScreen(ScreenID::COIN_SHOP, &CoinShopScene::createScreen);
    screens->registerScreen(ScreenID::BOMB_SHOP, &BombShopScene::createScreen);
    screens->registerScreen(ScreenID::NO_ADS, &NoAdsScreen::createScreen);
    screens->registerScreen(ScreenID::GAME_STARTING, &GameStartingScene::createScreen);
    screens->registerScreen(ScreenID::GAMEBOARD_DRAWING, &GameboardDrawingScreen::create);
    // A pointer to a function returning a derived class does not convert to one returning
    // AbstractScreen*, so a lambda converts the result. The unary plus turns the lambda into a
    // plain function pointer like the other creators.
    screens->registerScreen(
        ScreenID::WORD_SELECT_NEW, +[]() -> AbstractScreen* { return WordSelectNewScreen::create(); });
    screens->registerScreen(
        ScreenID::WORD_SELECT, +[]() -> AbstractScreen* { return WordSelectScreen::create(); });
    screens->registerScreen(ScreenID::GAMEBOARD_GUESSING, &GameboardGuessingScreen::createScreen);
    screens->registerScreen(ScreenID::GAMEBOARD_BLITZQUIZ, &GameboardBlitzquizScreen::createScreen);
    screens->registerScreen(ScreenID::BLITZQUIZ_RESULTS, &BlitzquizResultsScreen::createScreen);
    screens->registerScreen(ScreenID::CHALLENGE_DASHBOARD, &ChallengeDashboardScreen::createScreen);
    screens->registerScreen(ScreenID::BLITZQUIZ_START, &BlitzquizStartScreen::createScreen);
    screens->registerScreen(ScreenID::GAMEBOARD_PLAYBACK, &GameboardPlaybackScreen::createScreen);
    screens->registerScreen(ScreenID::LANGUAGE_SELECTION, &LanguageSelectionScene::createScreen);
    screens->registerScreen(ScreenID::ACCOUNT_SETTINGS, &AccountSettingsScene::createScreen);
    screens->registerScreen(ScreenID::FB_INVITE, &FBInviteScene::createScreen);
    screens->registerScreen(ScreenID::BADGE_COMPLETION, &BadgeCompletionScene::createScreen);
    screens->registerScreen(ScreenID::BADGES, &BadgeScene::createScreen);
}

// Acts on the key's release, so holding the key down does not repeat the action. The listener is
// tied to the scene node and goes away with it, so Reset has no removal step for it.
void GameView::listenForBackKey() {
    auto* listener = EventListenerKeyboard::create();
    listener->onKeyReleased = [](EventKeyboard::KeyCode code, Event*) {
        if (code == EventKeyboard::KeyCode::KEY_BACK) GameView::sharedView()->onBackKey();
    };
    // Bound to the game scene: while another scene is pushed over it (a result scene, the shop) the
    // screens under it do not hear the key.
    scene->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
}

void GameView::onBackKey() {
    ScreenManager* screens = ScreenManager::sharedManager();
    INavigationController* stack = screens->getNavController();
    // During a slide the top screen is on its way out.
    if (stack == nullptr || stack->isBusy() || screens->pendingRequestCount() > 0) return;
    // A node on the stack that is not an AbstractScreen leaves the key without effect. The null
    // argument stands where a button press would name its sender.
    if (auto* screen = dynamic_cast<AbstractScreen*>(stack->getCurrentNode()))
        screen->backButtonHandler(nullptr);
}

// Uses the full width, and a height of width times the aspect ratio rounded down to a whole
// number, capped at the visible height. With a ratio of 1.25, a width of 375 gives 468.75, so 468;
// if just 400 is visible, the height is 400. The view's own reference keeps the area alive while
// no board holds it.
void GameView::makeDrawingArea() {
    const Size visible = ViewMetrics::_visibleSize;
    const float height =
        std::min(visible.height, std::floor(visible.width * DisplaySettings::DrawingScreenAspectRatio));
    drawingArea = DrawingArea::drawingAreaWithSize(Size(visible.width, height));
    if (drawingArea != nullptr) drawingArea->retain();
}

void GameView::update(float) {
    if (!deferredReturn) return;
    deferredReturn = false;
    GameController::sharedController()->returnToNativeAfterPause();
}

// Does nothing before start or after Reset, when there is no background.
void GameView::setBGVisible(bool visible) {
    if (background != nullptr) background->setVisible(visible);
}

// Undoes start: the frame callback goes first, then the notice's tie to the scene, then the view's
// references. Clearing each pointer keeps a second Reset from releasing twice. The Director has
// its own reference to a running scene, so the scene may outlive this call.
void GameView::Reset() {
    Director::getInstance()->getScheduler()->unscheduleUpdate(this);
    StartupNotice::AttachTo(nullptr);
    for (Ref** held : {reinterpret_cast<Ref**>(&scene), reinterpret_cast<Ref**>(&background),
                       reinterpret_cast<Ref**>(&drawingArea)}) {
        if (*held != nullptr) (*held)->release();
        *held = nullptr;
    }
    started = false;
    deferredReturn = false;
}
