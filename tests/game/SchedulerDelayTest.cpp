#include "SchedulerDelay.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"
#include "support/DirectorEnd.h"

namespace {

class SchedulerDelayTest : public ::testing::Test {
protected:
    void TearDown() override { SchedulerDelay::CancelAll(); }

    static void Advance(float seconds) { cocos2d::Director::getInstance()->getScheduler()->update(seconds); }
};

TEST_F(SchedulerDelayTest, RunsOnceAfterItsSeconds) {
    int runs = 0;
    SchedulerDelay::Run(1.0f, [&runs] { ++runs; });
    Advance(0.5f);
    EXPECT_EQ(runs, 0);
    Advance(0.6f);
    Advance(2.0f);
    EXPECT_EQ(runs, 1);
}

// A delay still waiting when the game ends is dropped, not left behind unowned with what it holds; the
// next game's delays are dropped at its end too.
TEST_F(SchedulerDelayTest, TheGamesEndDropsEveryWaitingDelayUnrun) {
    for (int game = 0; game < 2; ++game) {
        auto held = std::make_shared<int>(0);
        std::weak_ptr<int> watched = held;
        bool ran = false;
        SchedulerDelay::Run(1.0f, [held = std::move(held), &ran] { ran = true; });
        cctest::tellTheGamesEnd();
        Advance(2.0f);
        EXPECT_FALSE(ran) << "game " << game;
        EXPECT_TRUE(watched.expired()) << "game " << game;
    }
}

// The director's end drops every listener even when its dispatcher is off and tells nobody, as a test
// process's may be: a delay run after it is still dropped at the next game's end.
TEST_F(SchedulerDelayTest, ADelayRunAfterAnEndNobodyWasToldOfIsDroppedAtTheNextEnd) {
    SchedulerDelay::Run(1.0f, [] {});
    cocos2d::EventDispatcher* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    const bool wasEnabled = dispatcher->isEnabled();
    dispatcher->setEnabled(false);
    dispatcher->removeAllEventListeners();
    dispatcher->setEnabled(wasEnabled);
    SchedulerDelay::CancelAll();

    bool ran = false;
    SchedulerDelay::Run(1.0f, [&ran] { ran = true; });
    cctest::tellTheGamesEnd();
    Advance(2.0f);
    EXPECT_FALSE(ran);
}

}  // namespace
