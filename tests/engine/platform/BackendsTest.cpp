/*
 * Checks how the GL backend is chosen by name and what the table of backends holds. The choice is
 * a function of its three arguments, so its cases run without a display or a real environment
 * variable. Creating a context is tried only with a name that the table lacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/GLContextProvider.h"

using cocos2d::GLContextProvider;

namespace {

struct ChoiceCase {
    const char* name;
    const char* requested;
    const char* environment;  // CC_GL_BACKEND, null when unset
    bool hasDisplay;
    const char* expected;
};

class BackendChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendChoiceTest, PicksTheBackend) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(GLContextProvider::chooseBackend(c.requested, c.environment, c.hasDisplay), c.expected);
}

// An explicit request wins over CC_GL_BACKEND, and that wins over the display check. For example,
// a request for "sdl" with "headless" in the environment and no display still gives "sdl".
INSTANTIATE_TEST_SUITE_P(
    Backends, BackendChoiceTest,
    ::testing::Values(ChoiceCase{"DisplayGivesSdl", "", nullptr, true, "sdl"},
                      ChoiceCase{"NoDisplayGivesHeadless", "", nullptr, false, "headless"},
                      ChoiceCase{"EmptyEnvironmentIsUnset", "", "", false, "headless"},
                      ChoiceCase{"EnvironmentOverridesDisplay", "", "headless", true, "headless"},
                      ChoiceCase{"EnvironmentOverridesNoDisplay", "", "sdl", false, "sdl"},
                      ChoiceCase{"ArgumentOverridesEnvironment", "sdl", "headless", false, "sdl"},
                      ChoiceCase{"ArgumentOverridesDisplay", "headless", nullptr, true, "headless"}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(BackendsTest, TableNamesBothBackends) {
    const auto& backends = GLContextProvider::getBackends();
    // The size is asserted first because the next lines index the table, whose order is part of
    // the check.
    ASSERT_EQ(backends.size(), 2u);
    EXPECT_STREQ(backends[0].name, "headless");
    EXPECT_STREQ(backends[1].name, "sdl");
    for (const auto& backend : backends) {
        EXPECT_NE(backend.create, nullptr);
        EXPECT_GT(std::string(backend.description).size(), 0u);
    }
}

TEST(BackendsTest, UnknownBackendGivesNoContext) {
    // An unknown name yields null; it does not fall back to one of the two known backends.
    EXPECT_EQ(GLContextProvider::create(cocos2d::GLContextAttributes(), "vulkan"), nullptr);
}

}  // namespace
