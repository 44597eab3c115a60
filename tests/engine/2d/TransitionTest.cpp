#include "2d/TransitionSlideInT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

using Strings = std::vector<std::string>;

// A scene that writes its lifecycle callbacks into a shared trace.
class TraceScene : public Scene {
public:
    static TraceScene* create(const std::string& name, Strings* trace) {
        auto* scene = new TraceScene();
        scene->init();
        scene->_name = name;
        scene->_trace = trace;
        scene->autorelease();
        return scene;
    }

    void onEnter() override {
        _trace->push_back(_name + " onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _trace->push_back(_name + " onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _trace->push_back(_name + " onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        _trace->push_back(_name + " onExit");
        Scene::onExit();
    }
    void cleanup() override {
        _trace->push_back(_name + " cleanup");
        Scene::cleanup();
    }

private:
    std::string _name;
    Strings* _trace = nullptr;
};

class TransitionTest : public cctest::EngineGLTest {
protected:
    void SetUp() override {
        cctest::EngineGLTest::SetUp();
        _a = TraceScene::create("A", &_trace);
        _b = TraceScene::create("B", &_trace);
        _a->retain();
        _b->retain();
        director()->runWithScene(_a);
        stepFrame();
        _trace.clear();
    }
    void TearDown() override {
        cctest::EngineGLTest::TearDown();
        _a->release();
        _b->release();
    }

    // Frames until the director runs the scene (bounded), returning how many it took.
    int runUntil(Scene* scene, float dt) {
        for (int i = 1; i <= 20; ++i) {
            stepFrame(dt);
            if (director()->getRunningScene() == scene) return i;
        }
        return -1;
    }

    void listenForTouches(Node* node, const std::string& tag) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this, tag](Touch*, Event*) {
            _touches.push_back(tag);
            return false;
        };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    }

    void touch() {
        intptr_t id = 1;
        float x = 10, y = 10;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
    }

    Strings _trace;
    Strings _touches;
    TraceScene* _a = nullptr;
    TraceScene* _b = nullptr;
};

TEST_F(TransitionTest, ReplacingRunsBothScenesThroughTheirCallbacksAndCleansUpTheOldOne) {
    director()->replaceScene(TransitionSlideInT::create(0.3f, _b));
    ASSERT_GT(runUntil(_b, 0.1f), 0);
    EXPECT_EQ(_trace, (Strings{"A onExitTransitionDidStart", "B onEnter", "A onExit",
                               "B onEnterTransitionDidFinish", "A cleanup"}));
    EXPECT_TRUE(_b->isRunning());
    EXPECT_FALSE(_a->isRunning());
}

TEST_F(TransitionTest, PushingLeavesTheOldSceneUncleaned) {
    director()->pushScene(TransitionSlideInT::create(0.3f, _b));
    ASSERT_GT(runUntil(_b, 0.1f), 0);
    EXPECT_EQ(_trace, (Strings{"A onExitTransitionDidStart", "B onEnter", "A onExit",
                               "B onEnterTransitionDidFinish"}));
}

// A scene popped while the one pushed over it still slides in: the scene below comes back, where it
// was, running, and takes touches; the half-shown scene is put away.
TEST_F(TransitionTest, PoppingMidwayEntersTheSceneBelowAgain) {
    listenForTouches(_a, "A");
    director()->pushScene(TransitionSlideInT::create(1.0f, _b));
    stepFrame(0.25f);
    stepFrame(0.25f);
    ASSERT_NE(_b->getPositionY(), 0.0f) << "the slide should be under way";
    _trace.clear();
    director()->popScene();
    // Long past the slide's end: nothing of it may move the scene or hand over afterwards.
    for (int i = 0; i < 8; ++i) stepFrame(0.25f);

    EXPECT_EQ(director()->getRunningScene(), _a);
    EXPECT_TRUE(_a->isRunning());
    EXPECT_FALSE(_b->isRunning());
    EXPECT_EQ(_a->getPosition(), Vec2(0, 0));
    EXPECT_TRUE(_a->isVisible());
    EXPECT_EQ(_trace,
              (Strings{"A onExit", "B onExit", "B cleanup", "A onEnter", "A onEnterTransitionDidFinish"}));
    touch();
    EXPECT_EQ(_touches, Strings{"A"});
}

// The same with a scene that replaced the pushed one by sliding: popping returns to the scene below
// both; the replaced scene and the half-shown one are put away.
TEST_F(TransitionTest, PoppingAReplacingSlideMidwayEntersTheSceneBelow) {
    director()->pushScene(_b);
    stepFrame(0.1f);
    TraceScene* c = TraceScene::create("C", &_trace);
    director()->replaceScene(TransitionSlideInT::create(1.0f, c));
    stepFrame(0.25f);
    stepFrame(0.25f);
    _trace.clear();
    director()->popScene();
    for (int i = 0; i < 8; ++i) stepFrame(0.25f);

    EXPECT_EQ(director()->getRunningScene(), _a);
    EXPECT_TRUE(_a->isRunning());
    EXPECT_FALSE(_b->isRunning());
    EXPECT_EQ(_trace, (Strings{"B onExit", "C onExit", "C cleanup", "B cleanup", "A onEnter",
                               "A onEnterTransitionDidFinish"}));
}

