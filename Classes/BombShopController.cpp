/*
 * Enters the shop by pushing its screen and leaves it by going back through the model's history.
 * Back presses count only between start and end, the span that m_active marks.
 */
#include "BombShopController.h"

#include "2d/Scene.h"
#include "base/Director.h"
#include "game/view/BaseScene.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void BombShopController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::BOMB_SHOP, animate);
}

void BombShopController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void BombShopController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    if (cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene()) {
        // The popup hangs on the running scene, not on the shop's screen, so it is looked up
        // there.
        if (cocos2d::Node* popup = running->getChildByName(BaseScene::kBuyCoinPopupName)) {
            popup->removeFromParentAndCleanup(true);
            return;
        }
    }
    m_gameboardModel->navigateBack();
}
