/*
 * Checks the screen manager against the fake navigation stack: which screens end up on the stack,
 * in what order their hooks fire, and when requests made in the middle of a slide take effect.
 * Tests ask the manager for screens by id, then read the fake's stack and the shared trace, where
 * 11, 22, 23 and 28 tell the screens apart. Time moves by hand: finishSlide ends a slide, and a
 * call to frame lets the manager take up waiting requests.
 */
#include "game/view/screens/ScreenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "game/model/gameboard/FakeGameboardController.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/view/screens/FakeNavigationController.h"

namespace {

using screens_test::FakeNavigationController;
using screens_test::TraceScreen;
using Trace = std::vector<std::string>;

class ScreenManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screens reach the trace through a static pointer to this fixture's member, so
        // teardown resets it before the vector goes.
        TraceScreen::trace = &trace;
        nav = new FakeNavigationController();
        scene = cocos2d::Node::create();
        scene->retain();
        manager = new ScreenManager();
        ASSERT_TRUE(manager->init(nav, scene));
        nav->release();  // the manager holds it now
        manager->registerScreen(ScreenID::GAMEBOARD_GUESSING, &TraceScreen::create<11>);
        manager->registerScreen(ScreenID::MAIN, &TraceScreen::create<22>);
        manager->registerScreen(ScreenID::GAME_STARTING, &TraceScreen::create<23>);
        manager->registerScreen(ScreenID::COIN_SHOP, &TraceScreen::create<28>);
    }

    void TearDown() override {
        // The order matters for the count below: the manager lets go of the stack first, and the
        // pool then gives up the references left by autorelease. Only after both can alive be
        // zero.
        delete manager;
        scene->release();
        drainPool();
        EXPECT_EQ(TraceScreen::alive, 0);
        TraceScreen::trace = nullptr;
    }

    static void drainPool() { cocos2d::PoolManager::getInstance()->getCurrentPool()->clear(); }
    static void frame() { cocos2d::Director::getInstance()->getScheduler()->update(1.0f / 60); }

    std::vector<unsigned> stackIds() const {
        std::vector<unsigned> ids;
        for (cocos2d::Node* node : nav->stack()) ids.push_back(static_cast<TraceScreen*>(node)->id());
        return ids;
    }
    unsigned topId() const { return static_cast<TraceScreen*>(nav->getCurrentNode())->id(); }

    Trace trace;
    FakeNavigationController* nav = nullptr;
    cocos2d::Node* scene = nullptr;
    ScreenManager* manager = nullptr;
};

TEST_F(ScreenManagerTest, NavigationRootJoinsTheGameSceneAndLeavesWithTheManager) {
    EXPECT_EQ(nav->getRootNode()->getParent(), scene);
    // This extra reference keeps the fake readable after the manager is deleted; a count of 1
    // below then means the manager gave back exactly its own. With manager set to null, the delete
    // in TearDown does nothing.
    nav->retain();
    delete manager;
    manager = nullptr;
    EXPECT_EQ(nav->getRootNode()->getParent(), nullptr);
    EXPECT_EQ(nav->getReferenceCount(), 1u);
    nav->release();
}

TEST_F(ScreenManagerTest, SetScreenOnTopRerunsAppearHooksOnly) {
    AbstractScreen* main = manager->setScreen(ScreenID::MAIN, false);
    trace.clear();
    // Even an animated request must not slide when the screen is already on top, so isBusy stays
    // false and the trace holds no disappear hooks.
    EXPECT_EQ(manager->setScreen(ScreenID::MAIN, true), main);
    EXPECT_EQ(trace, (Trace{"willAppear 22", "didAppear 22"}));
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{22}));
    EXPECT_FALSE(nav->isBusy());
}

TEST_F(ScreenManagerTest, PushScreenOnTopDoesNothingButPushesALowerScreenAgain) {
    manager->setScreen(ScreenID::MAIN, false);
    manager->pushScreen(ScreenID::COIN_SHOP, false);
    trace.clear();
    manager->pushScreen(ScreenID::COIN_SHOP, false);
    EXPECT_TRUE(trace.empty());
    manager->pushScreen(ScreenID::MAIN, false);
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{22, 28, 22}));
}

TEST_F(ScreenManagerTest, SetScreenReplacesTheWholeStack) {
    manager->setScreen(ScreenID::MAIN, false);
    manager->pushScreen(ScreenID::COIN_SHOP, false);
    trace.clear();
    manager->setScreen(ScreenID::GAME_STARTING, false);
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{23}));
    // Without a slide the fake runs all four hooks inside the call. Screen 22 is absent from the
    // trace since it had already disappeared when the shop was pushed; that push also took it off
    // the root, which leaves one child.
    EXPECT_EQ(trace, (Trace{"willDisappear 28", "willAppear 23", "didDisappear 28", "didAppear 23"}));
    EXPECT_EQ(nav->getRootNode()->getChildrenCount(), 1u);
}

TEST_F(ScreenManagerTest, PopScreenWithOneScreenDoesNothing) {
    manager->setScreen(ScreenID::MAIN, false);
    trace.clear();
    manager->popScreen(true);
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{22}));
    EXPECT_TRUE(trace.empty());
}

