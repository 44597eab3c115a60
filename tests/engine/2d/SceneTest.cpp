/*
 * Runs scenes through a real director, GL view and renderer, and checks their cameras, what
 * reaches the screen and how touches find their nodes. Most tests hand a scene to the director and
 * call stepFrame(), then examine pixels from readFrame(), draws recorded by a probe node or
 * touches injected into the view. Node positions count up from the bottom left, while frame rows
 * and window coordinates count down from the top left of a 480 by 320 window. The closing test
 * needs no GL and inspects the libraries loaded into the process.
 */
#include "2d/Scene.h"

#include <gtest/gtest.h>
#include <link.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/Camera.h"
#include "2d/LayerColor.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

// Remembers where draw() was asked to draw it.
class ProbeNode : public Node {
public:
    // The autorelease pool holds the new node's reference, so a test has to add it to a parent to
    // keep it alive.
    static ProbeNode* create() {
        auto* node = new ProbeNode();
        node->init();
        node->autorelease();
        return node;
    }
    // Issues no GL work; the length of draws is the number of times the node was drawn.
    void draw(Renderer* /*renderer*/, const Mat4& transform, uint32_t /*flags*/) override {
        draws.push_back(transform);
    }
    std::vector<Mat4> draws;
};

class SceneTest : public cctest::EngineGLTest {};

TEST_F(SceneTest, FreshSceneHasItsDefaultCameraWhichJoinsOnEnter) {
    Scene* scene = Scene::create();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    Camera* camera = scene->getDefaultCamera();
    EXPECT_EQ(scene->getChildren().at(0), camera);
    EXPECT_EQ(camera->getCameraFlag(), 1);
    EXPECT_EQ(camera->getDepth(), 0);
    EXPECT_EQ(camera->getRenderOrder(), 32512);
    // The camera is already a child at this point, but it is listed only once the scene is
    // entered.
    EXPECT_TRUE(scene->getCameras().empty());
    EXPECT_EQ(scene->getContentSize(), Size(480, 320));
    EXPECT_EQ(scene->getDescription(), "<Scene | tag = -1>");

    director()->runWithScene(scene);
    stepFrame();
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera});
    EXPECT_EQ(Camera::getDefaultCamera(), camera);

    // A camera of lower depth renders first.
    Camera* early = Camera::create();
    early->setDepth(-1);
    scene->addChild(early);
    // Added second, yet listed first: depth -1 sorts ahead of 0.
    EXPECT_EQ(scene->getCameras(), (std::vector<Camera*>{early, camera}));
    early->removeFromParent();
    EXPECT_EQ(scene->getCameras(), std::vector<Camera*>{camera});
}

TEST_F(SceneTest, RemovingAllChildrenKeepsTheDefaultCamera) {
    Scene* scene = Scene::create();
    scene->addChild(Node::create());
    scene->addChild(Node::create());
    // There are three children before this call, the camera and two nodes. The camera has to
    // survive, or the scene would have nothing to be rendered through.
    scene->removeAllChildren();
    ASSERT_EQ(scene->getChildrenCount(), 1);
    EXPECT_EQ(scene->getChildren().at(0), scene->getDefaultCamera());
}

// A running scene moved 100 points to the right shows its content 100 points to the right: the
// default camera, a child of the scene, cancels the scene's matrix once, so render() hands it in once
// more as the parent transform.
TEST_F(SceneTest, MovedRunningSceneDrawsItsContentMoved) {
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 50, 50));
    scene->setPosition(100, 0);
    director()->runWithScene(scene);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();  // top row first: y = 300 is 20 points up
    auto red = [&frame](int x) { return frame.at(x, 300)[0]; };
    // The layer should cover x 100..149. Red at 25 would mean the camera had cancelled the move
    // altogether; the pairs 99/100 and 149/150 pin both edges.
    EXPECT_EQ(red(25), 0);
    EXPECT_EQ(red(99), 0);
    EXPECT_EQ(red(100), 255);
    EXPECT_EQ(red(149), 255);
    EXPECT_EQ(red(150), 0);
}

