/*
 * Exercises GLProgram and GLProgramCache against a real GL context: compiling and linking, reading
 * uniforms and attributes, suppressing repeated uniform uploads, and expanding compile-time
 * defines. Most program tests go through build, which compiles, links and reads the uniforms in
 * that order, and leaves the object in _program for TearDown to release. The cache tests then
 * follow reference counts when entries are replaced and check that programs depending on light
 * counts are rebuilt inside the same object.
 */
#include "renderer/GLProgram.h"

#include <gtest/gtest.h>

#include <string>

#include "GLCallCounter.h"
#include "RendererFixture.h"
#include "renderer/GLProgramCache.h"

USING_NS_CC;

namespace {

// CC_MVPMatrix is used without being declared, so compiling succeeds only if GLProgram adds the
// declaration. Reading the last element, u_offsets[2], matters too: GL may report a shorter array
// when trailing elements are unused, and a test below expects size 3.
const char* const kVertex = R"(
attribute vec4 a_position;
uniform float u_scale;
uniform vec2 u_offsets[3];
void main() { gl_Position = CC_MVPMatrix * a_position * u_scale + vec4(u_offsets[2], 0.0, 0.0); }
)";

// Both uniforms feed the output colour. An unused one could be dropped by the GLSL compiler, and a
// null lookup of CC_alpha_value would then prove nothing about skipping it.
const char* const kFragment = R"(
uniform vec4 u_color;
uniform float CC_alpha_value;
void main() { gl_FragColor = u_color * CC_alpha_value; }
)";

}  // namespace

class GLProgramTest : public RendererFixture {
protected:
    // The program is released before the base fixture tears down. The macro accepts null, so tests
    // that never set _program need no special case.
    void TearDown() override {
        CC_SAFE_RELEASE_NULL(_program);
        RendererFixture::TearDown();
    }

    // The new object's single reference belongs to _program, so call this once per test; a second
    // call would overwrite the pointer to the first program. The checks are EXPECT because gtest's
    // ASSERT macros cannot be used in a function that returns a value.
    GLProgram* build(const char* vertex, const char* fragment) {
        _program = new GLProgram();
        EXPECT_TRUE(_program->initWithByteArrays(vertex, fragment));
        EXPECT_TRUE(_program->link());
        _program->updateUniforms();
        return _program;
    }

    GLProgram* _program = nullptr;
};

