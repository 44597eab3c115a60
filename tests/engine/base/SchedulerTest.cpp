/*
 * Drives a Scheduler by hand with lists of frame times and compares what the targets recorded with
 * the exact firings expected. The fixture hands every test a fresh scheduler, and time moves only
 * when a test calls update, so the outcomes do not depend on a real clock. Interval timers start
 * counting in their first update, which is why many runs begin with a 0.0 frame. The later tests
 * change the schedule from inside callbacks, where entries are edited while they are being walked,
 * and post functions from other threads.
 */
#include "base/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace cocos2d;

namespace {

// A timer target that records every firing.
class Recorder : public Ref {
public:
    // The scheduler is needed only by stopSelf and stopAll, which call back into it; targets that
    // just record may leave it null.
    explicit Recorder(Scheduler* scheduler = nullptr) : scheduler(scheduler) {}

    void tick(float dt) { fired.push_back(dt); }
    void other(float dt) { otherFired.push_back(dt); }
    // Records before unscheduling, so the firing that ends the timer still counts.
    void stopSelf(float dt) {
        fired.push_back(dt);
        scheduler->unschedule(CC_SCHEDULE_SELECTOR(Recorder::stopSelf), this);
    }
    void stopAll(float dt) {
        fired.push_back(dt);
        scheduler->unscheduleAllForTarget(this);
    }
    void update(float dt) { updates.push_back(dt); }

    Scheduler* scheduler;
    std::vector<float> fired;
    std::vector<float> otherFired;
    std::vector<float> updates;
};

// Targets are locals of the test bodies, so frames may run only inside a body, while those targets
// live.
class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = new Scheduler(); }
    void TearDown() override { scheduler->release(); }

    // Each value is one whole frame: {0.0f, 3.5f} makes two updates, not one of 3.5.
    void run(std::initializer_list<float> frames) {
        for (float dt : frames) scheduler->update(dt);
    }

    Scheduler* scheduler = nullptr;
};

TEST_F(SchedulerTest, LongFrameFiresRepeatedlyAndCarriesTheRemainder) {
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 1.0f, false);
    // The 3.5 frame pays for three firings and leaves 0.5. Adding 0.4 makes 0.9, still short of
    // the interval, and the last 0.1 completes the fourth.
    run({0.0f, 3.5f});
    EXPECT_EQ(target.fired, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    run({0.4f});
    EXPECT_EQ(target.fired.size(), 3u);
    run({0.1f});
    EXPECT_EQ(target.fired.size(), 4u);
}

// One row of the timer table. The expected values are the times handed to the callback, not the
// moments at which it ran.
struct TimerCase {
    std::string name;
    float interval;
    // Counts the firings after the first one: 0 gives one firing and 2 gives three.
    unsigned int repeat;
    float delay;
    std::vector<float> frames;
    std::vector<float> expectedFirings;
};

class TimerCountTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerCountTest, FiresWithTheExpectedSteps) {
    const TimerCase& c = GetParam();
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, c.interval, c.repeat, c.delay, false);
    for (float dt : c.frames) scheduler->update(dt);
    EXPECT_EQ(target.fired, c.expectedFirings);
}

INSTANTIATE_TEST_SUITE_P(
    Timers, TimerCountTest,
    ::testing::Values(
        // The frame of scheduling only starts the clock.
        TimerCase{"FirstFrameNotCounted", 1.0f, REPEAT_FOREVER, 0.0f, {0.9f, 0.9f, 0.1f}, {1.0f}},
        TimerCase{"RepeatZeroFiresOnce", 1.0f, 0, 0.0f, {0.0f, 1.0f, 1.0f, 1.0f}, {1.0f}},
        TimerCase{"RepeatTwoWithDelay", 1.0f, 2, 0.5f, {0.0f, 0.5f, 1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 1.0f}},
        TimerCase{"DelayAndIntervalInOneFrame", 1.0f, 2, 0.5f, {0.0f, 5.0f}, {0.5f, 1.0f, 1.0f}},
        TimerCase{"OnceAfterDelay", 0.0f, 0, 2.0f, {0.0f, 1.0f, 1.0f, 1.0f}, {2.0f}},
        // Interval 0 fires every frame with that frame's time, also a zero one.
        TimerCase{"IntervalZeroEveryFrame",
                  0.0f,
                  REPEAT_FOREVER,
                  0.0f,
                  {0.0f, 0.25f, 0.0f, 0.5f},
                  {0.25f, 0.0f, 0.5f}}),
    [](const ::testing::TestParamInfo<TimerCase>& info) { return info.param.name; });

