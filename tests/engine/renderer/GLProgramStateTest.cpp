/*
 * Checks how a GLProgramState turns stored uniform, texture and attribute values into GL calls.
 * The tests set values on a state, start a GLCallCounter, call apply or applyAttributes, and then
 * compare the call counts or read the result back from GL. The counter is created after the setup,
 * so setup calls do not disturb the expected numbers. States obtained by name are shared per
 * program, so a value set on one remains visible to other users of that state.
 */
#include "renderer/GLProgramState.h"

#include <gtest/gtest.h>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

USING_NS_CC;

class GLProgramStateTest : public RendererFixture {};

TEST_F(GLProgramStateTest, OneSharedStatePerProgram) {
    GLProgramState* first =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    GLProgramState* second = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, GLProgramState::getOrCreateWithGLProgram(first->getGLProgram()));
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchShader"), nullptr);
}

TEST_F(GLProgramStateTest, UniformFloatIsSentOnlyWhenItChanges) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_CAMERA_CLEAR);
    ASSERT_NE(state, nullptr);
    // Without this check, a missing uniform would only show up later as a wrong call count.
    ASSERT_NE(state->getUniformValue("depth"), nullptr);
    state->setUniformFloat("depth", 0.25f);
    // An unknown name must add no GL call, so the count below stays at 1.
    state->setUniformFloat("no_such_uniform", 1.0f);

    GLCallCounter calls;
    state->apply(Mat4::IDENTITY);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(calls["glUniform1f"], 1);

    // Reading the value back from GL shows that the one counted call wrote to the right program
    // and location.
    GLfloat depth = 0;
    const GLuint program = state->getGLProgram()->getProgram();
    glGetUniformfv(program, glGetUniformLocation(program, "depth"), &depth);
    EXPECT_EQ(depth, 0.25f);

    state->setUniformFloat("depth", 0.5f);
    state->apply(Mat4::IDENTITY);
    EXPECT_EQ(calls["glUniform1f"], 2);
}

TEST_F(GLProgramStateTest, StateWithoutUserUniformsSetsOnlyBuiltIns) {
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR);
    EXPECT_EQ(state->getUniformCount(), 0u);
    // This first apply happens before counting, so that in the counted one only the matrix
    // differs.
    state->apply(Mat4::IDENTITY);
    GLCallCounter calls;
    Mat4 moved;
    Mat4::createTranslation(1.0f, 2.0f, 3.0f, &moved);
    state->apply(moved);
    EXPECT_EQ(calls["glUniformMatrix4fv"], 1);
    EXPECT_EQ(calls["glUniform1f"] + calls["glUniform4f"] + calls["glUniform1i"], 0);
}

TEST_F(GLProgramStateTest, NoEnabledAttributeLeavesArraysAlone) {
    // Both arrays start enabled, so a state that wrongly applied its empty flag set would show up
    // as two disable calls.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    GLProgramState* state =
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR);
    GLCallCounter calls;
    state->applyAttributes(true);
    EXPECT_EQ(calls["glEnableVertexAttribArray"] + calls["glDisableVertexAttribArray"], 0);
    EXPECT_EQ(state->getVertexAttribsFlags(), 0u);
}

TEST_F(GLProgramStateTest, EnabledAttributeSetsItsFlagAndArray) {
    // A private state is used instead of the shared one, so the attribute pointer set below goes
    // away with it.
    auto* state = new GLProgramState();
    ASSERT_TRUE(
        state->init(GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_NAME_POSITION_COLOR)));
    static const GLfloat positions[] = {0, 0, 0, 1};
    // With no buffer bound, GL takes the pointer as client memory rather than as an offset into a
    // buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    state->setVertexAttribPointer("a_color", 4, GL_FLOAT, GL_FALSE, 0, const_cast<GLfloat*>(positions));
    GLCallCounter calls;
    state->applyAttributes(true);
    EXPECT_EQ(state->getVertexAttribsFlags(), static_cast<uint32_t>(GL::VERTEX_ATTRIB_FLAG_COLOR));
    GLint enabled = GL_FALSE;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
    state->release();
}

TEST_F(GLProgramStateTest, SamplerValueBindsItsTextureOnItsUnit) {
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_3D_TERRAIN);
    UniformValue* alphaMap = state->getUniformValue("u_alphaMap");
    ASSERT_NE(alphaMap, nullptr);
    const GLuint texture = makeTexture();
    alphaMap->setTexture(texture, 3);
    state->apply(Mat4::IDENTITY);
    // GL reports the 2D binding of the active unit only, so unit 3 is selected before the query.
    glActiveTexture(GL_TEXTURE3);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    // Starts at -1 so that a query that writes nothing cannot pass for unit 3.
    GLint unit = -1;
    glGetUniformiv(state->getGLProgram()->getProgram(), alphaMap->getUniform()->location, &unit);
    EXPECT_EQ(unit, 3);
    GL::deleteTexture(texture);
    // The direct glActiveTexture above went past the state cache, so the cache is reset to keep it
    // from relying on an outdated active unit.
    GL::invalidateStateCache();
}
