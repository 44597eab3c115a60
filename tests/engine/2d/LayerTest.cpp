/*
 * Tests layers at three levels. The first tests read properties, listeners and corner colours
 * straight from objects, with a dispatcher made for each test. The pixel tests draw colour and
 * gradient layers and sample the frame that comes back. The last one runs a scene and sends
 * touches through the view and a key through the director's dispatcher, then compares the log its
 * handlers wrote. Corner arrays run bottom-left, bottom-right, top-left, top-right throughout.
 */
#include "2d/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/LayerGradient.h"
#include "2d/Scene.h"
#include "DrawingFixture.h"
#include "base/AutoreleasePool.h"
#include "base/EventDispatcher.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "platform/linux/GLViewImpl.h"
#include "support/EngineGLTest.h"

using namespace cocos2d;

namespace {

// Layers register their listeners with the event dispatcher of the director; these tests give them
// one of their own. Colour layers load their shader when made, so a GL context is current throughout.
class LayerTest : public DrawingFixture {
protected:
    // The base fixture goes first because it prepares the engine and drawing state the layers rely
    // on. The dispatcher is switched on explicitly, so the tests do not depend on the state it is
    // constructed in.
    void SetUp() override {
        DrawingFixture::SetUp();
        _dispatcher = new EventDispatcher();
        _dispatcher->setEnabled(true);
    }
    void TearDown() override {
        // Order matters: emptying the pool lets go of the autoreleased layers while the dispatcher
        // they point to still exists. Only then is the dispatcher released, and the base fixture
        // is taken down last.
        _pool.clear();
        _dispatcher->release();
        DrawingFixture::TearDown();
    }

    template <class T>
    T* adopt(T* node) {
        // Has to happen before a layer turns on touch, keys or acceleration, since the listener is
        // registered with whichever dispatcher the layer holds at that moment. Returning the node
        // lets the call wrap create().
        node->setEventDispatcher(_dispatcher);
        return node;
    }

    // While it exists this is the current autorelease pool, so objects made by create() in a test
    // land here and TearDown decides when they go.
    AutoreleasePool _pool{"layer test"};
    // Holds the one reference that new gives; TearDown gives it back.
    EventDispatcher* _dispatcher = nullptr;
};

TEST_F(LayerTest, NewLayerFillsTheWindowWithEverythingOff) {
    Layer* layer = Layer::create();
    const Size window = Director::getInstance()->getWinSize();
    EXPECT_EQ(layer->getContentSize(), window);
    EXPECT_EQ(layer->getPosition(), Vec2::ZERO);
    EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
    // The anchor is the middle, but the layer ignores it for positioning. If it did not, a 480 x
    // 320 layer at (0, 0) would have its box start at (-240, -160).
    EXPECT_EQ(layer->getBoundingBox().origin, Vec2::ZERO);
    EXPECT_EQ(layer->getBoundingBox().size, window);
    EXPECT_FALSE(layer->isTouchEnabled());
    EXPECT_FALSE(layer->isKeyboardEnabled());
    EXPECT_FALSE(layer->isAccelerometerEnabled());
    EXPECT_EQ(layer->getTouchMode(), Touch::DispatchMode::ALL_AT_ONCE);
    EXPECT_TRUE(layer->isSwallowsTouches());
    EXPECT_EQ(layer->getDescription(), "<Layer | Tag = -1>");
    Touch touch;
    // The two handlers have opposite defaults: the current one claims the touch, the older cc one
    // declines it.
    EXPECT_TRUE(layer->onTouchBegan(&touch, nullptr));
    EXPECT_FALSE(layer->ccTouchBegan(&touch, nullptr));
}

TEST_F(LayerTest, TouchListenerIsRegisteredOnceAndReplacedWhenTurnedOffAndOn) {
    Layer* layer = adopt(Layer::create());
    layer->setTouchEnabled(true);
    EventListener* first = layer->getTouchListener();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getListenerID(), EventListenerTouchAllAtOnce::LISTENER_ID);
    EXPECT_TRUE(first->isRegistered());
    EXPECT_EQ(first->getAssociatedNode(), layer);
    layer->setTouchEnabled(true);
    // Enabling twice must keep the same listener; a second registration would deliver each touch
    // twice.
    EXPECT_EQ(layer->getTouchListener(), first);

    // Without this extra reference the listener could be destroyed when the layer drops it, and
    // the isRegistered() check below would read freed memory.
    first->retain();
    layer->setTouchEnabled(false);
    EXPECT_EQ(layer->getTouchListener(), nullptr);
    EXPECT_FALSE(first->isRegistered());
    layer->setTouchEnabled(true);
    EXPECT_NE(layer->getTouchListener(), nullptr);
    EXPECT_TRUE(layer->getTouchListener()->isRegistered());
    first->release();
}

