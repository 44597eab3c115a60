/*
 * Checks the default of 160 DPI and that setting the override to 0 restores it.
 */
#include <gtest/gtest.h>

#include "platform/Device.h"

using cocos2d::Device;

TEST(DeviceDPITest, ADesktopScreenCounts160AndTestsCanFixAnother) {
    EXPECT_EQ(Device::getDPI(), 160);
    Device::setDPIForTesting(320);
    EXPECT_EQ(Device::getDPI(), 320);
    Device::setDPIForTesting(0);
    EXPECT_EQ(Device::getDPI(), 160);
}
