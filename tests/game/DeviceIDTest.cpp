// The device's identifiers and the settings page request, on this platform's stand-ins.
#include "DeviceID.h"

#include <gtest/gtest.h>

#include "DeviceUtils.h"
#include "GameSettings.h"
#include "StoreFixture.h"

namespace gametest {
namespace {

class DeviceIDTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        GameSettings::Init();
    }
};

TEST_F(DeviceIDTest, BothIdsAreTheInstallIdInOneStoredText) {
    const std::string& ad = DeviceID::GetAdID();
    EXPECT_EQ(ad, GameSettings::GetInstallID());
    const std::string& unique = DeviceID::GetUniqueID();
    // Comparing addresses shows that both getters return one stored string, not two equal copies.
    EXPECT_EQ(&ad, &unique);
    EXPECT_FALSE(unique.empty());
}

TEST_F(DeviceIDTest, TheModelAndVersionComeFromTheSettingsOrTheDeviceKind) {
    // With neither variable set, the model falls back to the phone.
    EXPECT_EQ(DeviceID::GetDeviceModel(), "iPhone");
    {
        ScopedEnv tablet("CC_DEVICE_KIND", "tablet");
        EXPECT_EQ(DeviceID::GetDeviceModel(), "iPad");
        // The tablet setting is still in force here, so this shows the explicit model being
        // returned as it stands. Both variables are undone at the end of the block.
        ScopedEnv model("CC_DEVICE_MODEL", "iPad4,1");
        EXPECT_EQ(GameSettings::GetDeviceID(), "iPad4,1");
    }
    ScopedEnv version("CC_OS_VERSION", "9.3");
    EXPECT_EQ(DeviceID::GetOsVersion(), "9.3");
    EXPECT_EQ(GameSettings::GetOSVersion(), "IOS_9.3");
}

TEST_F(DeviceIDTest, TheSettingsPageIsAskedForFromVersionEightOn) {
    // The counter runs for the whole process, so the test compares against its value at the start:
    // 7.1 adds nothing and 8.0 adds one.
    const int before = DeviceUtils::GetSettingsRequests();
    {
        ScopedEnv old("CC_OS_VERSION", "7.1");
        DeviceUtils::GoToSettings();
        EXPECT_EQ(DeviceUtils::GetSettingsRequests(), before);
    }
    ScopedEnv current("CC_OS_VERSION", "8.0");
    DeviceUtils::GoToSettings();
    EXPECT_EQ(DeviceUtils::GetSettingsRequests(), before + 1);
}

}  // namespace
}  // namespace gametest
