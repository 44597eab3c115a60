/*
 * Pushes the account settings screen after the base controller has started, and leaves ending to
 * the base.
 */
#include "AccountSettingsController.h"

#include "game/view/screens/ScreenManager.h"

void AccountSettingsController::start(bool animate) {
    AbstractGameboardController::start(animate);
    ScreenManager::sharedManager()->pushScreen(ScreenID::ACCOUNT_SETTINGS, animate);
}

void AccountSettingsController::end() {
    AbstractGameboardController::end();
}
