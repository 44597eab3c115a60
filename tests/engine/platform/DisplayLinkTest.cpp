/*
 * Drives the frame loop by hand and checks when it produces a frame. The link gets a clock that
 * stands still, and the tests pass explicit times to tick(), so nothing depends on real time. A
 * true result means that a refresh was due, not that a frame was drawn; the director's frame count
 * shows the latter. The tests run the application first, then give the director a scene and
 * restart the loop from a known start time.
 */
#include "platform/linux/DisplayLink.h"

#include <gtest/gtest.h>

#include <chrono>

#include "2d/Scene.h"
#include "base/Director.h"
#include "platform/Application.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;
using namespace std::chrono;

namespace {

// launchSucceeds is what the launch callback returns, and it decides whether run() leaves the link
// running.
class TestApplication : public Application {
public:
    bool applicationDidFinishLaunching() override {
        ++launches;
        return launchSucceeds;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}

    bool launchSucceeds = true;
    int launches = 0;
};

class DisplayLinkTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        link = DisplayLink::getInstance();
        link->setClock([this] { return now; });
    }
    void TearDown() override {
        cctest::EngineGLTest::TearDown();
        // The link's clock refers to this fixture, so the link must be gone before the fixture is.
        DisplayLink::destroy();
    }

    // Converts a count of 1/60 s refreshes to clock units and drops the fraction of a unit.
    static steady_clock::duration refreshes(double count) {
        return duration_cast<steady_clock::duration>(duration<double>(count / 60.0));
    }

    TestApplication app;
    DisplayLink* link = nullptr;
    steady_clock::time_point now{};
};

TEST_F(DisplayLinkTest, IntervalCountsWholeRefreshesTruncated) {
    struct Case {
        double seconds;
        int interval;
    };
    // The interval is seconds times 60, cut to a whole number: 0.03 gives 1.8 and so 1, and 1/120
    // gives 0.5 and so 0.
    for (const Case& c :
         {Case{1.0 / 60, 1}, Case{1.0 / 30, 2}, Case{0.25, 15}, Case{0.03, 1}, Case{1.0 / 120, 0}}) {
        link->setAnimationInterval(c.seconds);
        EXPECT_EQ(link->getInterval(), c.interval) << c.seconds;
    }
    // Less than one refresh per frame still ticks at every refresh.
    const auto start = now;
    link->startMainLoop();
    EXPECT_EQ(link->getNextDeadline() - start, refreshes(1));
}

TEST_F(DisplayLinkTest, RunTicksOnTheRefreshGridAndSkipsMissedRefreshes) {
    ASSERT_EQ(app.run(), 0);
    EXPECT_EQ(app.launches, 1);
    ASSERT_TRUE(link->isRunning());
    director()->runWithScene(Scene::create());  // the director hands its 1/60 s to the link
    EXPECT_EQ(link->getInterval(), 1);
    const auto start = now;
    link->startMainLoop();

    EXPECT_FALSE(link->tick(start + refreshes(0.5)));
    EXPECT_TRUE(link->tick(start + refreshes(1)));
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    // Four refreshes late: one frame, and the next deadline is the next refresh, not a burst.
    EXPECT_TRUE(link->tick(start + refreshes(5.5)));
    EXPECT_FALSE(link->tick(start + refreshes(5.9)));
    // Deadlines advance in whole steps of refreshes(1), so the sum is written that way. With a
    // nanosecond clock 5 * 16,666,666 is 83,333,330, while refreshes(5) would be 83,333,333.
    EXPECT_EQ(link->getNextDeadline(), start + refreshes(1) + 5 * refreshes(1));
    EXPECT_EQ(director()->getTotalFrames(), 2u);
    // A process stopped for 400 days: one frame, the next deadline the next refresh on the same grid.
    const auto grid = link->getNextDeadline();
    const auto missed = duration_cast<steady_clock::duration>(hours(24 * 400)) / refreshes(1);
    // The tick comes half a refresh after a grid point, so the next deadline is one step past the
    // missed ones.
    EXPECT_TRUE(link->tick(grid + missed * refreshes(1) + refreshes(0.5)));
    EXPECT_EQ(link->getNextDeadline(), grid + (missed + 1) * refreshes(1));
    EXPECT_EQ(director()->getTotalFrames(), 3u);

    // Pausing the director slows the link to every fifteenth refresh.
    director()->pause();
    EXPECT_EQ(link->getInterval(), 15);
    director()->resume();
    EXPECT_EQ(link->getInterval(), 1);
}

TEST_F(DisplayLinkTest, InactiveApplicationSkipsTicksAndStoppedAnimationKeepsTheLink) {
    app.run();
    director()->runWithScene(Scene::create());
    const auto start = now;
    link->startMainLoop();
    link->appDidBecomeInactive();
    // The refresh is used up and reported as due, but an inactive application draws no frame.
    EXPECT_TRUE(link->tick(start + refreshes(1)));
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    link->appDidBecomeActive();
    director()->stopAnimation();
    EXPECT_TRUE(link->tick(start + refreshes(2)));
    EXPECT_EQ(director()->getTotalFrames(), 0u);
    EXPECT_TRUE(link->isRunning());
    // While stopped, a new interval is only stored.
    director()->setAnimationInterval(1.0f / 30);
    // The link keeps its old interval until startAnimation() hands over the stored 1/30 s, which
    // is two refreshes.
    EXPECT_EQ(link->getInterval(), 1);
    director()->startAnimation();
    EXPECT_EQ(link->getInterval(), 2);
}

TEST_F(DisplayLinkTest, FailedLaunchLeavesTheLoopStopped) {
    app.launchSucceeds = false;
    // run() returns 0 after a failed launch too, so only isRunning() tells the two outcomes apart.
    EXPECT_EQ(app.run(), 0);
    EXPECT_FALSE(link->isRunning());
}

TEST_F(DisplayLinkTest, PurgeInsideATickEndsTheLinkAndTheDirector) {
    app.run();
    director()->runWithScene(Scene::create());
    const auto start = now;
    link->startMainLoop();
    // end() only asks for the shutdown. The next tick carries it out and destroys the link during
    // its own call, and that call must still return true.
    director()->end();
    EXPECT_TRUE(link->tick(start + refreshes(1)));
    EXPECT_FALSE(DisplayLink::exists());
    // The director went with that tick, so the fixture must let go of it before TearDown runs.
    forgetDirector();
}

}  // namespace
