/*
 * Runs the base controller's start and end, and on start has the screen manager show the language
 * screen.
 */
#include "LanguageSelectionController.h"

#include "game/view/screens/ScreenManager.h"

void LanguageSelectionController::start(bool animate) {
    AbstractGameboardController::start(animate);
    ScreenManager::sharedManager()->setScreen(ScreenID::LANGUAGE_SELECTION, animate);
}

void LanguageSelectionController::end() {
    AbstractGameboardController::end();
}
