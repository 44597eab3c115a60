/*
 * Drives the director frame by frame through a fixture whose clock the tests set, and checks what
 * each tick does. Scheduler passes and director events go into shared vectors, so order and time
 * steps can be compared as plain lists. Scene changes are requested between frames and take effect
 * at the next tick, which is why the tests step a frame before they read the scene log. Other
 * tests cover projection and window geometry, and the teardown order between the texture loader
 * thread and the file utilities.
 */
#include "base/Director.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "2d/ActionInterval.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/PoolManager.h"
#include "base/Scheduler.h"
#include "platform/GLView.h"
#include "platform/linux/FileUtilsLinux.h"
#include "platform/linux/GLViewImpl.h"
#include "renderer/TextureCache.h"
#include "support/EngineGLTest.h"
#include "support/SpriteSheetFixture.h"
#include "support/TempFolder.h"

using namespace cocos2d;

namespace {

// A scene that writes its lifecycle calls into a shared log.
class LoggingScene : public Scene {
public:
    // The scene is returned autoreleased, so it lives past the end of the frame only if the
    // director or the caller holds it. The log is a borrowed pointer and must outlive the scene,
    // because cleanup still writes to it.
    static LoggingScene* create(const std::string& name, std::vector<std::string>* log) {
        auto* scene = new LoggingScene();
        scene->_logName = name;
        scene->_log = log;
        scene->init();
        scene->autorelease();
        return scene;
    }
    void onEnter() override {
        // Each override logs before it calls the base, so its entry stands ahead of whatever the
        // base call sets off.
        _log->push_back(_logName + " enter");
        Scene::onEnter();
    }
    void onExit() override {
        _log->push_back(_logName + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        _log->push_back(_logName + " cleanup");
        Scene::cleanup();
    }

private:
    std::string _logName;
    std::vector<std::string>* _log = nullptr;
};

// A scene that counts the live ones.
class CountedScene : public Scene {
public:
    static CountedScene* create() {
        auto* scene = new CountedScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    ~CountedScene() override { --alive; }
    // Raised in the constructor and lowered in the destructor, so it shows real destruction and
    // not just removal from the stage.
    static int alive;

private:
    CountedScene() { ++alive; }
};

int CountedScene::alive = 0;

class DirectorTest : public cctest::EngineGLTest {
protected:
    // Records the director's frame events and every scheduler pass, in order.
    void recordFrameEvents() {
        for (const char* name : {Director::EVENT_BEFORE_UPDATE, Director::EVENT_AFTER_UPDATE,
                                 Director::EVENT_AFTER_VISIT, Director::EVENT_AFTER_DRAW}) {
            director()->getEventDispatcher()->addCustomEventListener(name, [this, name](EventCustom* event) {
                EXPECT_EQ(event->getUserData(), director());
                events.push_back(name);
            });
        }
        // Registered at priority 0 and not paused, with the fixture as the target. Each pass adds
        // one entry to both vectors, so the size of deltas is the number of scheduler passes.
        director()->getScheduler()->schedulePerFrame(
            [this](float dt) {
                events.push_back("update");
                deltas.push_back(dt);
            },
            this, 0, false);
    }

