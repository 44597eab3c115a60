#pragma once

#include <string>

// The device's identifiers. This platform has no advertising identifier: the advertising and unique
// ids are the random install id, made once and kept in the settings file (device logins rely on it).
// The model and the system version come from CC_DEVICE_MODEL and CC_OS_VERSION, else from the kind of
// device the platform reports.
class DeviceID {
public:
    static bool Init() { return true; }
    // Both return the same stored text; a later call overwrites the text an earlier one returned.
    static const std::string& GetAdID();
    static const std::string& GetUniqueID();
    // "iPad" on tablets, "iPhone" on phones, unless CC_DEVICE_MODEL names another.
    static std::string GetDeviceModel();
    // The system version, "7.0" unless CC_OS_VERSION names another.
    static std::string GetOsVersion();
};
