#pragma once

#include <deque>
#include <functional>

#include "Helpers/TRQSingletonFactoryRegistry.h"
#include "game/ui/NavigationController/INavigationController.h"
#include "game/view/screens/AbstractScreen.h"
#include "game/view/screens/ScreenID.h"

namespace cocos2d {
class Node;
}

// Owns one instance of every screen, made on first use by its registered factory, and shows the
// screens on the navigation stack. Gameboard controllers show their screens only through setScreen
// and pushScreen.
//
// The stack drops requests while it slides; a state change would then leave the old screen up
// under the new state. Requests made during a slide therefore wait, in order, and are applied once
// the slide has ended.
class ScreenManager {
public:
    using Factory = AbstractScreen* (*)();
    using NavControllerSource = std::function<INavigationController*()>;
    using GameSceneSource = std::function<cocos2d::Node*()>;

    // The process's screen manager, initialised on first use from the two sources below.
    static ScreenManager* sharedManager();
    // Lets go of the shared manager with its screens; the next sharedManager() makes a new one.
    static void destroySharedManager();
    // Where the shared manager finds the navigation stack and the game scene; start-up installs
    // both before the first screen is shown.
    static void setNavControllerSource(NavControllerSource source);
    static void setGameSceneSource(GameSceneSource source);

    ScreenManager() = default;
    ScreenManager(const ScreenManager&) = delete;
    ScreenManager& operator=(const ScreenManager&) = delete;
    virtual ~ScreenManager();

    virtual INavigationController* getNavController() const { return m_navController; }
    // Retains the new controller and releases the old one.
    virtual void setNavController(INavigationController* navController);

    // Without a game scene the game cannot show anything: the director is ended and false returned.
    bool init(INavigationController* navController, cocos2d::Node* gameScene);

    void registerScreen(ScreenID::ID id, Factory factory);
    // Replaces the whole stack with the screen; re-runs the appear hooks when it is on top already.
    AbstractScreen* setScreen(unsigned id, NodeTransitionType transition);
    AbstractScreen* setScreen(unsigned id, bool animate);
    // Pushes the screen unless it is on top already.
    void pushScreen(unsigned id, bool animate);
    void popScreen(bool animate);
    // Lets go of every screen so that each is built anew on its next use (after a language change).
    void clearScreen();

    // Requests waiting for a slide to end.
    size_t pendingRequestCount() const { return m_pending.size(); }

private:
    struct Request {
        enum Kind { SET, PUSH, POP } kind;
        AbstractScreen* screen;
        NodeTransitionType transition;
        bool animate;
    };

    static void screenRegistryPostCreate(AbstractScreen* screen);

    static ScreenManager* s_shared;

    void request(const Request& request);
    void apply(const Request& request);
    void applyPending(float dt);
    void releasePending();

    INavigationController* m_navController = nullptr;
    TRQSingletonFactoryRegistry<AbstractScreen> m_screenRegistry;
    // Each waiting request holds a reference to its screen, which clearScreen may let go of.
    std::deque<Request> m_pending;
    bool m_drainScheduled = false;
};
