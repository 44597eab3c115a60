#pragma once

#include "2d/Node.h"
#include "game/ui/NavigationController/NavigationController.h"
#include "game/view/screens/ScreenManager.h"

namespace gametest {

// An empty screen stack shown on the test's scene, from the navigation stack and the scene as the game
// view sets them up at start-up. The screen manager is made anew for every test (FreshGameState.h);
// called again in the same test (by a fixture that builds on another), the screens registered stay but
// the stack and the screens made so far are let go of, so that the next request builds them afresh.
inline ScreenManager* UseFreshScreenStack(cocos2d::Node* scene) {
    NavigationController::installAsScreenManagerSource();
    ScreenManager::setGameSceneSource([scene] { return scene; });
    ScreenManager* screens = ScreenManager::sharedManager();
    if (INavigationController* old = screens->getNavController(); old && old->getRootNode()) {
        old->getRootNode()->removeFromParentAndCleanup(false);
    }
    screens->setNavController(nullptr);
    screens->clearScreen();
    screens->setNavController(NavigationController::sharedController());
    scene->addChild(screens->getNavController()->getRootNode());
    return screens;
}

}  // namespace gametest
