#pragma once

#include <string>

#include "EventManager.h"

// The answer to a permission question: the permission's name, whether it is granted, and whether the
// player refused it just now.
class DevicePermissionsChangeEvent : public EventBase {
public:
    DevicePermissionsChangeEvent(std::string permission, bool granted, bool deniedNow)
        : permission(std::move(permission)), granted(granted), deniedNow(deniedNow) {}
    std::string permission;
    bool granted = false;
    bool deniedNow = false;
};
