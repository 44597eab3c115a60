#pragma once

#include "2d/Node.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {

// Nodes keep the director they were made under, and each test has a director of its own: the
// process-wide screen stack and its screens are made anew for the test, the stack shown on its scene.
inline void UseFreshScreenStack(cocos2d::Node* scene) {
    ScreenManager* screens = ScreenManager::sharedManager();
    if (INavigationController* old = screens->getNavController(); old && old->getRootNode()) {
        old->getRootNode()->removeFromParentAndCleanup(false);
    }
    screens->setNavController(nullptr);
    screens->clearScreen();
    screens->setNavController(NavigationController::sharedController());
    scene->addChild(screens->getNavController()->getRootNode());
}

}  // namespace gametest
