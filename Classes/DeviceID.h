#pragma once

#include <string>

// The device's own id for the game server's device-based login and the guest address. No hardware
// id is read: the id is the random install id, made once and kept in the settings file.
class DeviceID {
public:
    static std::string GetUniqueID();
};
