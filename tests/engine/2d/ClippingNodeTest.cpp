/*
 * Draws clipping nodes through the renderer and checks them in two ways: by pixels read back from
 * the frame, and by the GL state in force when a probe node's command runs. Probes append their
 * records to a vector held by the test, so the order of records is the order of drawing. Stencils
 * and content are mostly plain rectangles with known edges, which lets the pixel checks sit on
 * either side of a border. Further tests cover the state left behind after a frame, missing
 * children or stencil, and the stencil's lifecycle.
 */
#include "2d/ClippingNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/LayerColor.h"
#include "2d/StencilStateManager.h"
#include "DrawingFixture.h"
#include "EngineFixture.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

using namespace cocos2d;
using cocos2d_test::TraceNode;

namespace {

// The GL stencil and depth state at the moment the renderer reaches this node's draw.
struct GLProbe {
    bool stencilTest = false;
    GLint func = 0;
    GLint ref = 0;
    GLint valueMask = 0;
    GLint writeMask = 0;
    GLboolean depthWrite = GL_TRUE;
    // Outside any clipping the layer is -1 and nested nodes count up from 0, so -2 marks a probe
    // whose layer was not filled in.
    int layer = -2;
};

// Draws nothing visible; it records the GL state at its place in the render queue. As a child it
// sees the state for the content, as a stencil the state for the stencil pass.
class ProbeNode : public Node {
public:
    // The vector is borrowed, not owned, and must outlive every frame that draws the node.
    static ProbeNode* create(std::vector<GLProbe>* probes) {
        auto* node = new ProbeNode();
        node->init();
        node->_probes = probes;
        node->autorelease();
        return node;
    }

    void draw(Renderer* renderer, const Mat4&, uint32_t) override {
        _command.init(_globalZOrder);
        // The queries belong in the callback, because draw only queues the command. Read directly
        // in draw, they would show the state before the renderer has run the clipping commands
        // queued ahead of this one.
        _command.func = [this]() {
            GLProbe p;
            p.stencilTest = glIsEnabled(GL_STENCIL_TEST);
            glGetIntegerv(GL_STENCIL_FUNC, &p.func);
            glGetIntegerv(GL_STENCIL_REF, &p.ref);
            glGetIntegerv(GL_STENCIL_VALUE_MASK, &p.valueMask);
            glGetIntegerv(GL_STENCIL_WRITEMASK, &p.writeMask);
            glGetBooleanv(GL_DEPTH_WRITEMASK, &p.depthWrite);
            p.layer = StencilStateManager::getLayer();
            _probes->push_back(p);
        };
        renderer->addCommand(&_command);
    }

private:
    std::vector<GLProbe>* _probes = nullptr;
    // A member rather than a local, because the renderer is handed its address and runs it after
    // draw has returned.
    CustomCommand _command;
};

// Covers the pixels x to x + w - 1 and y to y + h - 1: rect(100, 100, 200, 100) fills 100 to 299
// across and 100 to 199 up.
LayerColor* rect(int x, int y, int w, int h, const Color4B& color = Color4B(255, 255, 255, 255)) {
    LayerColor* layer = LayerColor::create(color, static_cast<float>(w), static_cast<float>(h));
    layer->setPosition(static_cast<float>(x), static_cast<float>(y));
    return layer;
}

// Fills the whole 480 by 320 frame, so a pixel that is not green was held back by the clipping and
// not by the content's own edge.
LayerColor* fullGreen() { return rect(0, 0, 480, 320, Color4B(0, 255, 0, 255)); }

class ClippingNodeTest : public DrawingFixture {
protected:
    // Group commands hand their render queue back to the director's renderer, so the nodes go
    // before the director does.
    void TearDown() override {
        PoolManager::getInstance()->getCurrentPool()->clear();
        DrawingFixture::TearDown();
    }