// A touch where the content shows on screen lands inside the content in its own space.
TEST_F(SceneTest, TouchOnTheDrawnContentOfAMovedSceneLandsInsideIt) {
    Scene* scene = Scene::create();
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255), 50, 50);
    scene->addChild(layer);
    scene->setPosition(100, 0);
    director()->runWithScene(scene);
    stepFrame();
    const cctest::RgbaImage frame = readFrame();
    // The touch position is taken from the picture instead of assuming 100, which ties the hit to
    // what is really on screen. The -1 also ends the loop at the first red pixel and reveals a
    // layer that was not drawn.
    int firstRed = -1;
    for (int x = 0; x < 480 && firstRed < 0; ++x)
        if (frame.at(x, 300)[0] == 255) firstRed = x;
    ASSERT_GE(firstRed, 0) << "the content is not drawn";

    std::vector<Vec2> hits;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&hits, layer](Touch* touch, Event*) {
        hits.push_back(layer->convertTouchToNodeSpace(touch));
        // Returning false leaves the touch unclaimed; one recorded position is enough here.
        return false;
    };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
    InputEvent event;
    event.type = InputEvent::Type::TouchBegan;
    event.touchId = 5;
    // With the content starting at 100 this is x = 125, and window y 300 is 20 points up, so the
    // layer should see about (25, 20), inside its 50 by 50 area.
    event.x = static_cast<float>(firstRed + 25);  // window coordinates, origin at the top left
    event.y = 300;
    gl().injectEvent(event);
    event.type = InputEvent::Type::TouchEnded;
    gl().injectEvent(event);
    stepFrame();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(Rect(Vec2::ZERO, layer->getContentSize()).containsPoint(hits[0]))
        << hits[0].x << "," << hits[0].y;
}

TEST_F(SceneTest, NodesOutsideTheVisitingCameraMaskAreNotDrawn) {
    Scene* scene = Scene::create();
    ProbeNode* seen = ProbeNode::create();
    ProbeNode* hidden = ProbeNode::create();
    // Shares no bit with the default camera's flag, 1, so that camera skips the node.
    hidden->setCameraMask(2);
    scene->addChild(seen);
    scene->addChild(hidden);
    director()->runWithScene(scene);
    stepFrame();
    // One camera and one frame give exactly one draw.
    EXPECT_EQ(seen->draws.size(), 1u);
    EXPECT_TRUE(hidden->draws.empty());
    // The visiting camera is set only while a camera is at work and must not linger after the
    // frame.
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

TEST_F(SceneTest, DefaultCameraFollowsTheDirectorsProjection) {
    Scene* scene = Scene::create();
    Camera* camera = scene->getDefaultCamera();
    // The scene is not running, so the camera has to pick up the new projection without being
    // entered or drawn.
    director()->setProjection(Director::Projection::_2D);
    EXPECT_EQ(camera->getPosition3D(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(camera->getNearPlane(), -1024);
    director()->setProjection(Director::Projection::_3D);
    // In 3D the camera stands over the middle of the 480 by 320 area, at the director's eye
    // distance.
    EXPECT_EQ(camera->getPosition3D(), Vec3(240, 160, director()->getZEye()));
    EXPECT_FLOAT_EQ(camera->getNearPlane(), 10);
}

TEST_F(SceneTest, RenderingKeepsTheColourAndLeavesTheViewportAsItWas) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    stepFrame();
    // Four different numbers, so a viewport that is left changed or restored in the wrong order
    // shows up.
    glViewport(1, 2, 3, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Called directly, not through a frame, so the red just cleared can only disappear if the
    // scene's own rendering wipes the colour. The scene has no content that could cover it.
    scene->render(director()->getRenderer(), Mat4::IDENTITY, nullptr);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
    const cctest::RgbaImage frame = readFrame();
    const uint8_t* pixel = frame.at(240, 160);
    EXPECT_EQ(std::vector<int>(pixel, pixel + 4), (std::vector<int>{255, 0, 0, 255}));
}

TEST_F(SceneTest, InjectedTouchReachesASceneGraphListenerThroughTheDefaultCamera) {
    Scene* scene = Scene::create();
    director()->runWithScene(scene);
    stepFrame();
    std::vector<std::string> heard;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&heard, scene](Touch* touch, Event*) {
        // While the listener runs, the camera through which the touch was found is the visiting
        // one, so conversions inside the callback use the right view.
        EXPECT_EQ(Camera::getVisitingCamera(), scene->getDefaultCamera());
        const Vec2 location = touch->getLocation();
        // Window y 20 counts from the top, so the location is 320 - 20 = 300. Rounding absorbs
        // floating-point error from the conversion.
        heard.push_back("began " + std::to_string(std::lround(location.x)) + "," +
                        std::to_string(std::lround(location.y)));
        // Claims the touch; without this the listener would not hear it end.
        return true;
    };
    listener->onTouchEnded = [&heard](Touch*, Event*) { heard.push_back("ended"); };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);

    InputEvent event;
    event.type = InputEvent::Type::TouchBegan;
    event.touchId = 77;
    event.x = 100;
    event.y = 20;
    gl().injectEvent(event);
    event.type = InputEvent::Type::TouchEnded;
    gl().injectEvent(event);
    stepFrame();
    EXPECT_EQ(heard, (std::vector<std::string>{"began 100,300", "ended"}));
    EXPECT_EQ(Camera::getVisitingCamera(), nullptr);
}

// The whole pipeline: design resolution, projection, camera viewport, renderer. A wider design shown
// whole leaves bands above and below.
TEST_F(SceneTest, FrameShowsTheDesignAreaInsideTheViewport) {
    // The design fits the width at scale 1 and leaves 320 - 160 = 160 rows, split into 80 above
    // and 80 below.
    glView()->setDesignResolutionSize(480, 160, ResolutionPolicy::SHOW_ALL);  // viewport (0, 80, 480, 160)
    // Both projections have to give the same picture, each with a fresh scene.
    for (auto projection : {Director::Projection::_2D, Director::Projection::_3D}) {
        director()->setProjection(projection);
        Scene* scene = Scene::create();
        // Without a size the layer fills the whole design area.
        scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)));
        director()->replaceScene(scene);
        stepFrame();
        const cctest::RgbaImage frame = readFrame();
        auto pixel = [&frame](int x, int y) {
            const uint8_t* p = frame.at(x, y);
            return std::vector<int>(p, p + 4);
        };
        // The viewport occupies frame rows 80..239. Its opposite corners must be blue, and rows 79
        // and 240, one step outside, must stay black.
        EXPECT_EQ(pixel(0, 80), (std::vector<int>{0, 0, 255, 255}));
        EXPECT_EQ(pixel(479, 239), (std::vector<int>{0, 0, 255, 255}));
        EXPECT_EQ(pixel(240, 79), (std::vector<int>{0, 0, 0, 255}));
        EXPECT_EQ(pixel(240, 240), (std::vector<int>{0, 0, 0, 255}));
    }
}

