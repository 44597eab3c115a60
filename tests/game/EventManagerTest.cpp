/*
 * Runs scripted scenarios against an event bus and compares the calls they cause with an expected
 * list. A row of kCases registers, unregisters and fires on a fresh World, whose listeners append
 * to one shared log, so a single vector comparison checks which handlers ran, how often and in
 * what order. A listener can also run a hook inside a handler, which is how rows change
 * registrations or fire again in the middle of a dispatch. The process-wide instance is checked
 * apart from the table, which uses buses of its own.
 */
#include "EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct GameRefreshEndEvent : EventBase {};
// Derives from another event so that rows can tell the class of the object from the class named at
// the call.
struct VGameRefreshEndEvent : GameRefreshEndEvent {};
struct LayoutMainScreenEvent : EventBase {};
struct MainScreenUIRefreshEvent : EventBase {};

using Log = std::vector<std::string>;

// A subscriber that writes "<name>:<event>" for every call and can run an extra step inside a call.
class Listener {
public:
    Listener(std::string name, Log* log) : m_name(std::move(name)), m_log(log) {}
    virtual ~Listener() = default;

    void onBase(EventBase*) { record("base"); }
    void onRefresh(GameRefreshEndEvent*) { record("refresh"); }
    void onVRefresh(VGameRefreshEndEvent*) { record("vrefresh"); }
    void onLayout(LayoutMainScreenEvent*) { record("layout"); }
    virtual void onUIRefresh(MainScreenUIRefreshEvent*) { record("ui"); }

    // Runs after the handler's own log entry, so whatever the hook causes is logged behind it. It
    // is shared by the listener's handlers: a hook that fires an event the same listener handles
    // is entered again.
    std::function<void()> during;

private:
    void record(const std::string& event) {
        m_log->push_back(m_name + ":" + event);
        if (during) during();
    }

    std::string m_name;
    // Borrowed; the log must outlive the listener.
    Log* m_log;
};

// Adds no behaviour. It only gives a registration a second class name for the same object and
// inherited handler.
class SpecialListener : public Listener {
public:
    using Listener::Listener;
};

// The log is declared before the listeners because their initialisers take its address. Pass a
// World by reference: listeners in a copy would still write to the first one's log.
struct World {
    EventManager bus;
    Log log;
    Listener a{"a", &log};
    Listener b{"b", &log};
    SpecialListener special{"s", &log};
};

struct BusCase {
    const char* name;
    std::function<void(World&)> act;
    Log expected;
};

void fireRefresh(World& w) {
    GameRefreshEndEvent event;
    w.bus.FireEvent<GameRefreshEndEvent>(&event);
}

