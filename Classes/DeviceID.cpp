/*
 * Supplies the install id and the device's model and system version as text, each with a fallback
 * where it comes from the environment.
 */
#include "DeviceID.h"

#include <cstdlib>

#include "GameSettings.h"
#include "platform/Application.h"

namespace {

std::string sDevidResultID;

std::string devidDeviceSetting(const char* variable, const char* fallback) {
    const char* value = std::getenv(variable);
    // A variable that is set but empty counts as unset.
    return value != nullptr && value[0] != '\0' ? value : fallback;
}

}  // namespace

const std::string& DeviceID::GetAdID() {
    sDevidResultID.clear();
    sDevidResultID = GameSettings::GetInstallID();
    return sDevidResultID;
}

const std::string& DeviceID::GetUniqueID() {
    return GetAdID();
}

std::string DeviceID::GetDeviceModel() {
    auto* app = cocos2d::Application::getInstance();
    // Without an application object the device counts as a phone.
    const bool tablet = app != nullptr && app->getTargetPlatform() == cocos2d::Application::Platform::OS_IPAD;
    return devidDeviceSetting("CC_DEVICE_MODEL", tablet ? "iPad" : "iPhone");
}

std::string DeviceID::GetOsVersion() {
    return devidDeviceSetting("CC_OS_VERSION", "7.0");
}
