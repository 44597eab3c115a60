#include "NetworkInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "NetworkInfoEventListener.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

NetworkInfo::ConnectionTypes configuredType() {
    const char* value = std::getenv("CC_NETWORK_TYPE");
    if (value == nullptr) return NetworkInfo::CONNECTION_WIFI;
    if (std::strcmp(value, "0") == 0) return NetworkInfo::CONNECTION_NONE;
    if (std::strcmp(value, "2") == 0) return NetworkInfo::CONNECTION_CELLULAR;
    return NetworkInfo::CONNECTION_WIFI;
}

std::atomic<int>& currentType() {
    static std::atomic<int> type{configuredType()};
    return type;
}

// Listeners are added and removed on the main thread only; the lock covers SetConnectionType's
// readers on other threads as well.
std::mutex& listenersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<NetworkInfoEventListener*>& listeners() {
    static std::set<NetworkInfoEventListener*> set;
    return set;
}

bool isListening(NetworkInfoEventListener* listener) {
    std::lock_guard<std::mutex> lock(listenersMutex());
    return listeners().count(listener) != 0;
}

// A listener removed by an earlier listener's handler during the same report is not called.
void tellListeners(NetworkInfo::ConnectionTypes type) {
    std::vector<NetworkInfoEventListener*> snapshot;
    {
        std::lock_guard<std::mutex> lock(listenersMutex());
        snapshot.assign(listeners().begin(), listeners().end());
    }
    for (NetworkInfoEventListener* listener : snapshot) {
        if (isListening(listener)) listener->OnConnectivityChanged(type);
    }
}

}  // namespace

NetworkInfo::ConnectionTypes NetworkInfo::GetConnectionType() {
    return static_cast<ConnectionTypes>(currentType().load());
}

bool NetworkInfo::IsConnected() {
    return GetConnectionType() != CONNECTION_NONE;
}

void NetworkInfo::AddNetworkInfoEventListener(NetworkInfoEventListener* listener) {
    if (listener == nullptr) return;
    std::lock_guard<std::mutex> lock(listenersMutex());
    listeners().insert(listener);
}

void NetworkInfo::RemoveNetworkInfoEventListener(NetworkInfoEventListener* listener) {
    std::lock_guard<std::mutex> lock(listenersMutex());
    listeners().erase(listener);
}

void NetworkInfo::SetConnectionType(ConnectionTypes type) {
    if (currentType().exchange(type) == type) return;
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [type] { tellListeners(type); });
}