TEST_F(TransitionTest, InSceneSlidesDownFromTheTopUnderTheOutScene) {
    const float height = director()->getWinSize().height;
    ASSERT_EQ(height, 320.0f);
    auto* transition = TransitionSlideInT::create(1.0f, _b);
    ASSERT_EQ(transition->getOutScene(), _a);
    director()->replaceScene(transition);

    // The frame that switches to the transition enters it: the in scene waits just above the window.
    stepFrame(0.25f);
    ASSERT_EQ(director()->getRunningScene(), transition);
    EXPECT_EQ(_b->getPosition(), Vec2(0, height - 0.5f));
    EXPECT_EQ(_a->getPosition(), Vec2(0, 0));

    // Both move by the same eased amount, so they stay one window (less half a point) apart.
    std::vector<float> inY;
    for (int i = 0; i < 3; ++i) {
        stepFrame(0.25f);
        inY.push_back(_b->getPositionY());
        EXPECT_NEAR(_b->getPositionY() - _a->getPositionY(), height - 0.5f, 1e-3f);
    }
    // Eased out at rate 2: the share covered after a fraction f of the time is the square root of f.
    const float travel = height - 0.5f;
    EXPECT_NEAR(inY[0], travel, 1e-3f);                           // first tick: nothing moved yet
    EXPECT_NEAR(inY[1], travel * (1 - std::sqrt(0.25f)), 1e-2f);  // a quarter of the time, half the way
    EXPECT_NEAR(inY[2], travel * (1 - std::sqrt(0.5f)), 1e-2f);

    ASSERT_GT(runUntil(_b, 0.25f), 0);
    EXPECT_EQ(_b->getPosition(), Vec2(0, 0));
    EXPECT_EQ(_a->getPosition(), Vec2(0, 0));
    EXPECT_EQ(_a->getScale(), 1.0f);
    EXPECT_EQ(_a->getRotation(), 0.0f);
    EXPECT_TRUE(_b->isVisible());
    EXPECT_TRUE(_a->isVisible());
}

TEST_F(TransitionTest, TouchesAreDroppedWhileItRuns) {
    listenForTouches(_a, "A");
    listenForTouches(_b, "B");
    touch();
    director()->replaceScene(TransitionSlideInT::create(0.5f, _b));
    stepFrame(0.1f);
    for (int i = 0; i < 3; ++i) {
        touch();
        stepFrame(0.1f);
    }
    EXPECT_EQ(_touches, Strings{"A"});
    ASSERT_GT(runUntil(_b, 0.1f), 0);
    touch();
    EXPECT_EQ(_touches, (Strings{"A", "B"}));
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

TEST_F(TransitionTest, InSceneIsDrawnUnderTheOutScene) {
    std::vector<std::string> drawn;
    class Marker : public Node {
    public:
        Marker(std::string name, std::vector<std::string>* log) : _name(std::move(name)), _log(log) {}
        void draw(Renderer*, const Mat4&, uint32_t) override { _log->push_back(_name); }

    private:
        std::string _name;
        std::vector<std::string>* _log;
    };
    auto* inMarker = new Marker("in", &drawn);
    auto* outMarker = new Marker("out", &drawn);
    _b->addChild(inMarker);
    _a->addChild(outMarker);
    inMarker->release();
    outMarker->release();
    director()->replaceScene(TransitionSlideInT::create(1.0f, _b));
    stepFrame(0.1f);
    drawn.clear();
    stepFrame(0.1f);
    EXPECT_EQ(drawn, (std::vector<std::string>{"in", "out"}));
    // Finished, so the out scene's movement does not outlive the director.
    EXPECT_GT(runUntil(_b, 0.25f), 0);
}

class TransitionWithoutSceneTest : public cctest::EngineGLTest {};

TEST_F(TransitionWithoutSceneTest, StartsFromAnEmptyScene) {
    Scene* target = Scene::create();
    auto* transition = TransitionSlideInT::create(0.3f, target);
    ASSERT_NE(transition, nullptr);
    ASSERT_NE(transition->getOutScene(), nullptr);
    EXPECT_NE(transition->getOutScene(), target);
    EXPECT_EQ(transition->getInScene(), target);
    EXPECT_EQ(transition->getDuration(), 0.3f);

    // The empty scene never ran; it must still move, or the transition would never hand over and
    // events would stay off for good.
    director()->runWithScene(transition);
    for (int i = 0; i < 10 && director()->getRunningScene() != target; ++i) stepFrame(0.1f);
    EXPECT_EQ(director()->getRunningScene(), target);
    EXPECT_TRUE(target->isRunning());
    EXPECT_TRUE(director()->getEventDispatcher()->isEnabled());
}

}  // namespace
