/*
 * Keeps one screen object across appearances and swaps its contents. Events are registered once in
 * init and stay registered while the screen is hidden, so each handler checks _active before it
 * acts. The page is a BaseScene child holding one or two menus in its scroll view, and teardown
 * runs from the inside out: the menus leave the page, then the page leaves the screen. Rebuilds
 * always drop the old parts before making new ones.
 */
#include "BombShopScene.h"

#include <new>

#include "2d/Scene.h"
#include "BombShopMenu.h"
#include "BuyCoinEvent.h"
#include "ColorBoughtEvent.h"
#include "ColorShopMenu.h"
#include "EventManager.h"
#include "GetCoins.h"
#include "RefreshRewardAdEvent.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/view/BaseScene.h"

namespace {

// The reward value this screen reacts to; events with another value leave the page as it is.
constexpr int kBombVideoReward = 1;

// Gives null while no gameboard is registered, which callers have to check.
GameboardModel* bombShopBoard() {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return nullptr;
    return registry->get<GameboardModel>(Model::GAMEBOARD);
}

}  // namespace

BombShopScene* BombShopScene::create() {
    auto* screen = new (std::nothrow) BombShopScene();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    delete screen;
    return nullptr;
}

BombShopScene::~BombShopScene() {
    // When the base's init fails, create deletes an object that never registered, so there is
    // nothing to undo.
    if (_registered) {
        EventManager* events = EventManager::GetInstance();
        events->UnRegisterForEvent(this, &BombShopScene::showBuyCoinsPopup);
        events->UnRegisterForEvent(this, &BombShopScene::refreshMenus);
        events->UnRegisterForEvent(this, &BombShopScene::callback);
    }
    dropMenus();
}

bool BombShopScene::init() {
    if (!AbstractScreen::init()) return false;
    EventManager* events = EventManager::GetInstance();
    events->RegisterForEvent(this, &BombShopScene::showBuyCoinsPopup);
    events->RegisterForEvent(this, &BombShopScene::refreshMenus);
    events->RegisterForEvent(this, &BombShopScene::callback);
    _registered = true;
    return true;
}

void BombShopScene::recreateMenu() {
    _baseScene = BaseScene::create();
    if (_baseScene == nullptr) return;
    // The child link keeps the page alive; _baseScene is a plain pointer, which is why dropPage
    // clears it after the removal.
    addChild(_baseScene);
    _baseScene->showCoins(true);
    buildMenus();
}

void BombShopScene::buildMenus() {
    GameboardModel* model = bombShopBoard();
    GameboardModel::State from = GameboardModel::STATE_NONE;
    // The newest history entry counts as the state the player came from. With no model or an empty
    // history it stays STATE_NONE, which shows both menus.
    if (model != nullptr && !model->getStateHistory().empty()) from = model->getStateHistory().back();
    // The menus are not autoreleased: the reference from new belongs to this screen until dropMenu
    // releases it.
    _colorMenu = new ColorShopMenu(_baseScene);
    const float colourHeight = _colorMenu->getContentSize().height;
    // Colours alone get 2 percent of slack; with bombs the slack is a fifth of the bomb menu. A
    // colour menu 300 high scrolls over 306 alone, and over 300 + 240 = 540 with a bomb menu 200
    // high.
    float scrollHeight = 1.02f * colourHeight;
    if (from != GameboardModel::STATE_DRAWING) {
        _baseScene->showBombs(false);
        _bombMenu = new BombShopMenu(_baseScene);
        scrollHeight = colourHeight + 1.2f * _bombMenu->getContentSize().height;
    }
    _baseScene->setScrollViewSize(cocos2d::Size(_director->getVisibleSize().width, scrollHeight));
    if (_bombMenu != nullptr) _baseScene->AddChildToScrollView(_bombMenu);
    _baseScene->AddChildToScrollView(_colorMenu);
}

void BombShopScene::dropMenus() {
    dropMenu(_bombMenu);
    _bombMenu = nullptr;
    dropMenu(_colorMenu);
    _colorMenu = nullptr;
}

void BombShopScene::dropMenu(BaseMenu* menu) {
    if (menu == nullptr) return;
    if (_baseScene != nullptr) _baseScene->RemoveChildFromScrollView(menu);
    menu->release();
}

void BombShopScene::dropPage() {
    // Must come before the page goes, because dropMenu takes each menu out of the scroll view
    // through _baseScene.
    dropMenus();
    if (_baseScene == nullptr) return;
    _baseScene->removeFromParentAndCleanup(true);
    _baseScene = nullptr;
}

void BombShopScene::screenWillAppear() {
    _active = true;
    // Clears a page that is still there, so two appearances in a row do not stack two pages.
    dropPage();
    recreateMenu();
}

void BombShopScene::screenDidDisappear() {
    _active = false;
    // Cancels a rebuild still waiting for the next frame, which would otherwise be left over for a
    // page that is gone.
    unscheduleAllCallbacks();
    dropPage();
}

void BombShopScene::backButtonHandler(cocos2d::Ref*) {
    GameboardModel* model = bombShopBoard();
    if (model == nullptr) return;
    // The current controller decides what back means, such as closing a popup first; the main
    // state is the way out only when there is no controller.
    if (AbstractGameboardController* current = model->getCurrentController()) {
        current->onBackButton(nullptr);
        return;
    }
    model->setState(GameboardModel::STATE_MAIN, true, false);
}

void BombShopScene::callback(RefreshRewardAdEvent* event) {
    if (!_active || event == nullptr || event->value != kBombVideoReward) return;
    scheduleOnce(CC_SCHEDULE_SELECTOR(BombShopScene::rebuildPage), 0);
}

void BombShopScene::rebuildPage(float) {
    if (!_active) return;
    dropPage();
    recreateMenu();
}

void BombShopScene::refreshMenus(ColorBoughtEvent*) {
    if (!_active) return;
    scheduleOnce(CC_SCHEDULE_SELECTOR(BombShopScene::rebuildMenus), 0);
}

void BombShopScene::rebuildMenus(float) {
    // The menus are built into the existing page, so without one there is nothing to do.
    if (!_active || _baseScene == nullptr) return;
    dropMenus();
    buildMenus();
}

void BombShopScene::showBuyCoinsPopup(BuyCoinEvent*) {
    if (!_active) return;
    cocos2d::Scene* running = _director->getRunningScene();
    // Uses the same scene and name under which BombShopController looks for the popup on a back
    // press; the two must stay in step.
    if (running == nullptr || running->getChildByName(BaseScene::kBuyCoinPopupName) != nullptr) return;
    if (GetCoins* popup = GetCoins::create())
        running->addChild(popup, BaseScene::kBuyCoinPopupZOrder, BaseScene::kBuyCoinPopupName);
}