    // True when the pixel at GL coordinates (x, y) is the content's green, false when it is the
    // untouched transparent black of the cleared frame.
    static bool green(const cctest::RgbaImage& frame, int x, int y) {
        // The image has its top row first while GL counts y from the bottom, so in a frame 320
        // high y = 0 reads row 319.
        const uint8_t* p = frame.at(x, frame.height - 1 - y);
        return p[0] == 0 && p[1] == 255 && p[2] == 0 && p[3] == 255;
    }
    // A pixel of some other colour satisfies neither this check nor green, so the tests ask for
    // the expected outcome instead of negating the other one.
    static bool clear(const cctest::RgbaImage& frame, int x, int y) {
        const uint8_t* p = frame.at(x, frame.height - 1 - y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
    }
};

TEST_F(ClippingNodeTest, ContentShowsOnlyInsideTheStencilOnStencilBitZero) {
    std::vector<GLProbe> probes;
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(rect(100, 100, 200, 100));
    clip->addChild(fullGreen());
    clip->addChild(ProbeNode::create(&probes));
    drawFrame(clip);

    const cctest::RgbaImage frame = readFrame();
    // The pixels come in pairs around the stencil's border: 100 and 299 are the first and last
    // column inside, 99 and 300 the nearest ones outside, and row 200 is the first above it.
    EXPECT_TRUE(green(frame, 100, 100));
    EXPECT_TRUE(green(frame, 299, 199));
    EXPECT_TRUE(clear(frame, 99, 150));
    EXPECT_TRUE(clear(frame, 300, 150));
    EXPECT_TRUE(clear(frame, 150, 200));
    EXPECT_TRUE(clear(frame, 10, 10));

    ASSERT_EQ(probes.size(), 1u);
    EXPECT_TRUE(probes[0].stencilTest);
    // Layer 0 owns bit 1 << 0 = 1. Content passes where that bit is set, and only that bit may be
    // written.
    EXPECT_EQ(probes[0].func, GL_EQUAL);
    EXPECT_EQ(probes[0].ref, 1);
    EXPECT_EQ(probes[0].valueMask, 1);
    EXPECT_EQ(probes[0].writeMask, 1);
    EXPECT_EQ(probes[0].layer, 0);
    // Afterwards the stencil state is as it was before the frame.
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    GLint func = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_ALWAYS);
    EXPECT_EQ(StencilStateManager::getLayer(), -1);
}

// Outer stencil: x 100..299, y 100..199. Inner stencil: x 200..399, y 50..149.
TEST_F(ClippingNodeTest, NestedClippingShowsOnlyTheOverlapOnBitOne) {
    std::vector<GLProbe> probes;
    ClippingNode* outer = ClippingNode::create();
    outer->setStencil(rect(100, 100, 200, 100));
    ClippingNode* inner = ClippingNode::create();
    inner->setStencil(rect(200, 50, 200, 100));
    inner->addChild(fullGreen());
    inner->addChild(ProbeNode::create(&probes));
    outer->addChild(inner);
    // Added after the inner node, so its record comes second and shows the state once the inner
    // clipping has ended.
    outer->addChild(ProbeNode::create(&probes));
    drawFrame(outer);

    const cctest::RgbaImage frame = readFrame();
    // The overlap spans x 200 to 299 and y 100 to 149; these two pixels are its opposite corners.
    EXPECT_TRUE(green(frame, 200, 100));
    EXPECT_TRUE(green(frame, 299, 149));
    EXPECT_TRUE(clear(frame, 150, 120));  // outer only
    EXPECT_TRUE(clear(frame, 350, 120));  // inner only
    EXPECT_TRUE(clear(frame, 250, 170));  // outer only, above the inner
    EXPECT_TRUE(clear(frame, 250, 75));   // inner only, below the outer

    ASSERT_EQ(probes.size(), 2u);
    // Layer 1 owns bit 1 << 1 = 2. The test covers its own bit and the one below, 2 + 1 = 3, so a
    // pixel must lie in both stencils. The write mask stays at 2, which keeps the inner stencil
    // from changing the outer one's bit.
    EXPECT_EQ(probes[0].layer, 1);
    EXPECT_EQ(probes[0].ref, 3);
    EXPECT_EQ(probes[0].valueMask, 3);
    EXPECT_EQ(probes[0].writeMask, 2);
    // Back in the outer content: the outer test again, the stencil test still on.
    EXPECT_EQ(probes[1].layer, 0);
    EXPECT_TRUE(probes[1].stencilTest);
    EXPECT_EQ(probes[1].ref, 1);
    EXPECT_EQ(probes[1].valueMask, 1);
    EXPECT_EQ(probes[1].writeMask, 1);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(ClippingNodeTest, InvertedShowsTheContentOutsideTheStencil) {
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(rect(100, 100, 200, 100));
    clip->setInverted(true);
    EXPECT_TRUE(clip->isInverted());
    clip->addChild(fullGreen());
    drawFrame(clip);

    const cctest::RgbaImage frame = readFrame();
    // The same rectangle and mostly the same pixels as in the plain case, with the expected
    // results swapped.
    EXPECT_TRUE(clear(frame, 100, 100));
    EXPECT_TRUE(clear(frame, 299, 199));
    EXPECT_TRUE(green(frame, 99, 150));
    EXPECT_TRUE(green(frame, 300, 150));
    EXPECT_TRUE(green(frame, 10, 10));
}

// An inverted clipping node inside a plain one: the inner content shows inside the outer stencil
// and outside the inner one, on the less-or-equal mask 3.
TEST_F(ClippingNodeTest, InvertedInsideAPlainOneCutsAHoleInTheOuterArea) {
    std::vector<GLProbe> probes;
    ClippingNode* outer = ClippingNode::create();
    outer->setStencil(rect(100, 100, 200, 100));
    ClippingNode* inner = ClippingNode::create();
    inner->setStencil(rect(150, 120, 50, 50));
    inner->setInverted(true);
    inner->addChild(fullGreen());
    inner->addChild(ProbeNode::create(&probes));
    outer->addChild(inner);
    drawFrame(outer);

    const cctest::RgbaImage frame = readFrame();
    // The hole spans x 150 to 199 and y 120 to 169. The two green pixels lie inside the outer
    // stencil but to the lower left and the upper right of the hole.
    EXPECT_TRUE(green(frame, 120, 110));
    EXPECT_TRUE(green(frame, 250, 180));
    EXPECT_TRUE(clear(frame, 160, 130));  // the hole
    EXPECT_TRUE(clear(frame, 50, 50));    // outside the outer stencil
    ASSERT_EQ(probes.size(), 1u);
    // Reference and mask equal those of the plain nested case, so the inversion does not show in
    // these two values.
    EXPECT_EQ(probes[0].ref, 3);
    EXPECT_EQ(probes[0].valueMask, 3);
}

TEST_F(ClippingNodeTest, StencilDrawsWithoutDepthWritesWhichComeBackForTheContent) {
    std::vector<GLProbe> stencilProbes;
    ClippingNode* clip = ClippingNode::create();
    // With the probe as the stencil itself, the record shows the state during the stencil pass.
    clip->setStencil(ProbeNode::create(&stencilProbes));
    // The child is needed even though it is not checked, since a clipping node without children
    // does not draw its stencil.
    clip->addChild(rect(0, 0, 10, 10));
    drawFrame(clip);
    ASSERT_EQ(stencilProbes.size(), 1u);
    EXPECT_EQ(stencilProbes[0].depthWrite, GL_FALSE);
    // With GL_NEVER every stencil fragment fails the test, so the shape reaches the stencil buffer
    // through the fail operation and leaves no colour in the frame.
    EXPECT_EQ(stencilProbes[0].func, GL_NEVER);

    // The renderer itself turns depth writes off for flat content, so the restoring is seen on the
    // manager's own steps, with the render-state mirror following GL.
    RenderState::StateBlock* mirror = RenderState::StateBlock::_defaultState;
    ASSERT_NE(mirror, nullptr);
    // GL and its mirror are set together, so the manager starts from a state on which both agree.
    glDepthMask(GL_TRUE);
    mirror->_depthWriteEnabled = true;
    StencilStateManager manager;
    // The three manager calls have to run in this order and to the end. The layer is shared static
    // state, and without onAfterVisit it would not be back at -1 for the next clipping node.
    manager.onBeforeVisit();
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_FALSE);
    EXPECT_FALSE(mirror->_depthWriteEnabled);
    manager.onAfterDrawStencil();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_EQ(depthWrite, GL_TRUE);
    EXPECT_TRUE(mirror->_depthWriteEnabled);
    manager.onAfterVisit();
    EXPECT_EQ(StencilStateManager::getLayer(), -1);
}

TEST_F(ClippingNodeTest, StencilTestEnabledBeforeStaysEnabledAfter) {
    glEnable(GL_STENCIL_TEST);
    // GL_LEQUAL differs from the initial GL_ALWAYS, so a function that was merely reset instead of
    // restored would be noticed.
    glStencilFunc(GL_LEQUAL, 0, 0xff);
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(rect(0, 0, 10, 10));
    clip->addChild(rect(0, 0, 10, 10));
    drawFrame(clip);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    GLint func = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    // Returns to a disabled test with GL_ALWAYS, the state the first test expects to find after
    // its own frame.
    glDisable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 0, 0xff);
}