    std::vector<std::string> events;
    std::vector<float> deltas;
    // Scenes write into it until the director is purged after the test.
    std::vector<std::string> log;
};

TEST_F(DirectorTest, EmptySceneRunsFramesInOrderWithZeroFirstDeltaAndDrainsThePoolEachFrame) {
    recordFrameEvents();
    director()->runWithScene(Scene::create());

    constexpr int kFrames = 120;
    for (int frame = 0; frame < kFrames; ++frame) {
        events.clear();
        // Made inside the frame and autoreleased: the frame's end must give that reference back.
        Node* node = nullptr;
        // The address of the local pointer serves as the target key, so this callback can be
        // removed without touching the one registered for the fixture. Its extra retain brings the
        // new node to two references, one of them owed to the autorelease pool.
        director()->getScheduler()->schedulePerFrame(
            [&node](float) {
                if (!node) {
                    node = Node::create();
                    node->retain();
                }
            },
            &node, 1, false);
        stepFrame();
        // Must happen before the loop body ends, because the callback refers to a local variable
        // that is gone in the next round.
        director()->getScheduler()->unscheduleUpdate(&node);

        ASSERT_EQ(events,
                  (std::vector<std::string>{"director_before_update", "update", "director_after_update",
                                            "director_after_visit", "director_after_draw"}))
            << "frame " << frame;
        ASSERT_NE(node, nullptr);
        // Two references inside the frame, one after it: the pool was drained during the step and
        // what remains is the retain made in the callback.
        EXPECT_EQ(node->getReferenceCount(), 1u) << "frame " << frame;
        node->release();
    }
    EXPECT_EQ(director()->getTotalFrames(), static_cast<unsigned int>(kFrames));
    ASSERT_EQ(deltas.size(), static_cast<size_t>(kFrames));
    EXPECT_EQ(deltas.front(), 0.0f);
    for (int frame = 1; frame < kFrames; ++frame) EXPECT_NEAR(deltas[frame], 1.0f / 60, 1e-5f) << frame;
    EXPECT_NE(director()->getRunningScene(), nullptr);
}

TEST_F(DirectorTest, FrameTimeIsNeverNegativeAndNotClampedAndZeroAfterResume) {
    recordFrameEvents();
    director()->runWithScene(Scene::create());
    stepFrame();       // 0: the first frame
    stepFrame(-1.0f);  // the clock went back
    stepFrame(3.0f);   // a long stall is one long frame
    director()->pause();
    stepFrame();  // no scheduler while paused
    director()->resume();
    stepFrame(0.5f);
    // Five steps give four deltas, since the paused one runs no scheduler pass. The step of 0.5
    // after resume is reported as 0, so time spent paused does not reach the game as one big step.
    ASSERT_EQ(deltas.size(), 4u);
    EXPECT_EQ(deltas[0], 0.0f);
    EXPECT_EQ(deltas[1], 0.0f);
    EXPECT_NEAR(deltas[2], 3.0f, 1e-5f);
    EXPECT_EQ(deltas[3], 0.0f);
}

// The wall clock jumps (set ahead, a machine asleep for weeks, a clock corrected backwards): the frame
// after it hands the scheduler at most the longest frame, or nothing for a jump back, and the frames
// after it run at their usual pace again.
TEST_F(DirectorTest, AClockJumpHandsOnAtMostTheLongestFrame) {
    struct Jump {
        const char* name;
        long seconds;
        float expected;
    };
    constexpr long kDay = 24 * 3600;
    const Jump jumps[] = {{"+1 h", 3600, Director::MAX_FRAME_DELTA},
                          {"+14 d", 14 * kDay, Director::MAX_FRAME_DELTA},
                          {"+400 d", 400 * kDay, Director::MAX_FRAME_DELTA},
                          {"-1 d", -kDay, 0.0f}};
    recordFrameEvents();
    director()->runWithScene(Scene::create());
    stepFrame();
    for (const Jump& jump : jumps) {
        deltas.clear();
        // The jump is put on the clock by hand and the next step adds nothing to it, so the first
        // delta comes from the jump alone. The second step then shows that the new time was taken
        // as the base: it gives 1/60 again and does not repeat or make up for the jump.
        _now.tv_sec += jump.seconds;
        stepFrame(0);
        stepFrame();
        ASSERT_EQ(deltas.size(), 2u) << jump.name;
        EXPECT_EQ(deltas[0], jump.expected) << jump.name;
        EXPECT_NEAR(deltas[1], 1.0f / 60, 1e-5f) << jump.name;
    }
}

TEST_F(DirectorTest, UnreadableClockGivesZeroDelta) {
    recordFrameEvents();
    director()->runWithScene(Scene::create());
    stepFrame();
    // From here on the clock reports failure and leaves its output untouched, so the frame has no
    // time to measure. It still runs its scheduler pass, with a delta of 0.
    director()->setClock([](struct timeval*) { return false; });
    stepFrame();
    ASSERT_EQ(deltas.size(), 2u);
    EXPECT_EQ(deltas[1], 0.0f);
}

TEST_F(DirectorTest, PausedDirectorDrawsAtFourFramesPerSecondWithoutUpdates) {
    recordFrameEvents();
    director()->runWithScene(Scene::create());
    stepFrame();
    director()->pause();
    // Pausing changes the animation interval to a quarter of a second, and resuming brings back
    // the earlier 1/60.
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 0.25f);
    events.clear();
    stepFrame(0.25f);
    // Neither update event is sent while paused, yet the scene is visited and drawn.
    EXPECT_EQ(events, (std::vector<std::string>{"director_after_visit", "director_after_draw"}));
    director()->resume();
    EXPECT_FLOAT_EQ(director()->getAnimationInterval(), 1.0f / 60);
}

TEST_F(DirectorTest, StoppedAnimationDrawsNothingButStillPurges) {
    director()->runWithScene(Scene::create());
    stepFrame();
    director()->stopAnimation();
    stepFrame();
    stepFrame();
    // One frame was counted before the stop; the two steps after it add none.
    EXPECT_EQ(director()->getTotalFrames(), 1u);
    bool reset = false;
    director()->getEventDispatcher()->addCustomEventListener(Director::EVENT_RESET,
                                                             [&reset](EventCustom*) { reset = true; });
    // The reset event is checked after one more step: although animation is stopped, that tick
    // still has to carry out the requested end.
    director()->end();
    stepFrame();
    EXPECT_TRUE(reset);
    forgetDirector();
}

TEST_F(DirectorTest, ReplacingWithThePendingSceneDoesNothingAndADifferentOneCleansThePendingUp) {
    director()->runWithScene(LoggingScene::create("a", &log));
    stepFrame();
    Scene* b = LoggingScene::create("b", &log);
    director()->replaceScene(b);
    director()->replaceScene(b);
    director()->replaceScene(LoggingScene::create("c", &log));
    stepFrame();
    // The second request for b changes nothing, so b is not cleaned up while it waits. Then c
    // takes its place: b never entered, so it gets a cleanup without an exit. At the tick a leaves
    // with exit and cleanup before c enters.
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "b cleanup", "a exit", "a cleanup", "c enter"}));
    EXPECT_EQ(director()->getSceneCount(), 1);
}

