/*
 * Checks the shader programs held by the program cache against a live GL context. One
 * parameterized test runs per key and verifies that the program links and that its attributes sit
 * at the fixed slots 0, 1 and 2 for position, colour and texture coordinate. Further tests cover
 * what that sweep cannot see: a differently spelled attribute, the pairing of the particle
 * shaders, and the exact edge of the alpha test, which is drawn and read back.
 */
#include <gtest/gtest.h>

#include <string>

#include "RendererFixture.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

USING_NS_CC;

namespace {

// Each key doubles as the name of its test, so it must be unique and made of letters, digits and
// underscores, as GoogleTest demands.
const char* const kBuiltInKeys[] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderUIGrayScale",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
    "Shader3DParticleColor",
    "Shader3DParticleTexture",
    "Shader3DSkybox",
    "Shader3DTerrain",
    "ShaderCameraClear",
};

}  // namespace

class BuiltInProgramTest : public RendererFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(BuiltInProgramTest, LinksWithTheRendererAttributeLocations) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GetParam());
    ASSERT_NE(program, nullptr);
    const GLuint name = program->getProgram();
    ASSERT_NE(name, 0u);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    // Must hold before the lookups below, because asking an unlinked program for an attribute
    // gives -1 and a GL error, and -1 counts as acceptable there for two of them.
    ASSERT_EQ(linked, GL_TRUE);

    // Attributes a program does not read are dropped by the linker (-1); those it reads must sit where
    // the renderer and the texture atlas feed them.
    EXPECT_EQ(glGetAttribLocation(name, "a_position"), 0);
    const GLint color = glGetAttribLocation(name, "a_color");
    EXPECT_TRUE(color == -1 || color == 1) << color;
    const GLint texCoord = glGetAttribLocation(name, "a_texCoord");
    EXPECT_TRUE(texCoord == -1 || texCoord == 2) << texCoord;
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(AllThirty, BuiltInProgramTest, ::testing::ValuesIn(kBuiltInKeys),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// A key dropped from the table would just take its test along and leave the suite green; the fixed
// count makes that visible.
TEST(BuiltInProgramTable, HasThirtyPrograms) {
    EXPECT_EQ(sizeof(kBuiltInKeys) / sizeof(kBuiltInKeys[0]), 30u);
}

class BuiltInProgramStateTest : public RendererFixture {};

// The sweep asks for a_texCoord and accepts -1, so a program that spells the name a_texcoord could
// sit at a wrong slot unnoticed. Here the location must be exactly 2.
TEST_F(BuiltInProgramStateTest, LowerCaseTexcoordIsBoundToTheTextureCoordinateLocation) {
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram("ShaderPositionLengthTextureColor");
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_texcoord"), 2);
    EXPECT_EQ(glGetAttribLocation(program->getProgram(), "a_color"), 1);
}

TEST_F(BuiltInProgramStateTest, ParticleKeysPairTheirOwnFragmentShaders) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The texture variant samples CC_Texture0; the colour variant does not.
    EXPECT_NE(cache->getGLProgram("Shader3DParticleTexture")
                  ->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER0),
              -1);
    EXPECT_EQ(
        cache->getGLProgram("Shader3DParticleColor")->getBuiltInUniformLocation(GLProgram::UNIFORM_SAMPLER0),
        -1);
}

TEST_F(BuiltInProgramStateTest, AlphaTestDiscardsAlphaEqualToTheThreshold) {
    GLProgram* program =
        GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest_NoMV");
    ASSERT_NE(program, nullptr);
    const GLint threshold = program->getUniformLocation(GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE);
    ASSERT_NE(threshold, -1);

    GLuint texture = makeTexture();
    // An alpha of 128 is the value both thresholds are measured against; the vertex alpha of 255
    // leaves it unchanged.
    const GLubyte texel[4] = {255, 255, 255, 128};
    GL::bindTexture2D(texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    // The default minification filter expects mipmaps. With a single level the texture would be
    // incomplete and not sample as this texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // One oversized triangle covers the whole viewport: its corners (-1,-1), (3,-1) and (-1,3) are
    // already clip coordinates, which is why the matrices are set to identity.
    const GLfloat positions[] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
    const GLfloat texCoords[] = {0, 0, 0, 0, 0, 0};
    const GLubyte colors[] = {255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255};
    auto drawWithThreshold = [&](float value) {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        Director::getInstance()->loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION);
        program->use();
        program->setUniformsForBuiltins(Mat4::IDENTITY);
        program->setUniformLocationWith1f(threshold, value);
        // Source replaces destination, so the red read back is not scaled by the half-transparent
        // alpha.
        GL::blendFunc(GL_ONE, GL_ZERO);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        // With no buffer bound, the pointers below are taken as addresses of the arrays in memory;
        // otherwise they would be read as offsets into the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, positions);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, colors);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        return readFrame();
    };

    // At 128/255 the fragment equals the threshold and is discarded, leaving the cleared alpha of
    // 0. One step lower, at 127/255, it passes and the pixel is red.
    EXPECT_EQ(drawWithThreshold(128.0f / 255.0f).at(10, 10)[3], 0);
    EXPECT_EQ(drawWithThreshold(127.0f / 255.0f).at(10, 10)[0], 255);
    GL::deleteTexture(texture);
}