TEST_F(ClippingNodeTest, WithoutChildrenNothingIsQueuedNotEvenTheStencil) {
    std::vector<GLProbe> probes;
    ClippingNode* clip = ClippingNode::create();
    clip->setStencil(ProbeNode::create(&probes));
    drawFrame(clip);
    EXPECT_TRUE(probes.empty());
    // The batch count also rules out work that the probe could not record.
    EXPECT_EQ(renderer()->getDrawnBatches(), 0);
}

TEST_F(ClippingNodeTest, WithoutAStencilTheContentShowsNowhereOrEverywhereWhenInverted) {
    ClippingNode* clip = ClippingNode::create();
    clip->addChild(fullGreen());
    drawFrame(clip);
    EXPECT_TRUE(clear(readFrame(), 240, 160));

    // A missing stencil acts like an empty area: no pixel lies inside it, and every pixel lies
    // outside, which is what the inverted node shows.
    clip->setInverted(true);
    drawFrame(clip);
    EXPECT_TRUE(green(readFrame(), 240, 160));
}

TEST_F(ClippingNodeTest, StencilFollowsTheLifecycleAndIsReplacedWhileRunning) {
    std::vector<std::string> trace;
    ClippingNode* clip = ClippingNode::create();
    // Set before the node is running, the stencil gets no callbacks yet. The trace is not cleared
    // before onEnter, so an early one would appear in the first comparison.
    clip->setStencil(TraceNode::create("a", &trace));
    clip->onEnter();
    clip->onEnterTransitionDidFinish();
    EXPECT_EQ(trace, (std::vector<std::string>{"enter a", "entered a"}));

    trace.clear();
    // Replacing the stencil of a running node takes the old one through both exit steps before the
    // new one gets both enter steps, so the two are not active together.
    clip->setStencil(TraceNode::create("b", &trace));
    EXPECT_EQ(trace, (std::vector<std::string>{"exiting a", "exit a", "enter b", "entered b"}));
    // The stencil has no parent and is not among the children, so the clipping node has to pass
    // lifecycle calls and the camera mask on to it itself.
    EXPECT_FALSE(clip->getStencil()->getParent());

    trace.clear();
    clip->onExitTransitionDidStart();
    clip->onExit();
    EXPECT_EQ(trace, (std::vector<std::string>{"exiting b", "exit b"}));

    clip->setCameraMask(4);
    EXPECT_EQ(clip->getStencil()->getCameraMask(), 4);
}

}  // namespace
