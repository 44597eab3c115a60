/*
 * Reads the leading number of the version text: "7.0" is ignored, while "8.1" and "10.3" count.
 */
#include "DeviceUtils.h"

#include <cstdlib>

#include "DeviceID.h"

namespace {

int sDevutilSettingsRequests = 0;

}  // namespace

void DeviceUtils::GoToSettings() {
    if (std::atof(DeviceID::GetOsVersion().c_str()) < 8) return;
    ++sDevutilSettingsRequests;
}

int DeviceUtils::GetSettingsRequests() {
    return sDevutilSettingsRequests;
}
