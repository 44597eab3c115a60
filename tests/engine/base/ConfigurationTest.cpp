/*
 * Checks how the Configuration singleton turns facts about the graphics driver into dictionary
 * values and getter answers. Most of the tests fill a GPUInfo by hand and pass it to
 * gatherGPUInfo, which lets them imitate many drivers. One fixture with a GL context instead lets
 * the engine query the driver and compares the outcome with direct GL calls. Since the instance is
 * shared by the whole process, both fixtures destroy it after a test, and the next getInstance
 * call starts without gathered values.
 */
#include "base/Configuration.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/Utils.h"
#include "support/GLTestEnvironment.h"

using cocos2d::Configuration;
using cocos2d::Value;

namespace {

// The parameterized test walks this whole list for each driver, so a flag that is wrongly set
// fails just as a missing one does. A key added here must be stored as a boolean by gatherGPUInfo,
// whatever the extension string holds.
const char* const kFlagKeys[] = {
    "gl.supports_ETC1",
    "gl.supports_S3TC",
    "gl.supports_ATITC",
    "gl.supports_PVRTC",
    "gl.supports_NPOT",
    "gl.supports_BGRA8888",
    "gl.supports_discard_framebuffer",
    "gl.supports_vertex_array_object",
    "gl.supports_OES_depth24",
    "gl.supports_OES_packed_depth_stencil",
};

class ConfigurationTest : public ::testing::Test {
protected:
    // Without this, values gathered in one test would still be in the shared instance when the
    // next test reads its defaults.
    void TearDown() override { Configuration::destroyInstance(); }
    Configuration* config() { return Configuration::getInstance(); }
};

TEST_F(ConfigurationTest, BeforeGatheringOnlyBuildSettingsAreKnown) {
    EXPECT_EQ(Configuration::sharedConfiguration(), config());
    EXPECT_EQ(config()->getMaxTextureSize(), 0);
    EXPECT_FALSE(config()->supportsNPOT());
    EXPECT_FALSE(config()->checkForGLExtension(""));
    EXPECT_EQ(config()->getValue("cocos2d.x.version").asString(), cocos2d::cocos2dVersion());
    // The default passed here is true, so the false answer has to come from a stored value and not
    // from the fallback.
    EXPECT_FALSE(config()->getValue("cocos2d.x.compiled_with_profiler", Value(true)).asBool());
    EXPECT_TRUE(config()->getValue("cocos2d.x.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(config()->getValue("cocos2d.x.build_type").asString(), "RELEASE");
    EXPECT_TRUE(config()->getValue("gl.supports_NPOT").isNull());
    EXPECT_EQ(config()->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(config()->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(config()->getMaxSupportSpotLightInShader(), 1);
}

// No settings file is read, so the director's keys always fall back to their defaults.
TEST_F(ConfigurationTest, MissingKeyGivesTheDefaultItself) {
    // getValue hands back a reference to the caller's own default when the key is missing. The
    // default is therefore a named variable: a reference to a temporary would dangle once the
    // statement ended.
    const Value fps(60);
    const Value& answer = config()->getValue("cocos2d.x.fps", fps);
    EXPECT_EQ(&answer, &fps);
    EXPECT_EQ(answer.asInt(), 60);
}

// The gathered size of 2048 must vanish with the old instance: the getter falls back to 0 and the
// dictionary key is gone again.
TEST_F(ConfigurationTest, DestroyInstanceMakesAFreshOne) {
    Configuration::GPUInfo info;
    info.maxTextureSize = 2048;
    config()->gatherGPUInfo(info);
    Configuration::destroyInstance();
    EXPECT_EQ(config()->getMaxTextureSize(), 0);
    EXPECT_TRUE(config()->getValue("gl.max_texture_size").isNull());
}

struct ExtensionCase {
    const char* name;
    const char* extensions;
    // Presence of a key is what counts, because the test looks keys up with count() and does not
    // read the bool beside them.
    std::map<std::string, bool> flags;  // dictionary flags expected true; all others false
    bool shareableVAO;
    bool atitc;
    bool bgra8888;
};

// Takes the parameter through WithParamInterface because ConfigurationTest already derives from
// ::testing::Test, and TestWithParam would bring in a second copy of that base.
class ConfigurationExtensionTest : public ConfigurationTest,
                                   public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ConfigurationExtensionTest, FlagsFollowTheExtensionString) {
    const ExtensionCase& c = GetParam();
    Configuration::GPUInfo info;
    info.vendor = "Vendor";
    info.renderer = "Renderer";
    info.version = "OpenGL ES 2.0";
    info.extensions = c.extensions;
    info.maxTextureSize = 4096;
    info.maxTextureUnits = 8;
    info.maxSamples = 4;
    config()->gatherGPUInfo(info);

    for (const char* key : kFlagKeys) {
        const Value& stored = config()->getValue(key);
        // A key that was not stored yields a null Value, so the type check tells a stored false
        // from a flag that gatherGPUInfo left out.
        ASSERT_EQ(stored.getType(), Value::Type::BOOLEAN) << key;
        // Textures of any size count as supported without an extension, even when the driver's
        // string is null, so no row lists this key.
        const bool alwaysTrue = std::string(key) == "gl.supports_NPOT";
        const bool expected = alwaysTrue || c.flags.count(key) != 0;
        EXPECT_EQ(stored.asBool(), expected) << key;
    }
    EXPECT_EQ(config()->supportsShareableVAO(), c.shareableVAO);
    EXPECT_EQ(config()->supportsATITC(), c.atitc);
    EXPECT_EQ(config()->supportsBGRA8888(), c.bgra8888);
    // Whatever the device reports, these formats are decoded in software.
    EXPECT_FALSE(config()->supportsETC());
    EXPECT_FALSE(config()->supportsS3TC());
    EXPECT_FALSE(config()->supportsPVRTC());
    EXPECT_TRUE(config()->supportsNPOT());
    EXPECT_EQ(config()->getMaxTextureSize(), 4096);
    EXPECT_EQ(config()->getValue("gl.max_texture_size").asInt(), 4096);
    EXPECT_EQ(config()->getValue("gl.max_texture_units").asInt(), 8);
    EXPECT_EQ(config()->getValue("gl.max_samples_allowed").asInt(), 4);
    EXPECT_EQ(config()->getValue("gl.vendor").asString(), "Vendor");
}

// The dictionary and the getters may disagree on purpose: in the ETC1 row both compression flags
// are stored as true, while supportsETC and supportsS3TC still answer false. The first two rows
// require a null extension string to behave like an empty one.
INSTANTIATE_TEST_SUITE_P(
    Drivers, ConfigurationExtensionTest,
    ::testing::Values(
        ExtensionCase{"NoExtensionString", nullptr, {}, false, false, false},
        ExtensionCase{"EmptyExtensionString", "", {}, false, false, false},
        ExtensionCase{"Etc1IsRecordedButNotUsed",
                      "GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc",
                      {{"gl.supports_ETC1", true}, {"gl.supports_S3TC", true}},
                      false,
                      false,
                      false},
        ExtensionCase{"AppleVertexArrayObject",
                      "GL_APPLE_vertex_array_object",
                      {{"gl.supports_vertex_array_object", true}},
                      true,
                      false,
                      false},
        ExtensionCase{"PvrtcExtensionIsIgnored", "GL_IMG_texture_compression_pvrtc", {}, false, false, false},
        ExtensionCase{"AtcAndImgBgra",
                      "GL_AMD_compressed_ATC_texture GL_IMG_texture_format_BGRA888",
                      {{"gl.supports_ATITC", true}, {"gl.supports_BGRA8888", true}},
                      false,
                      true,
                      true},
        // The EXT spelling of BGRA textures is a different extension from the one the engine looks for.
        ExtensionCase{"ExtBgraIsNotImgBgra", "GL_EXT_texture_format_BGRA8888", {}, false, false, false},
        ExtensionCase{"TypicalPhone",
                      "GL_OES_vertex_array_object GL_EXT_discard_framebuffer GL_OES_depth24 "
                      "GL_OES_packed_depth_stencil GL_OES_mapbuffer",
                      {{"gl.supports_vertex_array_object", true},
                       {"gl.supports_discard_framebuffer", true},
                       {"gl.supports_OES_depth24", true},
                       {"gl.supports_OES_packed_depth_stencil", true}},
                      true,
                      false,
                      false}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

TEST_F(ConfigurationTest, ExtensionSearchIsASubstringSearch) {
    Configuration::GPUInfo info;
    info.extensions = "GL_OES_depth24 GL_QCOM_tiled_rendering";
    config()->gatherGPUInfo(info);
    EXPECT_TRUE(config()->checkForGLExtension("GL_QCOM"));
    // This text spans the end of one extension name, the blank and the start of the next, which a
    // comparison of whole names would refuse.
    EXPECT_TRUE(config()->checkForGLExtension("depth24 GL_QCOM"));
    EXPECT_FALSE(config()->checkForGLExtension("GL_OES_depth32"));
}

class ConfigurationGLTest : public cctest::GLTest {
protected:
    // The singleton goes first, while the GL environment that it was filled from is still up.
    void TearDown() override {
        Configuration::destroyInstance();
        cctest::GLTest::TearDown();
    }
};

// Needs a current GL context. Without one glGetString may return null, and a std::string must not
// be built from null, so call this only from tests on the GL fixture.
std::string glText(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

TEST_F(ConfigurationGLTest, GathersTheHeadlessDriver) {
    Configuration* config = Configuration::getInstance();
    config->gatherGPUInfo();

    EXPECT_EQ(config->getValue("gl.vendor").asString(), glText(GL_VENDOR));
    EXPECT_EQ(config->getValue("gl.renderer").asString(), glText(GL_RENDERER));
    EXPECT_EQ(config->getValue("gl.version").asString(), glText(GL_VERSION));
    GLint maxTextureSize = 0;
    // Asks the driver directly, so the engine's figure is compared with an independent reading.
    // The 2048 is just a lower bound, which leaves room for drivers with larger limits.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    EXPECT_GE(maxTextureSize, 2048);
    EXPECT_EQ(config->getMaxTextureSize(), maxTextureSize);
    EXPECT_GE(config->getValue("gl.max_texture_units").asInt(), 8);
    EXPECT_TRUE(config->supportsNPOT());

    // What the software renderer reports: every feature the engine uses is present.
    EXPECT_TRUE(config->supportsShareableVAO());
    EXPECT_TRUE(config->getValue("gl.supports_discard_framebuffer").asBool());
    EXPECT_TRUE(config->getValue("gl.supports_OES_depth24").asBool());
    EXPECT_TRUE(config->getValue("gl.supports_OES_packed_depth_stencil").asBool());
    EXPECT_TRUE(config->checkForGLExtension("GL_OES_mapbuffer"));
    EXPECT_FALSE(config->supportsBGRA8888());
    EXPECT_FALSE(config->supportsETC());

    const std::string info = config->getInfo();
    // getInfo is expected to print entries as "key: value"; the full text is shown on failure.
    EXPECT_NE(info.find("gl.renderer: " + glText(GL_RENDERER)), std::string::npos) << info;
}

}  // namespace
