#pragma once

#include "NetworkInfo.h"

// Told of connectivity changes on the main thread once registered with NetworkInfo.
class NetworkInfoEventListener {
public:
    virtual ~NetworkInfoEventListener() = default;
    virtual void OnConnectivityChanged(NetworkInfo::ConnectionTypes type) { (void)type; }
};
