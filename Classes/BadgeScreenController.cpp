/*
 * Entering the state pushes the badge screen and sets the flag that lets back through; end clears
 * it, so a back press before start or after end changes nothing.
 */
#include "BadgeScreenController.h"

#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void BadgeScreenController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::BADGES, animate);
}

void BadgeScreenController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void BadgeScreenController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, false);
}
