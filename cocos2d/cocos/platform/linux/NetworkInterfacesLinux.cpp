/*
 * Lists the machine's network interfaces by name, with their running and loopback state, from one
 * walk over the getifaddrs list; if that call fails the result is empty.
 */
#include <ifaddrs.h>
#include <net/if.h>

#include <set>

#include "platform/NetworkInterfaces.h"

NS_CC_BEGIN

std::vector<NetworkInterface> NetworkInterfaces::List() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};
    std::vector<NetworkInterface> interfaces;
    std::set<std::string> seen;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface appears once for each of its addresses, so only the first entry of a name
        // is used.
        if (entry->ifa_name == nullptr || !seen.insert(entry->ifa_name).second) continue;
        NetworkInterface one;
        one.name = entry->ifa_name;
        one.up = (entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0;
        one.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        interfaces.push_back(one);
    }
    freeifaddrs(list);
    return interfaces;
}

NS_CC_END
