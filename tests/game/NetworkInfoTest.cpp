// The stand-in for the device's reachability: changes made at run time reach listeners on the main
// thread, once per change.
#include "NetworkInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "NetworkInfoEventListener.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "support/ScopedEnv.h"

namespace {

// Notes the type and the calling thread of a call side by side, so types[i] and threads[i] belong
// to the same call. The onChange hook runs last: a listener that changes the registrations has
// already noted its own call by then.
class Recorder : public NetworkInfoEventListener {
public:
    void OnConnectivityChanged(NetworkInfo::ConnectionTypes type) override {
        types.push_back(type);
        threads.push_back(std::this_thread::get_id());
        if (onChange) onChange();
    }
    std::vector<NetworkInfo::ConnectionTypes> types;
    std::vector<std::thread::id> threads;
    std::function<void()> onChange;
};

class NetworkInfoTest : public ::testing::Test {
protected:
    // The connection type is shared by the whole process, so every test starts from WIFI with the
    // resulting change already delivered. A listener added afterwards hears nothing of the reset.
    void SetUp() override { reset(); }
    // The listeners go first: the reset may itself be a change, and would otherwise be told to a
    // recorder and run its onChange hook. The fixture's recorders are destroyed after this, so
    // their addresses must not stay registered. Some tests add just one of them, so removing a
    // listener that was not added has to be harmless.
    void TearDown() override {
        NetworkInfo::RemoveNetworkInfoEventListener(&first);
        NetworkInfo::RemoveNetworkInfoEventListener(&second);
        reset();
    }
    static void reset() {
        NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_WIFI);
        deliver();
    }
    // Runs one frame of the scheduler on the calling thread, which is where queued changes are
    // handed to the listeners.
    static void deliver() { cocos2d::Director::getInstance()->getScheduler()->update(1.0f / 60); }

    Recorder first;
    Recorder second;
};

TEST_F(NetworkInfoTest, AChangeReachesEachListenerOnceAtTheNextUpdate) {
    NetworkInfo::AddNetworkInfoEventListener(&first);
    // Added twice on purpose: the single entry expected in first.types below shows that a repeated
    // registration does not double the calls.
    NetworkInfo::AddNetworkInfoEventListener(&first);
    NetworkInfo::AddNetworkInfoEventListener(&second);

    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    EXPECT_EQ(NetworkInfo::GetConnectionType(), NetworkInfo::CONNECTION_NONE);
    EXPECT_FALSE(NetworkInfo::IsConnected());
    // The getters already give the new type here, while the listeners wait for the next update.
    EXPECT_TRUE(first.types.empty());
    deliver();
    EXPECT_EQ(first.types, (std::vector<NetworkInfo::ConnectionTypes>{NetworkInfo::CONNECTION_NONE}));
    EXPECT_EQ(second.types.size(), 1u);

    // Setting the type it already has is no change, so the count stays at 1 after another update.
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    deliver();
    EXPECT_EQ(first.types.size(), 1u);

    NetworkInfo::RemoveNetworkInfoEventListener(&second);
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_CELLULAR);
    deliver();
    EXPECT_EQ(first.types.back(), NetworkInfo::CONNECTION_CELLULAR);
    EXPECT_TRUE(NetworkInfo::IsConnected());
    EXPECT_EQ(second.types.size(), 1u);
}

TEST_F(NetworkInfoTest, AChangeFromAnotherThreadIsToldOnTheMainThread) {
    NetworkInfo::AddNetworkInfoEventListener(&first);
    // The join makes sure that the change is queued before the update runs; without it the update
    // could come too early and find nothing.
    std::thread([] { NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE); }).join();
    deliver();
    ASSERT_EQ(first.threads.size(), 1u);
    EXPECT_EQ(first.threads[0], std::this_thread::get_id());
}

TEST_F(NetworkInfoTest, AListenerRemovedByAnEarlierListenerIsNotCalled) {
    NetworkInfo::AddNetworkInfoEventListener(&first);
    NetworkInfo::AddNetworkInfoEventListener(&second);
    // The test expects listeners to be told in the order of their addresses, so it picks the roles
    // by comparing them. The one called first removes the other in the middle of the delivery,
    // which must then skip it.
    Recorder* later = &first < &second ? &second : &first;
    Recorder* earlier = later == &first ? &second : &first;
    earlier->onChange = [later] { NetworkInfo::RemoveNetworkInfoEventListener(later); };
    NetworkInfo::SetConnectionType(NetworkInfo::CONNECTION_NONE);
    deliver();
    EXPECT_EQ(earlier->types.size(), 1u);
    EXPECT_TRUE(later->types.empty());
}