// Frames run with no navigation mesh or physics world: the scene's per-frame hook and its drawing
// skip both, and the content still updates and shows.
TEST_F(SceneTest, FramesStepAndDrawWithoutNavigationOrPhysics) {
    Scene* scene = Scene::create();
    auto* layer = LayerColor::create(Color4B(0, 255, 0, 255), 40, 40);
    scene->addChild(layer);
    std::vector<float> steps;
    // The callback refers to a local vector, so it is unscheduled below before that vector goes
    // away.
    director()->getScheduler()->schedulePerFrame([&steps](float dt) { steps.push_back(dt); }, layer, 0, false);
    director()->runWithScene(scene);
    for (int i = 0; i < 3; ++i) stepFrame();
    // Calls the hook directly as well; it does not drive the scheduler, so the count stays at the
    // three frames.
    scene->stepPhysicsAndNavigation(1.0f / 60);
    director()->getScheduler()->unscheduleUpdate(layer);
    EXPECT_EQ(steps.size(), 3u);
    const cctest::RgbaImage frame = readFrame();
    EXPECT_EQ(frame.at(20, 300)[1], 255);
    EXPECT_EQ(frame.at(60, 300)[1], 0);
}

// Neither the navigation-mesh libraries nor the physics library is part of the program.
TEST(SceneLinkTest, NoNavigationOrPhysicsLibraryIsLoaded) {
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* names) {
            // The loader may give an entry no name, which is stored as an empty string. Returning
            // 0 keeps the walk going; any other value would end it.
            static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name ? info->dlpi_name : "");
            return 0;
        },
        &loaded);
    // Guards against an empty walk, with which the loop below would pass without checking
    // anything.
    ASSERT_GT(loaded.size(), 1u);
    for (const std::string& name : loaded) {
        for (const char* library : {"Recast", "Detour", "Bullet", "LinearMath"})
            EXPECT_EQ(name.find(library), std::string::npos) << name;
    }
}

}  // namespace
