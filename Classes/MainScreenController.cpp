/*
 * Runs the base start first, then sets the main screen, passing animate to both.
 */
#include "MainScreenController.h"

#include "game/view/screens/ScreenID.h"
#include "game/view/screens/ScreenManager.h"

void MainScreenController::start(bool animate) {
    AbstractGameboardController::start(animate);
    ScreenManager::sharedManager()->setScreen(ScreenID::MAIN, animate);
}