TEST_F(ScreenManagerTest, ScreenIsRebuiltAfterClearScreen) {
    AbstractScreen* first = manager->setScreen(ScreenID::MAIN, false);
    EXPECT_EQ(manager->setScreen(ScreenID::MAIN, false), first);
    manager->clearScreen();
    drainPool();
    EXPECT_EQ(TraceScreen::alive, 1);  // the stack still shows it

    AbstractScreen* rebuilt = manager->setScreen(ScreenID::MAIN, false);
    // The stack still holds the first screen while the second is built, so the two can't share an
    // address and the pointers are sure to differ.
    EXPECT_NE(rebuilt, first);
    drainPool();
    EXPECT_EQ(TraceScreen::alive, 1);  // the old one left with the stack
    EXPECT_EQ(nav->getCurrentNode(), rebuilt);
    EXPECT_EQ(manager->setScreen(ScreenID::MAIN, false), rebuilt);
}

TEST_F(ScreenManagerTest, IdWithoutScreenShowsNothing) {
    manager->setScreen(ScreenID::MAIN, false);
    EXPECT_EQ(manager->setScreen(ScreenID::LOGIN, true), nullptr);
    manager->pushScreen(ScreenID::BADGES, true);
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{22}));
}

TEST_F(ScreenManagerTest, RequestsDuringASlideWaitForItsEndInOrder) {
    manager->setScreen(ScreenID::MAIN, false);
    manager->setScreen(ScreenID::GAME_STARTING, true);
    ASSERT_TRUE(nav->isBusy());
    // Clearing here drops the will hooks of 22 and 23, so the trace starts with the end of their
    // slide.
    trace.clear();

    manager->setScreen(ScreenID::GAMEBOARD_GUESSING, false);
    manager->pushScreen(ScreenID::COIN_SHOP, true);
    EXPECT_EQ(topId(), 23u);
    EXPECT_EQ(manager->pendingRequestCount(), 2u);

    frame();  // still sliding: nothing moves
    EXPECT_EQ(manager->pendingRequestCount(), 2u);

    nav->finishSlide();
    // One frame serves both requests: the set of 11 has no slide and leaves the stack free, so the
    // push of 28 can start right after it.
    frame();
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{11, 28}));
    EXPECT_TRUE(nav->isBusy());  // the push slides
    nav->finishSlide();
    frame();
    EXPECT_EQ(manager->pendingRequestCount(), 0u);
    EXPECT_EQ(trace, (Trace{"didDisappear 22", "didAppear 23", "willDisappear 23", "willAppear 11",
                            "didDisappear 23", "didAppear 11", "willDisappear 11", "willAppear 28",
                            "didDisappear 11", "didAppear 28"}));
}

TEST_F(ScreenManagerTest, WaitingScreenSurvivesClearScreen) {
    manager->setScreen(ScreenID::MAIN, false);
    manager->pushScreen(ScreenID::COIN_SHOP, true);
    // Screen 23 waits outside the stack, so the fake holds no reference to it; the request must
    // still work after clearScreen and the drained pool.
    manager->setScreen(ScreenID::GAME_STARTING, false);
    manager->clearScreen();
    drainPool();
    nav->finishSlide();
    frame();
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{23}));
}

TEST_F(ScreenManagerTest, StateChangedDuringASlideShowsItsScreenOnceTheSlideEnds) {
    std::unique_ptr<GameboardModel> model(static_cast<GameboardModel*>(GameboardModel::create()));
    Trace starts;
    const std::pair<GameboardModel::State, ScreenID::ID> shows[] = {
        {GameboardModel::STATE_MAIN, ScreenID::MAIN},
        {GameboardModel::STATE_GAME_START, ScreenID::GAME_STARTING},
        {GameboardModel::STATE_GUESSING, ScreenID::GAMEBOARD_GUESSING},
    };
    for (const auto& show : shows) {
        auto* controller = new gameboard_test::FakeGameboardController(show.first, &starts);
        const ScreenID::ID id = show.second;
        // id is copied into the closure because show goes out of scope before a state starts.
        controller->onStart = [this, id] { manager->setScreen(id, true); };
        model->setController(show.first, controller);
    }

    model->setState(GameboardModel::STATE_MAIN, false, false);
    // The first screen has nothing to replace, so no slide is running and this call changes
    // nothing.
    nav->finishSlide();
    model->setState(GameboardModel::STATE_GAME_START, true, true);
    ASSERT_TRUE(nav->isBusy());
    model->setState(GameboardModel::STATE_GUESSING, false, true);
    EXPECT_EQ(topId(), 23u);

    nav->finishSlide();
    frame();
    EXPECT_EQ(model->getState(), GameboardModel::STATE_GUESSING);
    // The set takes effect on the stack at the start of its slide, so 11 stands alone before the
    // last finishSlide.
    EXPECT_EQ(stackIds(), (std::vector<unsigned>{11}));
    EXPECT_EQ(manager->pendingRequestCount(), 0u);
    nav->finishSlide();
}

}  // namespace