TEST_F(DirectorTest, PushKeepsTheCoveredSceneAndPopCleansUpTheLeavingOne) {
    director()->runWithScene(LoggingScene::create("a", &log));
    stepFrame();
    director()->pushScene(LoggingScene::create("b", &log));
    stepFrame();
    director()->popScene();
    stepFrame();
    // Covered by b, a exits but is not cleaned up, which lets it enter again later. Popped for
    // good, b gets both calls, and they come before a enters.
    EXPECT_EQ(log,
              (std::vector<std::string>{"a enter", "a exit", "b enter", "b exit", "b cleanup", "a enter"}));
}

// Scenes with actions under the running one and pushed but not entered yet: ending the director lets
// go of every one, and of all they show.
TEST_F(DirectorTest, ResetLetsGoOfEveryStackedSceneWithItsActions) {
    director()->runWithScene(CountedScene::create());
    stepFrame();
    Scene* covered = CountedScene::create();
    covered->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    director()->pushScene(covered);
    stepFrame();
    Scene* pending = CountedScene::create();
    pending->runAction(RepeatForever::create(RotateBy::create(1, 90)));
    // No frame runs after this push, so the scene is still waiting to enter when the reset comes.
    // Its endless action must not keep it alive either.
    director()->pushScene(pending);
    director()->reset();
    // The scenes made since the last frame still have a reference in the autorelease pool. It has
    // to be drained before the count can show whether the director, the scheduler or an action
    // still holds one.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(CountedScene::alive, 0);
}

TEST_F(DirectorTest, PoppingTheOnlySceneEndsTheDirectorAtTheNextTick) {
    director()->runWithScene(LoggingScene::create("a", &log));
    stepFrame();
    director()->popScene();
    // Not in the middle of anything: the stage empties at the next tick.
    EXPECT_NE(director()->getRunningScene(), nullptr);
    stepFrame();
    EXPECT_EQ(log, (std::vector<std::string>{"a enter", "a exit", "a cleanup"}));
    forgetDirector();
}

TEST_F(DirectorTest, CustomProjectionKeepsMatricesAndStillAnnouncesTheChange) {
    int changes = 0;
    director()->getEventDispatcher()->addCustomEventListener(Director::EVENT_PROJECTION_CHANGED,
                                                             [&changes](EventCustom*) { ++changes; });
    director()->setProjection(Director::Projection::_2D);
    const Mat4 projection = director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
    Mat4 moved;
    moved.translate(5, 6, 7);
    director()->loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW, moved);
    director()->setProjection(Director::Projection::CUSTOM);
    // One announcement for the 2D projection and one for the custom one, although the latter
    // leaves both matrices as they were.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(director()->getProjection(), Director::Projection::CUSTOM);
    EXPECT_EQ(0, memcmp(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION).m, projection.m,
                        sizeof(projection.m)));
    EXPECT_EQ(0, memcmp(director()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW).m, moved.m,
                        sizeof(moved.m)));
    // Out of range: the model-view top, and the stack operations ignore it.
    const auto outOfRange = static_cast<MATRIX_STACK_TYPE>(7);
    // The model-view top holds a translation at this point. If the bad index were applied to that
    // stack, it would become the identity and the comparison below would fail.
    director()->loadIdentityMatrix(outOfRange);
    EXPECT_EQ(0, memcmp(director()->getMatrix(outOfRange).m, moved.m, sizeof(moved.m)));
}

TEST_F(DirectorTest, ConvertToGLFlipsUiPointsInBothProjections) {
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::SHOW_ALL);
    for (auto projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        director()->setProjection(projection);
        const Vec2 topLeft = director()->convertToGL(Vec2(0, 0));
        // UI points count down from the top and GL points up from the bottom, so with a design
        // height of 320 a y of 20 becomes 300, and 0 becomes 320.
        const Vec2 inside = director()->convertToGL(Vec2(100, 20));
        // Single precision through an inverted perspective matrix: within half a design unit.
        EXPECT_NEAR(topLeft.x, 0, 0.5f);
        EXPECT_NEAR(topLeft.y, 320, 0.5f);
        EXPECT_NEAR(inside.x, 100, 0.5f);
        EXPECT_NEAR(inside.y, 300, 0.5f);
    }
    // The eye distance depends on the design height alone here: 320 / 1.1566 is about 276.7.
    EXPECT_NEAR(director()->getZEye(), 320 / 1.1566f, 1e-3f);
}