TEST_F(GLProgramTest, ReadsUserUniformsAndSkipsBuiltIns) {
    GLProgram* program = build(kVertex, kFragment);
    EXPECT_NE(program->getUniform("u_color"), nullptr);
    EXPECT_NE(program->getUniform("u_scale"), nullptr);
    EXPECT_EQ(program->getUniform("CC_alpha_value"), nullptr);
    EXPECT_EQ(program->getUniform("CC_MVPMatrix"), nullptr);

    // GL lists an array uniform as "u_offsets[0]", but the lookup here works with the bare name.
    Uniform* offsets = program->getUniform("u_offsets");
    ASSERT_NE(offsets, nullptr);
    EXPECT_EQ(offsets->size, 3);
    EXPECT_EQ(offsets->location, glGetUniformLocation(program->getProgram(), "u_offsets"));

    EXPECT_NE(program->getBuiltInUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // Neither shader uses the projection matrix, so its location is -1.
    EXPECT_EQ(program->getBuiltInUniformLocation(GLProgram::UNIFORM_P_MATRIX), -1);
    ASSERT_NE(program->getVertexAttrib("a_position"), nullptr);
    EXPECT_EQ(program->getVertexAttrib("a_position")->index, 0u);
}

TEST_F(GLProgramTest, UnchangedUniformValuesIssueNoGLCall) {
    GLProgram* program = build(kVertex, kFragment);
    // glUniform calls write to the current program, so it must be in use before any value is set.
    program->use();
    const GLint scale = program->getUniform("u_scale")->location;

    GLCallCounter calls;
    program->setUniformLocationWith1f(scale, 2.0f);
    program->setUniformLocationWith1f(scale, 2.0f);
    EXPECT_EQ(calls["glUniform1f"], 1);
    // Only the last value is remembered: 2, 2, 3, 2 sends the first, skips the second and sends
    // the other two, giving 3 calls. Going back to 2 counts as a change.
    program->setUniformLocationWith1f(scale, 3.0f);
    program->setUniformLocationWith1f(scale, 2.0f);
    EXPECT_EQ(calls["glUniform1f"], 3);

    GLfloat value = 0;
    glGetUniformfv(program->getProgram(), scale, &value);
    EXPECT_EQ(value, 2.0f);
}

TEST_F(GLProgramTest, NegativeLocationNeverReachesGL) {
    GLProgram* program = build(kVertex, kFragment);
    GLCallCounter calls;
    program->setUniformLocationWith1f(-1, 1.0f);
    program->setUniformLocationWith4f(-1, 1.0f, 2.0f, 3.0f, 4.0f);
    // total covers all the counted entry points, so this also rules out a stray glUseProgram.
    EXPECT_EQ(calls.total(), 0);
}

TEST_F(GLProgramTest, LongerValueGrowsTheCachedCopy) {
    GLProgram* program = build(kVertex, kFragment);
    program->use();
    const GLint color = program->getUniform("u_color")->location;
    GLCallCounter calls;
    program->setUniformLocationWith2f(color, 1.0f, 2.0f);
    // The first two floats equal the cached ones, but the value is now three floats long, so it
    // must be sent; the identical third call must not be.
    program->setUniformLocationWith3f(color, 1.0f, 2.0f, 3.0f);
    program->setUniformLocationWith3f(color, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(calls["glUniform2f"], 1);
    EXPECT_EQ(calls["glUniform3f"], 1);
    // Only the cache is under test: GL itself refuses vec2 and vec3 values for a vec4 uniform.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLProgramTest, CompileFailureIsReported) {
    GLProgram* program = new GLProgram();
    EXPECT_FALSE(program->initWithByteArrays("void main() { this is not GLSL }", kFragment));
    program->release();
}

TEST_F(GLProgramTest, LinkFailureIsReported) {
    // A varying read by the fragment shader but never declared by the vertex shader cannot link.
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position; }";
    const char* fragment = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    _program = new GLProgram();
    ASSERT_TRUE(_program->initWithByteArrays(vertex, fragment));
    EXPECT_FALSE(_program->link());
    // A failed link must leave no attribute entries behind.
    EXPECT_TRUE(_program->getVertexAttribs().empty());
}

TEST_F(GLProgramTest, ResetClearsBuiltInLocations) {
    GLProgram* program = build(kVertex, kFragment);
    // The GL name is saved first because reset sets the object's handle to 0; the test then
    // deletes the GL program itself.
    const GLuint name = program->getProgram();
    program->reset();
    // After a reset the locations are 0, not the -1 that marks a built-in the shader does not use.
    for (int i = 0; i < GLProgram::UNIFORM_MAX; ++i) EXPECT_EQ(program->getBuiltInUniformLocation(i), 0);
    EXPECT_EQ(program->getProgram(), 0u);
    GL::deleteProgram(name);
}

TEST_F(GLProgramTest, DescriptionNamesTheGLObjects) {
    GLProgram* program = build(kVertex, kFragment);
    const std::string description = program->getDescription();
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    EXPECT_EQ(description.rfind("<GLProgram = ", 0), 0u);
    // Both shader handles read 0 once the program has been linked.
    EXPECT_NE(description.find("| Program = " + std::to_string(program->getProgram()) +
                               ", VertexShader = 0, FragmentShader = 0>"),
              std::string::npos);
}

// One row of the defines test. The name becomes part of the test's name, so it must be unique and
// use only letters, digits and underscores.
struct DefinesCase {
    std::string name;
    std::string defines;
    std::string text;
};

// Derives from the plain gtest class because definesText only turns text into text and needs no
// renderer.
class GLProgramDefinesTest : public ::testing::TestWithParam<DefinesCase> {};

TEST_P(GLProgramDefinesTest, OneDefineLinePerPiece) {
    EXPECT_EQ(GLProgram::definesText(GetParam().defines), GetParam().text);
}

// "A;B 2;" is split at the semicolons into "A" and "B 2", each becoming a #define line after one
// leading newline. Empty pieces, from a doubled or final semicolon, produce no line, and empty
// input gives empty text without the newline.
INSTANTIATE_TEST_SUITE_P(
    Defines, GLProgramDefinesTest,
    ::testing::Values(DefinesCase{"Empty", "", ""}, DefinesCase{"One", "A 1", "\n#define A 1\n"},
                      DefinesCase{"TwoWithFinalSemicolon", "A;B 2;", "\n#define A\n#define B 2\n"},
                      DefinesCase{"TwoWithoutFinalSemicolon", "A;B 2", "\n#define A\n#define B 2\n"},
                      DefinesCase{"DoubleSemicolon", "A;;B 2", "\n#define A\n#define B 2\n"}),
    [](const ::testing::TestParamInfo<DefinesCase>& info) { return info.param.name; });

TEST_F(GLProgramTest, CompileTimeDefinesReachBothShaders) {
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = a_position * SCALE; }";
    const char* fragment = "void main() { gl_FragColor = vec4(SCALE); }";
    _program = new GLProgram();
    // Both shaders use SCALE, so neither compiles unless the define reaches it. UNUSED covers a
    // define without a value.
    ASSERT_TRUE(_program->initWithByteArrays(vertex, fragment, "SCALE 2.0;UNUSED"));
    EXPECT_TRUE(_program->link());
}