const BusCase kCases[] = {
    {"NobodyRegistered", [](World& w) { fireRefresh(w); }, {}},
    {"ExactClassOnly",
     [](World& w) {
         // A handler for the base class stays silent for derived events: "a:base" is absent from
         // the expected log.
         w.bus.RegisterForEvent(&w.a, &Listener::onBase);
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onVRefresh);
         VGameRefreshEndEvent derived;
         // The call names the base class but the object is a VGameRefreshEndEvent, so b is called
         // and a's onRefresh is not.
         w.bus.FireEvent<GameRefreshEndEvent>(&derived);
         fireRefresh(w);
     },
     {"b:vrefresh", "a:refresh"}},
    {"DynamicClassPicksHandlers",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onLayout);
         w.bus.RegisterForEvent(&w.b, &Listener::onUIRefresh);
         MainScreenUIRefreshEvent event;
         // The class named here is not even related to the object. Only the object's class counts,
         // so onLayout is not called.
         w.bus.FireEvent<LayoutMainScreenEvent>(&event);
     },
     {"b:ui"}},
    {"RegistrationOrder",
     [](World& w) {
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         fireRefresh(w);
     },
     {"b:refresh", "a:refresh"}},
    {"DuplicateCalledTwiceThenOnce",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         fireRefresh(w);
         // The records are a, b, a. Removing the first a leaves b, a, which is why the second
         // event logs b before a.
         w.bus.UnRegisterForEvent(&w.a, &Listener::onRefresh);
         fireRefresh(w);
     },
     {"a:refresh", "b:refresh", "a:refresh", "b:refresh", "a:refresh"}},
    {"UnregisterRemovesFirstInstanceOnly",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.UnRegisterForEvent(&w.a, &Listener::onRefresh);
         fireRefresh(w);
     },
     {"b:refresh"}},
    {"UnregisterUnknownPairChangesNothing",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.UnRegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.UnRegisterForEvent(&w.a, &Listener::onBase);
         w.bus.UnRegisterForEvent(&w.a, &Listener::onLayout);
         fireRefresh(w);
     },
     {"a:refresh"}},
    {"UnregisterNamingBaseClassKeepsDerivedRecord",
     [](World& w) {
         // The class is spelled out because an inherited member's address has type pointer to
         // member of Listener, even when written through SpecialListener.
         w.bus.RegisterForEvent<SpecialListener, GameRefreshEndEvent>(&w.special,
                                                                      &SpecialListener::onRefresh);
         // Same object and same function, but named through Listener, so the record does not match
         // and the next event still reaches it.
         w.bus.UnRegisterForEvent<Listener, GameRefreshEndEvent>(&w.special, &Listener::onRefresh);
         fireRefresh(w);
         w.bus.UnRegisterForEvent<SpecialListener, GameRefreshEndEvent>(&w.special,
                                                                        &SpecialListener::onRefresh);
         fireRefresh(w);
     },
     {"s:refresh"}},
    {"NestedDispatchFinishesFirst",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.a, &Listener::onLayout);
         w.bus.RegisterForEvent(&w.b, &Listener::onLayout);
         // The hook also runs from a's onLayout; without this flag it would fire layout events
         // without end.
         bool fired = false;
         w.a.during = [&w, &fired] {
             if (fired) return;
             fired = true;
             LayoutMainScreenEvent layout;
             w.bus.FireEvent<LayoutMainScreenEvent>(&layout);
         };
         fireRefresh(w);
     },
     {"a:refresh", "a:layout", "b:layout", "b:refresh"}},
    {"AddedDuringDispatchWaitsForNextEvent",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.a.during = [&w] {
             w.a.during = nullptr;
             w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         };
         fireRefresh(w);
         fireRefresh(w);
     },
     {"a:refresh", "a:refresh", "b:refresh"}},
    {"RemovedAheadDuringDispatchIsNotCalled",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.a.during = [&w] { w.bus.UnRegisterForEvent(&w.b, &Listener::onRefresh); };
         fireRefresh(w);
     },
     {"a:refresh"}},
    {"RemovingItselfOrEarlierKeepsTheRestOnce",
     [](World& w) {
         w.bus.RegisterForEvent(&w.a, &Listener::onRefresh);
         w.bus.RegisterForEvent(&w.b, &Listener::onRefresh);
         w.bus.RegisterForEvent<Listener, GameRefreshEndEvent>(&w.special, &Listener::onRefresh);
         // While b runs, the record before it and its own both go. The one after it must be
         // neither skipped nor called twice, and is alone for the second event.
         w.b.during = [&w] {
             w.bus.UnRegisterForEvent(&w.a, &Listener::onRefresh);
             w.bus.UnRegisterForEvent(&w.b, &Listener::onRefresh);
         };
         fireRefresh(w);
         fireRefresh(w);
     },
     {"a:refresh", "b:refresh", "s:refresh", "s:refresh"}},
    {"VirtualHandlerRunsOverride",
     [](World& w) {
         struct Override : Listener {
             using Listener::Listener;
             void onUIRefresh(MainScreenUIRefreshEvent*) override { log->push_back("override"); }
             Log* log = nullptr;
         };
         Override o("o", &w.log);
         o.log = &w.log;
         // Registered through the base member pointer, yet the call is virtual: the log gets
         // "override", not "o:ui".
         w.bus.RegisterForEvent<Listener, MainScreenUIRefreshEvent>(&o, &Listener::onUIRefresh);
         MainScreenUIRefreshEvent event;
         w.bus.FireEvent(&event);
         // The listener is local to this row and dies before the bus, so its record has to go
         // first.
         w.bus.UnRegisterForEvent<Listener, MainScreenUIRefreshEvent>(&o, &Listener::onUIRefresh);
     },
     {"override"}},
};

class EventManagerTest : public ::testing::TestWithParam<BusCase> {};

TEST_P(EventManagerTest, CallsHandlersAsRegistered) {
    World world;
    GetParam().act(world);
    EXPECT_EQ(world.log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Bus, EventManagerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BusCase>& info) {
                             // Becomes part of the test name, so row names must be unique and hold
                             // only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(EventManagerSharedTest, OneBusForTheProcess) {
    EXPECT_EQ(EventManager::GetInstance(), EventManager::GetInstance());
}

}  // namespace
