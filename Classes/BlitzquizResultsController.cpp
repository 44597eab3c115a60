/*
 * Pushes the results screen once the base controller has started, and lets the back button change
 * the model's state just between start and end, and when a model is set.
 */
#include "BlitzquizResultsController.h"

#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void BlitzquizResultsController::start(bool animate) {
    AbstractGameboardController::start(animate);
    m_active = true;
    ScreenManager::sharedManager()->pushScreen(ScreenID::BLITZQUIZ_RESULTS, animate);
}

void BlitzquizResultsController::end() {
    m_active = false;
    AbstractGameboardController::end();
}

void BlitzquizResultsController::onBackButton(cocos2d::Ref*) {
    if (!m_active || m_gameboardModel == nullptr) return;
    m_gameboardModel->setState(GameboardModel::STATE_BLITZQUIZ_START, true, true);
}