TEST_F(LayerTest, ChangingTheModeReRegistersAOneByOneSwallowingListener) {
    Layer* layer = adopt(Layer::create());
    layer->setTouchEnabled(true);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    // The cast doubles as the check of the kind: it gives null if the layer still has the
    // all-at-once listener.
    auto* listener = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_TRUE(listener->isSwallowTouches());
    EXPECT_TRUE(listener->isRegistered());

    layer->setSwallowsTouches(false);
    // Fetched again because changing the flag may replace the listener, which would leave the
    // earlier pointer dangling.
    listener = dynamic_cast<EventListenerTouchOneByOne*>(layer->getTouchListener());
    ASSERT_NE(listener, nullptr);
    EXPECT_FALSE(listener->isSwallowTouches());
}

TEST_F(LayerTest, KeyboardAndAccelerometerListenersFollowTheirFlags) {
    Layer* layer = adopt(Layer::create());
    // Keypad and keyboard are two names for one switch: turning on the keypad creates the keyboard
    // listener, and turning off the keyboard removes it.
    layer->setKeypadEnabled(true);
    EXPECT_TRUE(layer->isKeypadEnabled());
    ASSERT_NE(layer->getKeyboardListener(), nullptr);
    EXPECT_TRUE(layer->getKeyboardListener()->isRegistered());
    layer->setKeyboardEnabled(false);
    EXPECT_EQ(layer->getKeyboardListener(), nullptr);

    layer->setAccelerometerEnabled(true);
    ASSERT_NE(layer->getAccelerationListener(), nullptr);
    EXPECT_TRUE(layer->getAccelerationListener()->isRegistered());
    // Not running: the interval reaches nothing and changes nothing.
    layer->setAccelerometerInterval(0.5);
    EXPECT_TRUE(layer->isAccelerometerEnabled());
    layer->setAccelerometerEnabled(false);
    EXPECT_EQ(layer->getAccelerationListener(), nullptr);
}

// --- Colours ---

void expectColor(const Color4F& actual, const Color4F& expected, float tolerance = 1e-6f) {
    // Channels are compared with a tolerance because shares such as 128 / 255 have no exact float
    // value.
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

TEST_F(LayerTest, ColorLayerTakesColourOpacitySizeAndStraightAlphaBlending) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 128), 100, 50);
    EXPECT_EQ(layer->getContentSize(), Size(100, 50));
    EXPECT_EQ(layer->getColor(), Color3B(0, 0, 0));
    EXPECT_EQ(layer->getOpacity(), 128);
    EXPECT_EQ(layer->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(layer->getDescription(), "<LayerColor | Tag = -1>");
    const Vec2* corners = layer->getSquareVertices();
    // This order lets the four corners be drawn as one triangle strip; swapping the last two would
    // fold the rectangle over itself.
    EXPECT_EQ(corners[0], Vec2(0, 0));
    EXPECT_EQ(corners[1], Vec2(100, 0));
    EXPECT_EQ(corners[2], Vec2(0, 50));
    EXPECT_EQ(corners[3], Vec2(100, 50));
    expectColor(layer->getSquareColors()[3], Color4F(0, 0, 0, 128 / 255.0f));
    ASSERT_NE(layer->getGLProgram(), nullptr);
}

TEST_F(LayerTest, ColorLayerUnderACascadingParentDrawsWithTheParentsOpacity) {
    Node* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    LayerColor* layer = LayerColor::create(Color4B(255, 255, 255, 255), 10, 10);
    parent->addChild(layer);
    // 255 x 128 / 255 leaves an opacity of 128. Only alpha drops while red, green and blue stay at
    // 1, because the colours are not premultiplied.
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], Color4F(1, 1, 1, 128 / 255.0f));
}

// A share of 1 means the pure start colour at that corner and 0 the pure end colour; the end
// colour always gets the rest.
struct GradientCase {
    const char* name;
    Vec2 vector;
    bool compressed;
    float startShare[4];  // bottom-left, bottom-right, top-left, top-right
};

