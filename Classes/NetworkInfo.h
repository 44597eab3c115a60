#pragma once

class NetworkInfoEventListener;

// The device's connection type. On Linux nothing watches the network: the type is Wi-Fi unless the
// setting CC_NETWORK_TYPE (0 none, 1 Wi-Fi, 2 cellular) says otherwise, and it changes only through
// SetConnectionType. A loss of the network is therefore never detected by itself.
class NetworkInfo {
public:
    enum ConnectionTypes { CONNECTION_NONE = 0, CONNECTION_WIFI = 1, CONNECTION_CELLULAR = 2 };

    static ConnectionTypes GetConnectionType();
    static bool IsConnected();

    // A set: adding a listener twice keeps one entry. A listener must be removed before it dies.
    static void AddNetworkInfoEventListener(NetworkInfoEventListener* listener);
    static void RemoveNetworkInfoEventListener(NetworkInfoEventListener* listener);

    // Changes the type from any thread; a real change reaches the listeners on the main thread, at
    // the scheduler's next update.
    static void SetConnectionType(ConnectionTypes type);
};
