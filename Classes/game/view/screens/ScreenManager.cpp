/*
 * Turns screen ids into retained screen objects and passes set, push and pop requests to the
 * navigation controller. setScreen, pushScreen and popScreen all go through request, which applies
 * at once when the stack is idle and nothing waits, and otherwise queues. A per-frame callback
 * then drains the queue in order through applyPending and stops itself when it is empty. The two
 * sources must be installed before the first sharedManager call, since they are read just once for
 * each manager.
 */
#include "game/view/screens/ScreenManager.h"

#include "2d/Node.h"
#include "base/Director.h"
#include "base/Scheduler.h"

ScreenManager* ScreenManager::s_shared = nullptr;

namespace {

ScreenManager::NavControllerSource& navControllerSource() {
    // A local static is built on first use, so a source can be installed at any point of start-up,
    // whatever the order of static initialisation.
    static ScreenManager::NavControllerSource source;
    return source;
}

ScreenManager::GameSceneSource& gameSceneSource() {
    static ScreenManager::GameSceneSource source;
    return source;
}

cocos2d::Scheduler* scheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

}  // namespace

ScreenManager* ScreenManager::sharedManager() {
    if (s_shared) return s_shared;
    // Stored before init runs, so a sharedManager call made from inside a source or init gets this
    // object instead of starting a second one.
    s_shared = new ScreenManager();
    INavigationController* navController = navControllerSource() ? navControllerSource()() : nullptr;
    s_shared->init(navController, gameSceneSource() ? gameSceneSource()() : nullptr);
    return s_shared;
}

void ScreenManager::destroySharedManager() {
    ScreenManager* manager = s_shared;
    // Cleared before the delete, so code running during destruction cannot reach the dying manager
    // through it.
    s_shared = nullptr;
    delete manager;
}

void ScreenManager::setNavControllerSource(NavControllerSource source) {
    navControllerSource() = std::move(source);
}

void ScreenManager::setGameSceneSource(GameSceneSource source) {
    gameSceneSource() = std::move(source);
}

ScreenManager::~ScreenManager() {
    // The per-frame callback captures this, so it must be stopped before the object goes.
    if (m_drainScheduled) scheduler()->unscheduleUpdate(this);
    releasePending();
    // Released rather than deleted: the navigation stack may still hold some of them.
    clearScreen();
    if (m_navController) {
        cocos2d::Node* root = m_navController->getRootNode();
        if (root && root->getParent()) root->removeFromParent();
    }
    // Comes last because the root node above is reached through the controller.
    setNavController(nullptr);
}

void ScreenManager::setNavController(INavigationController* navController) {
    if (navController == m_navController) return;
    // The new controller is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (navController) navController->retain();
    if (m_navController) m_navController->release();
    m_navController = navController;
}

bool ScreenManager::init(INavigationController* navController, cocos2d::Node* gameScene) {
    setNavController(navController);
    if (!gameScene) {
        cocos2d::Director::getInstance()->end();
        return false;
    }
    if (m_navController && m_navController->getRootNode())
        gameScene->addChild(m_navController->getRootNode());
    m_screenRegistry.setPostCreateHook(&ScreenManager::screenRegistryPostCreate);
    return true;
}

void ScreenManager::screenRegistryPostCreate(AbstractScreen* screen) {
    // Factories such as BlankScreen::create return autoreleased objects; this reference keeps the
    // screen alive after the pool drains.
    screen->retain();
}

void ScreenManager::registerScreen(ScreenID::ID id, Factory factory) {
    m_screenRegistry.addFactory(id, factory);
}

AbstractScreen* ScreenManager::setScreen(unsigned id, NodeTransitionType transition) {
    AbstractScreen* screen = m_screenRegistry.get(static_cast<int32_t>(id));
    if (screen) request({Request::SET, screen, transition, false});
    // The screen is returned even when the request had to wait, so a non-null result does not mean
    // it is showing yet. Null means the registry had no screen for the id.
    return screen;
}

AbstractScreen* ScreenManager::setScreen(unsigned id, bool animate) {
    return setScreen(id, animate ? NodeTransitionPush : NodeTransitionNone);
}

void ScreenManager::pushScreen(unsigned id, bool animate) {
    AbstractScreen* screen = m_screenRegistry.get(static_cast<int32_t>(id));
    if (screen) request({Request::PUSH, screen, NodeTransitionNone, animate});
}

void ScreenManager::popScreen(bool animate) {
    request({Request::POP, nullptr, NodeTransitionNone, animate});
}

void ScreenManager::clearScreen() {
    m_screenRegistry.clearInstanceMap();
}

void ScreenManager::request(const Request& request) {
    if (!m_navController) return;
    // The queue is checked as well as the slide: a new request arriving after a slide ends but
    // before the drain runs must not overtake those waiting.
    if (m_pending.empty() && !m_navController->isBusy()) {
        apply(request);
        return;
    }
    // Balanced by the release in applyPending once the request is applied, or in releasePending if
    // it never is.
    if (request.screen) request.screen->retain();
    m_pending.push_back(request);
    if (m_drainScheduled) return;
    m_drainScheduled = true;
    scheduler()->schedulePerFrame([this](float dt) { applyPending(dt); }, this, 0, false);
}

void ScreenManager::apply(const Request& request) {
    // The top screen is read when the request is applied, not when it was made, because earlier
    // requests in the queue may have changed it.
    cocos2d::Node* current = m_navController->getCurrentNode();
    switch (request.kind) {
        case Request::SET:
            if (current == request.screen) {
                request.screen->screenWillAppear();
                request.screen->screenDidAppear();
            } else {
                m_navController->setNode(request.screen, request.transition);
            }
            break;
        case Request::PUSH:
            if (current != request.screen) m_navController->pushNode(request.screen, request.animate);
            break;
        case Request::POP:
            m_navController->popNode(request.animate);
            break;
    }
}

void ScreenManager::applyPending(float) {
    // The busy check is repeated after each request: if the first of three starts a slide, the
    // other two stay queued for a later frame.
    while (!m_pending.empty() && !m_navController->isBusy()) {
        // Copied, since pop_front destroys the front entry. Its screen reference is held until
        // apply has finished.
        Request next = m_pending.front();
        m_pending.pop_front();
        apply(next);
        if (next.screen) next.screen->release();
    }
    if (!m_pending.empty()) return;
    m_drainScheduled = false;
    scheduler()->unscheduleUpdate(this);
}

void ScreenManager::releasePending() {
    for (const Request& pending : m_pending) {
        if (pending.screen) pending.screen->release();
    }
    m_pending.clear();
}
