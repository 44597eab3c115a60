/*
 * Puts the badge completion screen up through the screen manager once the base controller has
 * started.
 */
#include "BadgeCompletionController.h"

#include "game/view/screens/ScreenManager.h"

void BadgeCompletionController::start(bool animate) {
    AbstractGameboardController::start(animate);
    ScreenManager::sharedManager()->setScreen(ScreenID::BADGE_COMPLETION, animate);
}

void BadgeCompletionController::end() {
    AbstractGameboardController::end();
}