class GLProgramCacheTest : public RendererFixture {};

TEST_F(GLProgramCacheTest, AddingTheStoredProgramKeepsItsCount) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    auto* first = new GLProgram();
    cache->addGLProgram(first, "test.key");
    // One reference belongs to the test and one to the cache.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    // Storing the same object again must neither add a reference nor drop the one the cache holds.
    cache->addGLProgram(first, "test.key");
    EXPECT_EQ(first->getReferenceCount(), 2u);

    auto* second = new GLProgram();
    cache->addGLProgram(second, "test.key");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(cache->getGLProgram("test.key"), second);
    // Adding null under a used key gives up the cache's reference to the stored program, leaving
    // only the test's.
    cache->addGLProgram(nullptr, "test.key");
    EXPECT_EQ(second->getReferenceCount(), 1u);
    first->release();
    second->release();
}

TEST_F(GLProgramCacheTest, UnknownKeyGivesNull) {
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram("NoSuchShader"), nullptr);
}

TEST_F(GLProgramCacheTest, LightMacrosCarryTheConfiguredCounts) {
    EXPECT_EQ(GLProgramCache::getInstance()->getShaderMacrosForLight(),
              "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define "
              "MAX_SPOT_LIGHT_NUM 1 \n");
}

TEST_F(GLProgramCacheTest, LitProgramsAreRebuiltInPlace) {
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* lit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE);
    ASSERT_NE(lit, nullptr);
    const GLuint before = lit->getProgram();
    GLProgram* unlit = cache->getGLProgram(GLProgram::SHADER_3D_POSITION_TEXTURE);
    const GLuint unlitBefore = unlit->getProgram();

    cache->reloadDefaultGLProgramsRelativeToLights();

    // The object stays the same while its GL program changes, so code holding the GLProgram
    // pointer picks up the rebuilt program.
    EXPECT_EQ(cache->getGLProgram(GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE), lit);
    EXPECT_NE(lit->getProgram(), before);
    GLint linked = GL_FALSE;
    glGetProgramiv(lit->getProgram(), GL_LINK_STATUS, &linked);
    EXPECT_EQ(linked, GL_TRUE);
    // Locations belong to one linked program, so a rebuild has to look up the built-in ones again.
    EXPECT_NE(lit->getBuiltInUniformLocation(GLProgram::UNIFORM_NORMAL_MATRIX), -1);
    EXPECT_EQ(unlit->getProgram(), unlitBefore);
}