class GradientCorners : public DrawingFixture, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(GradientCorners, MixStartAndEndByCorner) {
    const GradientCase& c = GetParam();
    LayerGradient* layer = LayerGradient::create();
    // Pure red against pure blue lets the share be read directly: the red channel is the start
    // share f and the blue channel is 1 - f.
    layer->setStartColor(Color3B(255, 0, 0));
    layer->setEndColor(Color3B(0, 0, 255));
    layer->setVector(c.vector);
    layer->setCompressedInterpolation(c.compressed);
    for (int i = 0; i < 4; ++i) {
        const float f = c.startShare[i];
        expectColor(layer->getSquareColors()[i], Color4F(f, 0, 1 - f, 1), 1e-5f);
    }
}

// 2.4142 / 2.8284 = 0.8536. Without compression a vertical gradient does not reach its pure
// colours at the corners: the top is about 85% start colour and the bottom about 15%. With
// compression the shares are 1 and 0.
constexpr float kUncompressedTop = 0.85355339f;  // (sqrt 2 + 1) / (2 sqrt 2)

// The vector points from start to end. For (1, 1) the bottom-left corner is all start, the
// top-right all end, and the other two lie halfway.
INSTANTIATE_TEST_SUITE_P(
    LayerGradient, GradientCorners,
    ::testing::Values(GradientCase{"DownwardsCompressed", Vec2(0, -1), true, {0, 0, 1, 1}},
                      GradientCase{
                          "DownwardsUncompressed",
                          Vec2(0, -1),
                          false,
                          {1 - kUncompressedTop, 1 - kUncompressedTop, kUncompressedTop, kUncompressedTop}},
                      GradientCase{"Diagonal", Vec2(1, 1), true, {1, 0.5f, 0.5f, 0}}),
    [](const ::testing::TestParamInfo<GradientCase>& info) { return std::string(info.param.name); });

TEST_F(LayerTest, GradientWithZeroVectorIsThePlainColour) {
    LayerGradient* layer = LayerGradient::create();
    layer->setStartColor(Color3B(255, 0, 0));
    layer->setEndColor(Color3B(0, 0, 255));
    // A zero vector has no direction to normalise, so every corner must show the start colour
    // rather than the result of a division by zero.
    layer->setVector(Vec2::ZERO);
    for (int i = 0; i < 4; ++i) expectColor(layer->getSquareColors()[i], Color4F(1, 0, 0, 1));
    EXPECT_EQ(layer->getDescription(), "<LayerGradient | Tag = -1>");
}

TEST_F(LayerTest, GradientOpacitiesScaleWithTheLayersOpacity) {
    LayerGradient* layer = LayerGradient::create();
    layer->setStartOpacity(255);
    layer->setEndOpacity(0);
    layer->setOpacity(102);
    // Index 2 is the top-left corner, at the start of the default downward gradient: 255 x 102 /
    // 255 = 102. Index 0 is at the end, where an opacity of 0 stays 0 whatever the layer's own
    // opacity.
    expectColor(layer->getSquareColors()[2], Color4F(0, 0, 0, 102 / 255.0f), 1e-5f);
    expectColor(layer->getSquareColors()[0], Color4F(0, 0, 0, 0), 1e-5f);
}

// --- Pixels ---

class LayerPixelsTest : public DrawingFixture {};

void expectPixel(const cctest::RgbaImage& frame, int x, int glY, std::vector<int> rgba, int tolerance = 1) {
    // Tests give y from the bottom as the engine does, but image rows count from the top: in a
    // frame 320 high, y = 20 is row 299.
    const uint8_t* p = frame.at(x, frame.height - 1 - glY);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i], rgba[static_cast<size_t>(i)], tolerance)
            << "channel " << i << " at " << x << "," << glY;
    }
}

TEST_F(LayerPixelsTest, ColorLayerFillsItsRectangleInOneStripOfFourVertices) {
    Node* root = Node::create();
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 255), 100, 50);
    layer->setPosition(10, 20);
    root->addChild(layer);
    // The veil covers x 80 to 119 and y 40 to 79, overlapping the red layer's upper right. In the
    // overlap red is 255 x 127 / 255 = 127 and blue is 128. Alpha is weighted by itself as well:
    // 128 x 128 / 255 + 127 is about 191.
    LayerColor* veil = LayerColor::create(Color4B(0, 0, 255, 128), 40, 40);
    veil->setPosition(80, 40);
    root->addChild(veil);
    drawFrame(root);
    // The two layers are not merged: each is its own batch of four vertices.
    EXPECT_EQ(renderer()->getDrawnBatches(), 2);
    EXPECT_EQ(renderer()->getDrawnVertices(), 8);

    const cctest::RgbaImage frame = readFrame();
    // The red layer spans x 10 to 109 and y 20 to 69. The samples sit on its edge pixels and just
    // outside them; (79, 69) and (109, 39) are chosen to miss the veil by one pixel.
    expectPixel(frame, 10, 20, {255, 0, 0, 255});
    expectPixel(frame, 79, 69, {255, 0, 0, 255});
    expectPixel(frame, 109, 39, {255, 0, 0, 255});
    expectPixel(frame, 110, 20, {0, 0, 0, 0});
    expectPixel(frame, 9, 20, {0, 0, 0, 0});
    expectPixel(frame, 50, 70, {0, 0, 0, 0});
    // Straight alpha over red: half red, half blue.
    expectPixel(frame, 90, 50, {127, 0, 128, 191}, 2);
}

