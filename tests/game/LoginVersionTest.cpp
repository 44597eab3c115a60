// The version check of the pre-login document: a newer version of this edition and platform is noted
// once in the settings, unless it is forced, is this build's forced version, or was noted already.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "GameSettings.h"
#include "LoginManager.h"
#include "StoreFixture.h"
#include "YondelServer.h"

namespace gametest {
namespace {

constexpr int kAppVersion = 100;

struct VersionCase {
    const char* name;
    // The platform object of this edition.
    const char* platform;
    int noted;
};

class LoginVersionTest : public StoreTest, public ::testing::WithParamInterface<VersionCase> {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
        YondelServer::GetLinks().appVersionCode = [] { return kAppVersion; };
    }
    void TearDown() override {
        YondelServer::GetLinks() = YondelServer::Links();
        StoreTest::TearDown();
    }
};

TEST_P(LoginVersionTest, ANewerVersionIsNotedOnlyWhenItIsNeitherForcedNorNotedBefore) {
    GameSettings::setPopupShownForVersion(0);
    const std::string text = "{\"" + GameSettings::GetSKU() + "_new\":{\"" + GameSettings::GetOS() +
                             "\":" + GetParam().platform + "},\"other_new\":{\"ios\":{\"version\":999}}}";
    rapidjson::Document version;
    version.Parse(text.c_str());
    ASSERT_TRUE(version.IsObject());
    LoginManager::ParseVersionJson(&version);
    EXPECT_EQ(GameSettings::getPopupShownForVersion(), GetParam().noted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoginVersionTest,
    ::testing::Values(VersionCase{"Newer", "{\"version\":101,\"force\":0}", 101},
                      VersionCase{"Forced", "{\"version\":101,\"force\":1}", 0},
                      VersionCase{"ThisBuildForced", "{\"version\":101,\"forceversion\":100}", 0},
                      VersionCase{"NotNewer", "{\"version\":100}", 0},
                      VersionCase{"NoVersion", "{\"force\":0}", 0},
                      VersionCase{"PlatformNotAnObject", "7", 0}),
    [](const ::testing::TestParamInfo<VersionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gametest