// A step of days or more (the clock set ahead, a machine asleep) must not hold the frame: at such sizes
// taking one interval off the time owed changes nothing in single precision, and firing once per
// missed interval would run millions of times. The update ends, fires a bounded number of times, and
// the timer keeps its pace afterwards.
struct JumpCase {
    std::string name;
    float interval;
    float step;
    // Firings of the long step when every missed interval fits under the bound; 0 when it does not.
    size_t allFirings = 0;
};

class TimerJumpTest : public SchedulerTest, public ::testing::WithParamInterface<JumpCase> {};

TEST_P(TimerJumpTest, ALongStepFiresABoundedNumberOfTimesAndThePaceGoesOn) {
    const JumpCase& c = GetParam();
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, c.interval, false);
    // The zero frame starts the clock; without it the long step itself would be taken as the
    // starting frame and nothing would fire.
    run({0.0f, c.step});
    EXPECT_GE(target.fired.size(), 1u);
    EXPECT_LE(target.fired.size(), Timer::MAX_FIRINGS_PER_UPDATE);
    // Even in a huge step, a firing reports one interval and not the whole time that passed.
    for (float dt : target.fired) EXPECT_EQ(dt, c.interval);
    if (c.allFirings > 0) {
        EXPECT_EQ(target.fired.size(), c.allFirings);
    }
    // What is left owes less than one interval: each later frame of one interval fires exactly once.
    for (int frame = 0; frame < 5; ++frame) {
        // Compared with the count just before, since the number of firings in the long step is
        // known only for rows that set allFirings.
        const size_t before = target.fired.size();
        run({c.interval});
        EXPECT_EQ(target.fired.size(), before + 1) << "frame " << frame;
    }
}

constexpr float kHour = 3600.0f;
constexpr float kDay = 24 * kHour;

// At 14 days, or 1209600 seconds, neighbouring floats lie 0.125 apart, so subtracting 1/30 rounds
// back to the same value. Eight hours at 1/60 can still be subtracted, but would take 1728000
// firings. SlowTwoHours owes 7200 / 60 = 120 firings, which is its expected count.
INSTANTIATE_TEST_SUITE_P(
    Jumps, TimerJumpTest,
    ::testing::Values(JumpCase{"Board1Hour", 1.0f / 30, kHour}, JumpCase{"Board14Days", 1.0f / 30, 14 * kDay},
                      JumpCase{"Board400Days", 1.0f / 30, 400 * kDay},
                      JumpCase{"EditBox14Days", 0.1f, 14 * kDay}, JumpCase{"EditBox400Days", 0.1f, 400 * kDay},
                      JumpCase{"Main400Days", 0.5f, 400 * kDay}, JumpCase{"Frame8Hours", 1.0f / 60, 8 * kHour},
                      JumpCase{"Slow400Days", 60.0f, 400 * kDay},
                      // A long stall whose missed intervals all fit under the bound: every one fires.
                      JumpCase{"SlowTwoHours", 60.0f, 2 * kHour, 120}),
    [](const ::testing::TestParamInfo<JumpCase>& info) { return info.param.name; });

// A timer with a first delay that a long step passes: the delayed firing and then the bounded run.
TEST_F(SchedulerTest, ALongStepPastADelayFiresTheDelayThenABoundedRun) {
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 1.0f / 30, REPEAT_FOREVER, 2.0f, false);
    run({0.0f, 14 * kDay});
    ASSERT_FALSE(target.fired.empty());
    EXPECT_EQ(target.fired.front(), 2.0f);
    // The delayed firing comes on top of the bound, hence the extra one.
    EXPECT_LE(target.fired.size(), Timer::MAX_FIRINGS_PER_UPDATE + 1);
    const size_t before = target.fired.size();
    run({1.0f / 30});
    EXPECT_EQ(target.fired.size(), before + 1);
}

TEST_F(SchedulerTest, SchedulingAgainChangesOnlyTheInterval) {
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 1.0f, 1, 0.0f, false);
    run({0.0f, 1.0f});
    // Repeat stays 1 (one firing left) and the elapsed time stays; only the interval changes.
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 2.0f, REPEAT_FOREVER, 0.0f, false);
    // The timer has one firing left. Two frames of 1.0 reach the new interval and fire it with
    // 2.0, which uses up the repeat and removes the timer, so the last two frames add nothing.
    run({1.0f, 1.0f, 2.0f, 2.0f});
    EXPECT_EQ(target.fired, (std::vector<float>{1.0f, 2.0f}));
    EXPECT_FALSE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(Recorder::tick), &target));
}

