/*
 * Keeps the current connection type in one atomic value and tells registered listeners when it
 * changes. The value starts from a setting; in "auto" mode a background thread lists the
 * interfaces, TypeOf turns the list into a type and SetConnectionType stores it. A changed value
 * is handed to the scheduler, so listeners run on the main thread whichever thread saw the change.
 * The listener set has its own mutex, which is not held while handlers run.
 */
#include "NetworkInfo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "NetworkInfoEventListener.h"
#include "StandInSwitch.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

NetworkInfo::ConnectionTypes configuredType() {
    const std::string value = StandInSwitch::Read("CC_NETWORK_TYPE", {"0", "1", "2", "auto"}, "1");
    if (value == "0") return NetworkInfo::CONNECTION_NONE;
    if (value == "2") return NetworkInfo::CONNECTION_CELLULAR;
    // "auto" also ends here, so Wi-Fi is reported until the first probe has stored its result.
    return NetworkInfo::CONNECTION_WIFI;
}

std::atomic<int>& currentType() {
    // The setting is read once, on first use; after that only SetConnectionType changes the value.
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
    // Handlers may add or remove listeners, which takes the same non-recursive mutex and would
    // deadlock if it were held here. The copy also keeps the loop valid when the set changes; a
    // listener added during a report first hears of the next change.
    std::vector<NetworkInfoEventListener*> snapshot;
    {
        std::lock_guard<std::mutex> lock(listenersMutex());
        snapshot.assign(listeners().begin(), listeners().end());
    }
    for (NetworkInfoEventListener* listener : snapshot) {
        if (isListening(listener)) listener->OnConnectivityChanged(type);
    }
}

// The thread that looks at the interfaces, stopped and joined when the process ends.
class InterfaceWatch {
public:
    void Start() {
        // A thread already started is joinable, so a second Start does nothing.
        if (_thread.joinable()) return;
        _thread = std::thread([this] { Run(); });
    }
    ~InterfaceWatch() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Setting the flag under the lock prevents a lost wake-up between the thread's check
            // of _stop and its sleep.
            _stop = true;
        }
        _wake.notify_all();
        // Destroying a std::thread that is still joinable would end the program through
        // std::terminate.
        if (_thread.joinable()) _thread.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stop) {
            // The lock is released during the probe, so the destructor can set _stop without
            // waiting for the listing; join still waits for it.
            lock.unlock();
            NetworkInfo::Probe(cocos2d::NetworkInterfaces::List());
            lock.lock();
            // Sleeps for up to kProbeSeconds but returns at once when _stop is set. The first
            // probe comes before any wait.
            _wake.wait_for(lock, std::chrono::seconds(NetworkInfo::kProbeSeconds), [this] { return _stop; });
        }
    }

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace

bool NetworkInfo::Init() {
    const char* value = std::getenv("CC_NETWORK_TYPE");
    if (value == nullptr || std::strcmp(value, "auto") != 0) return true;
    // Built only when this point is reached in "auto" mode; later calls to Init find the same
    // watch.
    static InterfaceWatch watch;
    watch.Start();
    return true;
}

NetworkInfo::ConnectionTypes NetworkInfo::TypeOf(const std::vector<cocos2d::NetworkInterface>& interfaces) {
    ConnectionTypes type = CONNECTION_NONE;
    for (const cocos2d::NetworkInterface& one : interfaces) {
        if (!one.up || one.loopback) continue;
        // rfind with position 0 can match only at the start, so this is a prefix test: "wwan0"
        // passes and "mywwan" does not.
        const bool cellular = one.name.rfind("wwan", 0) == 0 || one.name.rfind("ppp", 0) == 0;
        // With lo, wwan0 and eth0 all up, lo is skipped, wwan0 sets cellular and eth0 returns
        // Wi-Fi at once, whatever the order.
        if (!cellular) return CONNECTION_WIFI;
        type = CONNECTION_CELLULAR;
    }
    return type;
}

void NetworkInfo::Probe(const std::vector<cocos2d::NetworkInterface>& interfaces) {
    SetConnectionType(TypeOf(interfaces));
}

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
    // Erasing a listener that is not in the set, or null, has no effect.
    listeners().erase(listener);
}

void NetworkInfo::SetConnectionType(ConnectionTypes type) {
    // The exchange stores and compares in one step, so when two threads set the same new type only
    // one of them queues a report.
    if (currentType().exchange(type) == type) return;
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread(
        [type] { tellListeners(type); });
}
