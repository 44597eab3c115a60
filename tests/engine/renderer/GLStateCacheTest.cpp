/*
 * Checks that the GL state cache sends a call to the driver only when the requested state differs
 * from the remembered one. The usual pattern is to make the same request twice under a
 * GLCallCounter, expect one call, and then ask GL for the actual state. Other tests cover the
 * events that must make the cache forget: deleting a texture or program, and invalidating the
 * whole cache.
 */
#include "renderer/GLStateCache.h"

#include <gtest/gtest.h>

#include "GLCallCounter.h"
#include "RendererFixture.h"

USING_NS_CC;

class GLStateCacheTest : public RendererFixture {
protected:
    // A linked program, so that glUseProgram of it is valid.
    static GLuint linkedProgram() {
        GLuint shaders[2] = {glCreateShader(GL_VERTEX_SHADER), glCreateShader(GL_FRAGMENT_SHADER)};
        const char* sources[2] = {"void main() { gl_Position = vec4(0.0); }",
                                  "void main() { gl_FragColor = vec4(1.0); }"};
        const GLuint program = glCreateProgram();
        for (int i = 0; i < 2; ++i) {
            glShaderSource(shaders[i], 1, &sources[i], nullptr);
            glCompileShader(shaders[i]);
            glAttachShader(program, shaders[i]);
        }
        glLinkProgram(program);
        // Deleting an attached shader only marks it; GL frees it once the program goes, so callers
        // have just the program to delete.
        for (GLuint shader : shaders) glDeleteShader(shader);
        return program;
    }
};

// Factors ONE and ZERO give source * 1 + destination * 0, which is the source unchanged. Blending
// can therefore be switched off and glBlendFunc left out.
TEST_F(GLStateCacheTest, BlendOneZeroDisablesBlendingOnce) {
    GLCallCounter calls;
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);

    EXPECT_EQ(calls["glDisable(0x0BE2)"], 1);
    EXPECT_EQ(calls["glBlendFunc"], 0);
    // The glDisable call has two keys in the counter but adds 1 to the total.
    EXPECT_EQ(calls.total(), 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(RenderState::StateBlock::_defaultState->isBlendEnabled());
}

TEST_F(GLStateCacheTest, OtherBlendFactorsEnableBlendingAndAreMirrored) {
    // Starts with blending off, so the next request has to issue glEnable.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GLCallCounter calls;
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    EXPECT_EQ(calls["glEnable(0x0BE2)"], 1);
    EXPECT_EQ(calls["glBlendFunc"], 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    // RenderState keeps its own record of the blend state, which must agree with what was sent to
    // GL.
    auto* mirror = RenderState::StateBlock::_defaultState;
    EXPECT_TRUE(mirror->isBlendEnabled());
    EXPECT_EQ(mirror->getBlendSrc(), static_cast<RenderState::Blend>(GL_SRC_ALPHA));
    EXPECT_EQ(mirror->getBlendDst(), static_cast<RenderState::Blend>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(GLStateCacheTest, TextureBindingsAreCachedPerUnit) {
    const GLuint texture = makeTexture();
    GLCallCounter calls;
    // Unit 1 and then unit 0: each needs its own binding and a unit switch, although the texture
    // is the same.
    GL::bindTexture2DN(1, texture);
    GL::bindTexture2DN(0, texture);
    EXPECT_EQ(calls["glBindTexture"], 2);
    EXPECT_EQ(calls["glActiveTexture"], 2);

    GL::bindTexture2DN(1, texture);
    // bindTexture2D works on unit 0, which already holds this texture, so the count stays at 2.
    GL::bindTexture2D(texture);
    EXPECT_EQ(calls["glBindTexture"], 2);

    GLint bound = 0;
    // Both units hold the same texture, so the answer does not depend on which one is active.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), texture);
    GL::deleteTexture(texture);
}

TEST_F(GLStateCacheTest, ActiveUnitIsNotSetAgain) {
    const GLuint first = makeTexture();
    const GLuint second = makeTexture();
    // Leaves unit 2 active before counting starts, so the second binding needs no glActiveTexture.
    GL::bindTexture2DN(2, first);
    GLCallCounter calls;
    GL::bindTexture2DN(2, second);
    EXPECT_EQ(calls["glActiveTexture"], 0);
    EXPECT_EQ(calls["glBindTexture"], 1);
    GL::deleteTexture(first);
    GL::deleteTexture(second);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit) {
    const GLuint texture = makeTexture();
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    GL::deleteTexture(texture);

    // GL may hand out the freed name again, so a cache that still remembered it would skip binding
    // a new texture. Both units must therefore bind once more.
    const GLuint next = makeTexture();
    GLCallCounter calls;
    GL::bindTexture2DN(0, texture);
    GL::bindTexture2DN(3, texture);
    EXPECT_EQ(calls["glBindTexture"], 2);
    GL::deleteTexture(texture);
    GL::deleteTexture(next);
}

TEST_F(GLStateCacheTest, VertexAttribArraysChangeOnlyWhereFlagsDiffer) {
    GLCallCounter calls;
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(calls["glEnableVertexAttribArray"], 3);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    EXPECT_EQ(calls["glEnableVertexAttribArray"], 3);
    EXPECT_EQ(calls["glDisableVertexAttribArray"], 0);

    // Going from position, colour and texture coordinates to position alone disables two arrays
    // and leaves the first untouched.
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
    EXPECT_EQ(calls["glDisableVertexAttribArray"], 2);
    GLint enabled = 1;
    glGetVertexAttribiv(1, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_FALSE);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, GL_TRUE);
}

TEST_F(GLStateCacheTest, ProgramIsUsedOnceUntilForgotten) {
    const GLuint program = linkedProgram();
    GLCallCounter calls;
    GL::useProgram(program);
    GL::useProgram(program);
    EXPECT_EQ(calls["glUseProgram"], 1);

    // Forgetting leaves GL itself unchanged; the cache merely stops assuming which program is
    // current, so the next request goes through.
    GL::invalidateStateCache();
    GL::useProgram(program);
    EXPECT_EQ(calls["glUseProgram"], 2);

    // Program 0 is selected first because GL puts off deleting a program that is still current.
    GL::useProgram(0);
    GL::deleteProgram(program);
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramForgetsIt) {
    const GLuint program = linkedProgram();
    GL::useProgram(program);
    GL::deleteProgram(program);
    GLCallCounter calls;
    // GL keeps a deleted program alive while it is current, so using it again is valid and must reach GL.
    GL::useProgram(program);
    EXPECT_EQ(calls["glUseProgram"], 1);
    // The program was already marked for deletion, so leaving it lets GL free it.
    GL::useProgram(0);
}