TEST_F(DirectorTest, GLViewGivesTheWindowAndVisibleGeometry) {
    setFrameSize(1136, 640);
    surface()->layoutSubviews();
    glView()->setDesignResolutionSize(480, 320, ResolutionPolicy::NO_BORDER);
    EXPECT_EQ(director()->getWinSize(), Size(480, 320));
    const Size visible = director()->getVisibleSize();
    // NO_BORDER takes the larger scale, here 1136 / 480 = 2.367 and not 640 / 320 = 2. The width
    // then fits exactly, and 640 / 2.367 = 270.42 units of height stay visible. The hidden 49.58
    // are split evenly, which puts the visible origin at 24.79.
    EXPECT_NEAR(visible.height, 270.42f, 0.01f);
    EXPECT_NEAR(director()->getVisibleOrigin().y, 24.79f, 0.01f);
    // The pixel size is the design size times this factor, 480 * 2 by 320 * 2, and does not follow
    // the frame size of 1136 by 640.
    director()->setContentScaleFactor(2);
    EXPECT_EQ(director()->getWinSizeInPixels(), Size(960, 640));
}

// File utilities that notice whether the texture loader thread still runs when they are destroyed.
// A thread-local marker made by the loader's first read is destroyed when that thread ends.
class WatchedFiles : public FileUtilsLinux {
public:
    // Shared by the test, the loader thread and the file utilities. It belongs to the test and not
    // to the utilities, because it is read after they are destroyed. The mutex guards the three
    // flags while the loader runs.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool loaderRead = false;
        bool loaderEnded = false;
        bool loaderRunningAtDestruction = false;
    };

    static void install(State* state) {
        // The old instance goes first, then the new one is put in the shared slot directly. The
        // state must be set as well, since the destructor and loader reads use it without a null
        // check.
        FileUtils::destroyInstance();
        auto* files = new WatchedFiles();
        files->init();
        files->_state = state;
        s_sharedFileUtils = files;
    }

    ~WatchedFiles() override {
        std::lock_guard<std::mutex> lock(_state->mutex);
        // True only if the loader has read something and its thread has not finished yet. A loader
        // that never read does not count as running.
        _state->loaderRunningAtDestruction = _state->loaderRead && !_state->loaderEnded;
    }

    Data getDataFromFile(const std::string& filename) override {
        // Reads on the thread that built this object are passed straight on. The marker belongs on
        // the loader thread alone, as on the main one it would not be destroyed until long after
        // the test.
        if (std::this_thread::get_id() != _mainThread) {
            // Built once per thread, at its first read, and destroyed when that thread exits.
            // Later reads on the same thread reuse it.
            thread_local EndMarker marker(_state);
            std::lock_guard<std::mutex> lock(_state->mutex);
            _state->loaderRead = true;
            // The lock ends with this block, before the file is really read, so the waiting test
            // can go on while the loader is still busy.
            _state->changed.notify_all();
        }
        return FileUtilsLinux::getDataFromFile(filename);
    }

private:
    struct EndMarker {
        explicit EndMarker(State* s) : state(s) {}
        ~EndMarker() {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->loaderEnded = true;
        }
        State* state;
    };

    State* _state = nullptr;
    std::thread::id _mainThread = std::this_thread::get_id();
};

// The loader reads through the file utilities, so a reset stops it before destroying them.
TEST_F(DirectorTest, ResetStopsTheTextureLoaderBeforeDestroyingTheFileUtilities) {
    cctest::TempFolder folder;
    folder.write("tile.png", cctest::encodePngBytes(cctest::solidImage(4, 4, 10, 20, 30)));
    WatchedFiles::State state;
    WatchedFiles::install(&state);
    director()->getTextureCache()->addImageAsync(folder.path() + "tile.png", nullptr);
    {
        std::unique_lock<std::mutex> lock(state.mutex);
        // Waiting for the first read makes sure that the reset meets a loader thread that has
        // started. The predicate also covers a read that came before the wait began. The lock is
        // dropped at the end of the block, because the thread's marker and the destructor of the
        // utilities need the same mutex during the reset.
        state.changed.wait(lock, [&state] { return state.loaderRead; });
    }
    director()->reset();
    EXPECT_TRUE(state.loaderEnded);
    EXPECT_FALSE(state.loaderRunningAtDestruction);
}

}  // namespace
