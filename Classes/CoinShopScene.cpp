/*
 * Hosts a coin shop menu inside a BaseScene page and swaps the whole menu instead of updating it
 * in place. Appearing builds a menu and disappearing drops it; a reward event with value 0 while
 * the screen is shown schedules a single rebuild for the next frame. The screen keeps the
 * reference that new gave the menu, so a menu is replaced only through dropMenu, which detaches it
 * and then releases it.
 */
#include "CoinShopScene.h"

#include <new>

#include "CoinShopMenu.h"
#include "EventManager.h"
#include "RefreshRewardAdEvent.h"
#include "base/Director.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/controller/AbstractGameboardController.h"
#include "game/view/BaseScene.h"

CoinShopScene* CoinShopScene::create() {
    auto* screen = new (std::nothrow) CoinShopScene();
    if (screen != nullptr && screen->init()) {
        screen->autorelease();
        return screen;
    }
    // Autorelease has not been called on this path, so the screen is deleted directly.
    delete screen;
    return nullptr;
}

CoinShopScene::~CoinShopScene() {
    // An init that failed early never registered the handler, so there is nothing to unregister.
    if (_registered) EventManager::GetInstance()->UnRegisterForEvent(this, &CoinShopScene::callbackfunc);
    dropMenu();
}

bool CoinShopScene::init() {
    if (!AbstractScreen::init()) return false;
    _baseScene = BaseScene::create();
    if (_baseScene == nullptr) return false;
    _baseScene->setScrollViewSize(_director->getVisibleSize());
    _baseScene->showBombs(false);
    _baseScene->showCoins(false);
    addChild(_baseScene);
    EventManager::GetInstance()->RegisterForEvent(this, &CoinShopScene::callbackfunc);
    _registered = true;
    return true;
}

void CoinShopScene::buildMenu() {
    dropMenu();
    _baseScene->setScrollViewSize(_director->getVisibleSize());
    _coinMenu = new CoinShopMenu(_baseScene);
    _baseScene->AddChildToScrollView(_coinMenu);
}

void CoinShopScene::dropMenu() {
    if (_coinMenu == nullptr) return;
    CoinShopMenu* menu = _coinMenu;
    _coinMenu = nullptr;
    // The scroll view lets go first; the release below gives up the reference buildMenu got from
    // new.
    if (_baseScene != nullptr) _baseScene->RemoveChildFromScrollView(menu);
    menu->release();
}

void CoinShopScene::screenWillAppear() {
    buildMenu();
    _active = true;
}

void CoinShopScene::screenDidDisappear() {
    dropMenu();
    _active = false;
}

void CoinShopScene::backButtonHandler(cocos2d::Ref*) {
    auto* registry = Model::sharedModel();
    if (!registry->hasInstance(Model::GAMEBOARD)) return;
    auto* model = registry->get<GameboardModel>(Model::GAMEBOARD);
    if (model == nullptr) return;
    // A current controller takes the back press; the main state is set only when there is none.
    if (AbstractGameboardController* current = model->getCurrentController()) {
        current->onBackButton(nullptr);
        return;
    }
    model->setState(GameboardModel::STATE_MAIN, true, false);
}

// A coin video granted its reward: the video row shows only while another video is ready. The video
// may have been played from a tap on this very menu, so the menu is replaced on the next frame.
void CoinShopScene::callbackfunc(RefreshRewardAdEvent* event) {
    if (!_active || event == nullptr || event->value != 0 || _rebuildScheduled) return;
    _rebuildScheduled = true;
    scheduleOnce(CC_SCHEDULE_SELECTOR(CoinShopScene::rebuildMenu), 0);
}

void CoinShopScene::rebuildMenu(float) {
    // Cleared even if the screen has disappeared meanwhile, or later rewards could never schedule
    // a rebuild.
    _rebuildScheduled = false;
    if (_active) buildMenu();
}