TEST_F(LayerPixelsTest, GradientRunsFromStartAtTheTopToEndAtTheBottom) {
    Node* root = Node::create();
    LayerGradient* layer = LayerGradient::create();
    layer->setStartColor(Color3B(255, 0, 0));
    layer->setEndColor(Color3B(0, 0, 255));
    layer->setContentSize(Size(480, 320));
    root->addChild(layer);
    drawFrame(root);

    const cctest::RgbaImage frame = readFrame();
    expectPixel(frame, 240, 319, {255, 0, 0, 255}, 2);
    expectPixel(frame, 240, 0, {0, 0, 255, 255}, 2);
    // Pixel 160 has its centre at 160.5 of 320, a hair above the middle, so red and blue are both
    // close to half.
    expectPixel(frame, 240, 160, {128, 0, 127, 255}, 2);
    EXPECT_TRUE(matchesGolden("layer_gradient_red_to_blue"));
}

}  // namespace

// --- A layer in a running scene ---

namespace {

// A screen that handles single touches and keys through the overridden handlers.
class ScreenLayer : public Layer {
public:
    // The log stays the caller's and has to outlive any event the layer hears. The layer itself is
    // handed to the autorelease pool, so a caller who wants to keep it must add it to a parent.
    static ScreenLayer* create(std::vector<std::string>* log) {
        auto* layer = new ScreenLayer();
        layer->init();
        layer->_log = log;
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(Touch* touch, Event*) override {
        _log->push_back("began at " + std::to_string(static_cast<int>(touch->getLocationInView().x)));
        // Claims the touch. In one-by-one mode a listener that returns false here hears nothing
        // more of that touch, and "ended" would be missing from the log.
        return true;
    }
    void onTouchEnded(Touch*, Event*) override { _log->push_back("ended"); }
    void onTouchesBegan(const std::vector<Touch*>& touches, Event*) override {
        _log->push_back("touches began " + std::to_string(touches.size()));
    }
    void onKeyPressed(EventKeyboard::KeyCode code, Event*) override {
        _log->push_back(code == EventKeyboard::KeyCode::KEY_BACK ? "back" : "key");
    }

private:
    std::vector<std::string>* _log = nullptr;
};

class RunningLayerTest : public cctest::EngineGLTest {
protected:
    // A whole tap: begin and end carry the same id and point, so the view can match the release to
    // the press. The arrays the view expects are single variables here, with a count of 1.
    void touch(intptr_t id) {
        float x = 42, y = 10;
        glView()->handleTouchesBegin(1, &id, &x, &y);
        glView()->handleTouchesEnd(1, &id, &x, &y);
    }
};

TEST_F(RunningLayerTest, SubclassHandlersHearTouchesAndKeysInTheirMode) {
    std::vector<std::string> log;
    Scene* scene = Scene::create();
    ScreenLayer* layer = ScreenLayer::create(&log);
    scene->addChild(layer);
    director()->runWithScene(scene);
    // Running the scene takes effect in the next frame; the layer must have entered it before its
    // listeners receive anything.
    stepFrame();

    layer->setTouchEnabled(true);
    // Heard all at once, as "touches began 1". The release leaves no entry, because this class
    // does not override the handler for several touches ending.
    touch(1);
    layer->setTouchMode(Touch::DispatchMode::ONE_BY_ONE);
    // Now the single-touch handlers answer, logging "began at 42" and "ended". An entry from the
    // group handler here would mean the old listener was still registered.
    touch(2);
    layer->setKeyboardEnabled(true);
    EventKeyboard back(EventKeyboard::KeyCode::KEY_BACK, true);
    // The key goes straight to the dispatcher without passing through the view, so this step tests
    // only the layer's listener and handler.
    director()->getEventDispatcher()->dispatchEvent(&back);
    EXPECT_EQ(log, (std::vector<std::string>{"touches began 1", "began at 42", "ended", "back"}));
}

}  // namespace
