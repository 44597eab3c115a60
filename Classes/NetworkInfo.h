#pragma once

#include <vector>

#include "platform/NetworkInterfaces.h"

class NetworkInfoEventListener;

// The device's connection type. The type is Wi-Fi unless the setting CC_NETWORK_TYPE (0 none, 1 Wi-Fi,
// 2 cellular) says otherwise; with CC_NETWORK_TYPE=auto, Init starts a thread that looks at the
// device's interfaces every kProbeSeconds and reports what it finds. Otherwise the type changes only
// through SetConnectionType, and a loss of the network is never detected by itself.
class NetworkInfo {
public:
    enum ConnectionTypes { CONNECTION_NONE = 0, CONNECTION_WIFI = 1, CONNECTION_CELLULAR = 2 };
    static constexpr int kProbeSeconds = 2;

    // Starts the watch when CC_NETWORK_TYPE is "auto"; once per process. Returns true.
    static bool Init();
    // What a list of interfaces means: an interface named "wwan..." or "ppp..." that is up is a cellular
    // connection, any other up interface but the loopback one Wi-Fi, which wins over cellular.
    static ConnectionTypes TypeOf(const std::vector<cocos2d::NetworkInterface>& interfaces);
    // One look at the interfaces, from any thread: reports the type they give.
    static void Probe(const std::vector<cocos2d::NetworkInterface>& interfaces);

    static ConnectionTypes GetConnectionType();
    static bool IsConnected();

    // A set: adding a listener twice keeps one entry. A listener must be removed before it dies.
    static void AddNetworkInfoEventListener(NetworkInfoEventListener* listener);
    static void RemoveNetworkInfoEventListener(NetworkInfoEventListener* listener);

    // Changes the type from any thread; a real change reaches the listeners on the main thread, at
    // the scheduler's next update.
    static void SetConnectionType(ConnectionTypes type);
};
