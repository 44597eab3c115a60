/*
 * Checks how a state block records which settings differ from the defaults, and how binding one
 * moves GL and the shared default-state mirror to the wanted values with few calls. The
 * table-driven tests use a lone block without the GL fixture. The fixture tests first put GL into
 * the state the mirror assumes, then compare GL queries, counted calls and the mirror's override
 * bits after bind() or restore(). GL and the mirror have to agree when a test starts, because the
 * number of calls depends on what the mirror believes.
 */
#include "renderer/RenderState.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "GLCallCounter.h"
#include "RendererFixture.h"

USING_NS_CC;

using StateBlock = RenderState::StateBlock;

class RenderStateTest : public RendererFixture {
protected:
    void SetUp() override {
        RendererFixture::SetUp();
        // GL at its defaults, as the mirror starts out believing.
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        // GL itself starts with depth writes on, while a block takes them as off unless told
        // otherwise, so GL has to be moved to match. The depth test and blending differ the other
        // way round: off in GL, on for a block.
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LESS);
        glEnable(GL_BLEND);
    }
    void TearDown() override {
        glDisable(GL_DEPTH_TEST);
        RendererFixture::TearDown();
    }
    static StateBlock* mirror() { return StateBlock::_defaultState; }
    static bool depthWriteOn() {
        GLboolean mask = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        return mask == GL_TRUE;
    }
};

struct SetterCase {
    std::string name;
    std::function<void(StateBlock*)> set;
    // The whole override mask expected afterwards, compared for equality, so a stray extra bit
    // fails the case as well as a missing one.
    long bits;
};

class StateBlockSetterTest : public ::testing::TestWithParam<SetterCase> {};

TEST_P(StateBlockSetterTest, MarksOnlyNonDefaultValues) {
    StateBlock block;
    GetParam().set(&block);
    EXPECT_EQ(block.getOverrideBits(), GetParam().bits);
}

INSTANTIATE_TEST_SUITE_P(
    Setters, StateBlockSetterTest,
    ::testing::Values(
        SetterCase{"BlendOff", [](StateBlock* b) { b->setBlend(false); }, StateBlock::RS_BLEND},
        SetterCase{"BlendOn", [](StateBlock* b) { b->setBlend(true); }, 0},
        SetterCase{"BlendFactors",
                   [](StateBlock* b) {
                       // Both factors are covered by one bit, so changing the two of them still
                       // gives just RS_BLEND_FUNC.
                       b->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
                       b->setBlendDst(RenderState::BLEND_ONE_MINUS_SRC_ALPHA);
                   },
                   StateBlock::RS_BLEND_FUNC},
        SetterCase{"BlendFactorsBackToOneZero",
                   [](StateBlock* b) {
                       // The second call has to clear the bit that the first one set: a value
                       // equal to the default leaves no mark.
                       b->setBlendSrc(RenderState::BLEND_SRC_ALPHA);
                       b->setBlendSrc(RenderState::BLEND_ONE);
                   },
                   0},
        SetterCase{"CullOn", [](StateBlock* b) { b->setCullFace(true); }, StateBlock::RS_CULL_FACE},
        SetterCase{"DepthTestOff", [](StateBlock* b) { b->setDepthTest(false); }, StateBlock::RS_DEPTH_TEST},
        SetterCase{"DepthWriteOn", [](StateBlock* b) { b->setDepthWrite(true); }, StateBlock::RS_DEPTH_WRITE},
        SetterCase{"DepthFuncLequal", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LEQUAL); },
                   StateBlock::RS_DEPTH_FUNC},
        SetterCase{"DepthFuncLess", [](StateBlock* b) { b->setDepthFunction(RenderState::DEPTH_LESS); }, 0},
        SetterCase{"FrontFaceCW", [](StateBlock* b) { b->setFrontFace(RenderState::FRONT_FACE_CW); },
                   StateBlock::RS_FRONT_FACE}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return info.param.name; });

TEST_F(RenderStateTest, RestoreWithNothingMarkedMakesNoCall) {
    ASSERT_EQ(mirror()->getOverrideBits(), 0);
    GLCallCounter calls;
    StateBlock::restore(0);
    EXPECT_EQ(calls.total(), 0);
}

TEST_F(RenderStateTest, BindRestoresMirroredStateItDoesNotSet) {
    glDisable(GL_DEPTH_TEST);
    // GL and the mirror are changed together, so the mirror holds a true record of a non-default
    // depth test.
    mirror()->setDepthTest(false);

    StateBlock block;
    block.setDepthWrite(true);
    GLCallCounter calls;
    block.bind();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(depthWriteOn());
    // The block says nothing about the depth test, so bind() has to turn it back on, with one
    // call, besides the one for its own depth write.
    EXPECT_EQ(calls["glEnable(0x0B71)"], 1);
    EXPECT_EQ(calls["glDepthMask"], 1);
    EXPECT_TRUE(mirror()->isDepthTestEnabled());
    EXPECT_TRUE(mirror()->isDepthWriteEnabled());
    EXPECT_EQ(mirror()->getOverrideBits(), StateBlock::RS_DEPTH_WRITE);
}

TEST_F(RenderStateTest, BindingTheSameBlockAgainMakesNoCall) {
    StateBlock block;
    block.setCullFace(true);
    block.setDepthFunction(RenderState::DEPTH_LEQUAL);
    block.bind();
    // Counting starts after the first bind, so just the repeated one is measured.
    GLCallCounter calls;
    block.bind();
    EXPECT_EQ(calls.total(), 0);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    StateBlock::restore(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LESS);
}

TEST_F(RenderStateTest, RenderStateBindsItsAncestorsBlocks) {
    auto* parentBlock = StateBlock::create();
    parentBlock->setCullFace(true);
    auto* childBlock = StateBlock::create();
    childBlock->setDepthWrite(true);

    RenderState parent;
    parent.setStateBlock(parentBlock);
    RenderState child;
    child.setStateBlock(childBlock);
    child.setParent(&parent);

    const GLuint texture = makeTexture();
    child.setTexture(texture);
    // Binding the child has to apply the parent's culling as well as the child's own depth write.
    child.bind(nullptr);

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(depthWriteOn());
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);

    // The parent alone drops the child's depth write back to the default.
    parent.bind(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(depthWriteOn());
    StateBlock::restore(0);
    GL::deleteTexture(texture);
}