TEST_F(SchedulerTest, TimerThatUnschedulesItselfDoesNotFireAgainInTheSameFrame) {
    Recorder target(scheduler);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::stopSelf), &target, 1.0f, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::other), &target, 1.0f, false);
    // The long frame owes three firings, but the callback removes its own timer in the first, so
    // the loop over missed intervals has to notice the removal and stop.
    run({0.0f, 3.5f});
    EXPECT_EQ(target.fired, (std::vector<float>{1.0f}));
    EXPECT_FALSE(scheduler->isScheduled(CC_SCHEDULE_SELECTOR(Recorder::stopSelf), &target));
    // The next timer of the same target still runs in that pass, without being skipped.
    EXPECT_EQ(target.otherFired, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    run({1.0f});
    EXPECT_EQ(target.fired.size(), 1u);
}

TEST_F(SchedulerTest, TimerThatUnschedulesItsWholeTargetStopsTheRestOfThePass) {
    Recorder target(scheduler);
    Recorder later;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::stopAll), &target, 1.0f, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::other), &target, 1.0f, false);
    scheduler->scheduleUpdate(&target, 0, false);
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &later, 1.0f, false);
    // In the 2.0 frame the update callback runs before the timers, so it still records 2.0. Then
    // stopAll fires once and removes itself, the timer after it and the update callback. The other
    // target is untouched and gets 2 + 1 firings.
    run({0.0f, 2.0f, 1.0f});
    EXPECT_EQ(target.fired, (std::vector<float>{1.0f}));
    EXPECT_TRUE(target.otherFired.empty());
    EXPECT_EQ(target.updates, (std::vector<float>{0.0f, 2.0f}));
    EXPECT_EQ(later.fired, (std::vector<float>{1.0f, 1.0f, 1.0f}));
}

TEST_F(SchedulerTest, PerFrameCallbacksRunByPriorityThenOrderOfScheduling) {
    std::vector<std::string> order;
    // Only the addresses matter, as keys that tell the entries apart; the values are not read.
    int targets[6];
    auto add = [&](int index, int priority, const std::string& label) {
        // The label is captured by copy because the parameter is gone by the time the callback
        // runs.
        scheduler->schedulePerFrame([&order, label](float) { order.push_back(label); }, &targets[index],
                                    priority, false);
    };
    add(0, 3, "+3");
    add(1, 0, "0a");
    add(2, -1, "-1");
    add(3, -5, "-5");
    add(4, 0, "0b");
    add(5, 3, "+3b");
    scheduler->update(0.0f);
    // Lower numbers run first, negative ones before 0, and equal priorities keep the order in
    // which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"-5", "-1", "0a", "0b", "+3", "+3b"}));
}

TEST_F(SchedulerTest, UnschedulingDuringThePassSilencesLaterEntries) {
    std::vector<std::string> order;
    int first = 0, second = 0;
    scheduler->schedulePerFrame(
        [&](float) {
            order.push_back("first");
            // The second entry comes later in the same pass, so it must be skipped at once and not
            // merely from the next frame on.
            scheduler->unscheduleUpdate(&second);
        },
        &first, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("second"); }, &second, 0, false);
    run({0.0f, 0.0f});
    EXPECT_EQ(order, (std::vector<std::string>{"first", "first"}));
}

TEST_F(SchedulerTest, ReRegisteringInThePassKeepsTheOldEntry) {
    std::vector<std::string> order;
    int early = 0, target = 0;
    scheduler->schedulePerFrame([&](float) { order.push_back("target"); }, &target, 5, false);
    scheduler->schedulePerFrame(
        [&](float) {
            order.push_back("early");
            scheduler->unscheduleUpdate(&target);
            // A new callback and priority are ignored while the pass runs: the entry is only revived.
            scheduler->schedulePerFrame([&](float) { order.push_back("replacement"); }, &target, -10, false);
        },
        &early, 0, false);
    run({0.0f});
    // With the early callback gone, the next frame shows what the revived entry kept: it runs the
    // original callback, not the replacement.
    scheduler->unscheduleUpdate(&early);
    run({0.0f});
    EXPECT_EQ(order, (std::vector<std::string>{"early", "target", "target"}));
}

