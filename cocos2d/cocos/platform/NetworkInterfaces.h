#pragma once

#include <string>
#include <vector>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

// One network interface of the device as the platform reports it.
struct NetworkInterface {
    std::string name;
    bool up = false;
    bool loopback = false;
};

// The device's network interfaces. Each platform folder defines List.
class NetworkInterfaces {
public:
    // Every interface with an address, once per name; empty when the platform cannot tell.
    static std::vector<NetworkInterface> List();
};

NS_CC_END