TEST_F(NetworkInfoTest, AProbeOnAWorkerReachesTheListenersOnTheMainThread) {
    NetworkInfo::AddNetworkInfoEventListener(&first);
    // Starting from WIFI, the lists give CELLULAR, WIFI and NONE in turn. Each differs from the
    // type before it, so each probe makes one call.
    const std::vector<std::vector<cocos2d::NetworkInterface>> probes = {
        {{"lo", true, true}, {"wwan0", true, false}},
        {{"lo", true, true}, {"wwan0", true, false}, {"wlan0", true, false}},
        {{"lo", true, true}, {"eth0", false, false}},
    };
    std::vector<NetworkInfo::ConnectionTypes> told;
    for (const auto& probe : probes) {
        // Every probe is delivered before the next one starts, so that three separate changes are
        // seen.
        std::thread([&probe] { NetworkInfo::Probe(probe); }).join();
        deliver();
    }
    EXPECT_EQ(first.types, (std::vector<NetworkInfo::ConnectionTypes>{NetworkInfo::CONNECTION_CELLULAR,
                                                                      NetworkInfo::CONNECTION_WIFI,
                                                                      NetworkInfo::CONNECTION_NONE}));
    for (const std::thread::id& thread : first.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

struct InterfacesCase {
    const char* name;
    std::vector<cocos2d::NetworkInterface> interfaces;
    NetworkInfo::ConnectionTypes type;
};

class NetworkInterfacesTest : public ::testing::TestWithParam<InterfacesCase> {};

TEST_P(NetworkInterfacesTest, TheInterfacesGiveTheType) {
    EXPECT_EQ(NetworkInfo::TypeOf(GetParam().interfaces), GetParam().type);
}

// In the last case the modem stands before the wireless interface and the answer is still WIFI, so
// the order of the list does not decide. An interface that is down or a loopback counts for
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, NetworkInterfacesTest,
    ::testing::Values(InterfacesCase{"Nothing", {}, NetworkInfo::CONNECTION_NONE},
                      InterfacesCase{"LoopbackOnly", {{"lo", true, true}}, NetworkInfo::CONNECTION_NONE},
                      InterfacesCase{"EthernetDown", {{"eth0", false, false}}, NetworkInfo::CONNECTION_NONE},
                      InterfacesCase{"Ethernet", {{"eth0", true, false}}, NetworkInfo::CONNECTION_WIFI},
                      InterfacesCase{"Modem", {{"wwan0", true, false}}, NetworkInfo::CONNECTION_CELLULAR},
                      InterfacesCase{
                          "PointToPoint", {{"ppp0", true, false}}, NetworkInfo::CONNECTION_CELLULAR},
                      InterfacesCase{"WifiBesideModem",
                                     {{"ppp0", true, false}, {"wlan0", true, false}},
                                     NetworkInfo::CONNECTION_WIFI}),
    [](const ::testing::TestParamInfo<InterfacesCase>& info) { return std::string(info.param.name); });

struct SettingCase {
    const char* name;
    const char* value;  // null: unset
    int type;
};

class NetworkInfoSettingTest : public ::testing::TestWithParam<SettingCase> {};

// The setting is read once per process: the threadsafe style checks each value in a fresh one.
TEST_P(NetworkInfoSettingTest, TheSettingChoosesTheStartingType) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SettingCase& c = GetParam();
    // The statement runs in a child process, whose exit code carries the verdict: 0 when the type
    // matches the case, 1 when it does not.
    EXPECT_EXIT(
        {
            if (c.value) {
                // The variable must be in place before the first call to NetworkInfo in this
                // process, which reads it.
                cctest::setEnv("CC_NETWORK_TYPE", c.value);
            } else {
                // Removed explicitly, because the child inherits the environment and a value set
                // outside the test would hide the default.
                cctest::unsetEnv("CC_NETWORK_TYPE");
            }
            exit(NetworkInfo::GetConnectionType() == c.type ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// An unreadable value such as "x" gives 1, the same type as no value at all.
INSTANTIATE_TEST_SUITE_P(Values, NetworkInfoSettingTest,
                         ::testing::Values(SettingCase{"Unset", nullptr, 1}, SettingCase{"None", "0", 0},
                                           SettingCase{"Cellular", "2", 2}, SettingCase{"Other", "x", 1}),
                         [](const ::testing::TestParamInfo<SettingCase>& info) { return info.param.name; });

}  // namespace
