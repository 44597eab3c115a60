/*
 * Pushes the shop screen on start and leaves it through the gameboard model's back navigation,
 * with m_active limiting the back button to the time between start() and end().
 */
#include "CoinScreenController.h"

#include "2d/Scene.h"
#include "XTracker.h"
#include "base/Director.h"
#include "game/view/BaseScene.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void CoinScreenController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    XTracker::GetTracker()->LogCount("flows", nullptr, "get_coins");
    ScreenManager::sharedManager()->pushScreen(ScreenID::COIN_SHOP, animate);
}

void CoinScreenController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void CoinScreenController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    // The popup is found by name on the running scene and removed before navigating; with no scene
    // or no popup, only the navigation happens.
    if (cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene()) {
        if (cocos2d::Node* popup = running->getChildByName(BaseScene::kBuyCoinPopupName))
            popup->removeFromParentAndCleanup(true);
    }
    m_gameboardModel->navigateBack();
}
