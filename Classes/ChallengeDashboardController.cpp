/*
 * Pushes the hub's screen on start and, until end, turns a back press into a change to the main
 * state; outside that span, or without a gameboard model, back does nothing.
 */
#include "ChallengeDashboardController.h"

#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void ChallengeDashboardController::start(bool animate) {
    m_active = true;
    AbstractGameboardController::start(animate);
    ScreenManager::sharedManager()->pushScreen(ScreenID::CHALLENGE_DASHBOARD, animate);
}

void ChallengeDashboardController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void ChallengeDashboardController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    m_gameboardModel->setState(GameboardModel::STATE_MAIN, true, true);
}