TEST_F(SchedulerTest, PausedTargetsKeepTheirTime) {
    Recorder target;
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 1.0f, REPEAT_FOREVER, 0.0f, true);
    scheduler->scheduleUpdate(&target, 0, true);
    run({0.0f, 5.0f});
    EXPECT_TRUE(target.fired.empty());
    EXPECT_TRUE(target.updates.empty());
    scheduler->resumeTarget(&target);
    // The frames before the resume count for nothing, so 0.0 starts the clock here. Then 0.5 is
    // kept across the pause, the paused 5.0 is ignored, and the final 0.5 completes the interval.
    run({0.0f, 0.5f});
    scheduler->pauseTarget(&target);
    run({5.0f});
    scheduler->resumeTarget(&target);
    run({0.5f});
    EXPECT_EQ(target.fired, (std::vector<float>{1.0f}));
    EXPECT_EQ(target.updates, (std::vector<float>{0.0f, 0.5f, 0.5f}));
}

TEST_F(SchedulerTest, UnscheduleAllWithMinPriorityKeepsLowerEntries) {
    Recorder target;
    int low = 0, zero = 0, high = 0;
    std::vector<std::string> order;
    // Interval timers have no priority, so this one is removed whatever the minimum is. Had it
    // stayed, the 1.0 frame would have fired it.
    scheduler->schedule(CC_SCHEDULE_SELECTOR(Recorder::tick), &target, 0.0f, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("low"); }, &low, -3, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("zero"); }, &zero, 0, false);
    scheduler->schedulePerFrame([&](float) { order.push_back("high"); }, &high, 2, false);
    scheduler->unscheduleAllWithMinPriority(1);
    run({0.0f, 1.0f});
    EXPECT_EQ(order, (std::vector<std::string>{"low", "zero", "low", "zero"}));
    EXPECT_TRUE(target.fired.empty());
    // Unlike the call with minimum 1, this also removes the entries at -3 and 0.
    scheduler->unscheduleAll();
    run({1.0f});
    EXPECT_EQ(order.size(), 4u);
}

TEST_F(SchedulerTest, TimeScaleStretchesEveryStep) {
    Recorder target;
    scheduler->scheduleUpdate(&target, 0, false);
    scheduler->setTimeScale(0.5f);
    run({2.0f});
    EXPECT_EQ(target.updates, (std::vector<float>{1.0f}));
}

TEST_F(SchedulerTest, FunctionsFromOtherThreadsRunAfterTimersInPostingOrder) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 200;
    // Filled without a lock, because the posted functions run on the main thread inside update;
    // allOnMain checks that this holds.
    std::vector<std::vector<int>> seen(kThreads);
    std::vector<std::string> order;
    std::thread::id mainThread = std::this_thread::get_id();
    bool allOnMain = true;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                scheduler->performFunctionInCocosThread([&, t, i] {
                    allOnMain = allOnMain && std::this_thread::get_id() == mainThread;
                    seen[t].push_back(i);
                    // A run of posted functions is folded into one entry, so 800 of them after the
                    // callback leave just two entries.
                    if (order.empty() || order.back() != "posted") order.push_back("posted");
                });
            }
        });
    }
    // Joining first puts every function in the queue, so the single update below must run them
    // all.
    for (auto& thread : threads) thread.join();

    int target = 0;
    scheduler->schedulePerFrame([&](float) { order.push_back("callback"); }, &target, 0, false);
    scheduler->update(0.0f);

    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "posted"}));
    // Order is checked per thread only, as the threads may interleave in any way.
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST_F(SchedulerTest, FunctionPostedByAPostedFunctionWaitsForTheNextFrame) {
    std::vector<int> ran;
    scheduler->performFunctionInCocosThread([&] {
        ran.push_back(1);
        // Posted while the queue is being run. Were it run in the same frame, a function that
        // reposts itself could hold that frame forever.
        scheduler->performFunctionInCocosThread([&] { ran.push_back(2); });
    });
    scheduler->update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    scheduler->update(0.0f);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

TEST_F(SchedulerTest, PostingWhileTheMainThreadRunsFramesLosesNothing) {
    constexpr int kPosts = 2000;
    std::vector<int> ran;
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i)
            scheduler->performFunctionInCocosThread([&ran, i] { ran.push_back(i); });
    });
    // Frames run while the other thread posts; whatever is left runs after it is done.
    while (ran.size() < static_cast<size_t>(kPosts) / 2) scheduler->update(0.0f);
    // After the join nothing more can be posted, so one last update must empty the queue. With a
    // single poster the whole order is fixed, and a lost, doubled or swapped function shows up
    // below.
    poster.join();
    scheduler->update(0.0f);
    ASSERT_EQ(ran.size(), static_cast<size_t>(kPosts));
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(ran[i], i);
}

}  // namespace
