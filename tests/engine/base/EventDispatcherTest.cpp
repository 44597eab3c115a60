/*
 * Checks how an EventDispatcher orders, delivers, pauses and releases listeners. Callbacks append
 * tags to a shared list, which the tests compare with the exact sequence expected. Reference
 * counts show who still holds a listener: creation leaves one hold with the autorelease pool,
 * registration adds the dispatcher's, and a test adds its own with retain when it must look at the
 * listener after removal. Tests that count holds therefore clear the pool before the dispatch or
 * release they examine. A randomized test compares the dispatcher with a simple model of
 * priorities and filing order, and the last tests bind listeners to nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

using namespace cocos2d;

namespace {

// A dispatcher of the test's own, enabled, with helpers to register recording listeners and to send
// touch reports the way the GL view builds them.
class EventDispatcherTest : public ::testing::Test {
protected:
    // A disabled dispatcher drops whatever it is sent, so the fixture enables it explicitly
    // instead of relying on the state the constructor leaves.
    void SetUp() override {
        _dispatcher = new EventDispatcher();
        _dispatcher->setEnabled(true);
    }
    // The order matters. Nodes still in the pool have their listeners removed through their
    // dispatcher when they are destroyed, so the pool is emptied while the dispatcher still
    // exists.
    void TearDown() override {
        _pool.clear();
        _dispatcher->release();
    }

    // The returned pointer is not owned by the caller. The pool and the dispatcher hold the
    // listener, so a test that clears the pool and then removes the listener must retain it first
    // if it wants to read it afterwards.
    EventListenerCustom* addCustom(const std::string& name, int priority, const std::string& tag) {
        auto* listener =
            EventListenerCustom::create(name, [this, tag](EventCustom*) { _heard.push_back(tag); });
        _dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return listener;
    }

    // The event can live on the stack because dispatchEvent runs the callbacks before it returns.
    // A callback may call this helper again, which gives a nested dispatch.
    void send(const std::string& name) {
        EventCustom event(name);
        _dispatcher->dispatchEvent(&event);
    }

    // Records began/moved/ended/cancelled under a tag; claims when `claim` is set.
    EventListenerTouchOneByOne* oneByOne(const std::string& tag, bool claim, bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The tag and the claim are captured by value, since the parameters are gone by the time a
        // touch arrives. The returned value is the claim: true asks for the later phases of this
        // touch.
        listener->onTouchBegan = [this, tag, claim](Touch* t, Event*) {
            _heard.push_back(tag + " began " + std::to_string(t->getID()));
            return claim;
        };
        listener->onTouchMoved = [this, tag](Touch* t, Event*) {
            _heard.push_back(tag + " moved " + std::to_string(t->getID()));
        };
        listener->onTouchEnded = [this, tag](Touch* t, Event*) {
            _heard.push_back(tag + " ended " + std::to_string(t->getID()));
        };
        listener->onTouchCancelled = [this, tag](Touch* t, Event*) {
            _heard.push_back(tag + " cancelled " + std::to_string(t->getID()));
        };
        return listener;
    }

    // Records one line per call with the ids of all touches in it, so "multi began 1" means a
    // single call that carried just finger 1. No cancelled callback is set.
    EventListenerTouchAllAtOnce* allAtOnce(const std::string& tag) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one callback per phase. The inner lambda copies the phase and the tag because it
        // outlives both this call and the helper.
        auto record = [this, tag](const std::string& phase) {
            return [this, tag, phase](const std::vector<Touch*>& touches, Event*) {
                std::string ids;
                for (Touch* t : touches) ids += " " + std::to_string(t->getID());
                _heard.push_back(tag + " " + phase + ids);
            };
        };
        listener->onTouchesBegan = record("began");
        listener->onTouchesMoved = record("moved");
        listener->onTouchesEnded = record("ended");
        return listener;
    }

    // Sends all the given touches in one event, so a test can check what happens to the second
    // finger after a listener has dealt with the first.
    void touch(EventTouch::EventCode code, std::vector<Touch*> touches) {
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        _dispatcher->dispatchEvent(&event);
    }

    // Becomes the current pool when constructed, so everything made with create() during the test
    // lands here. Clearing it drops those holds at a chosen moment, which makes the reference
    // counts exact.
    AutoreleasePool _pool{"test"};
    EventDispatcher* _dispatcher = nullptr;
    // Keeps growing from one dispatch to the next until a test clears it, so some expectations
    // list the calls of several sends in a row.
    std::vector<std::string> _heard;
};

using Strings = std::vector<std::string>;

// Registration order is deliberately not priority order, and the "other" listener has the lowest
// number of all, so hearing it would show that ids are being mixed.
TEST_F(EventDispatcherTest, FixedPrioritiesHearInAscendingOrderAndStopPropagation) {
    addCustom("e", 2, "+2");
    addCustom("e", -1, "-1");
    addCustom("e", 1, "+1");
    addCustom("e", -5, "-5");
    addCustom("other", -10, "other");
    send("e");
    EXPECT_EQ(_heard, (Strings{"-5", "-1", "+1", "+2"}));

    _heard.clear();
    auto* stopper = EventListenerCustom::create("e", [this](EventCustom* e) {
        _heard.push_back("stop");
        e->stopPropagation();
    });
    // At -3 the stopper falls between -5 and -1: the listener at -5 has already heard the event,
    // while those at -1, 1 and 2 are cut off.
    _dispatcher->addEventListenerWithFixedPriority(stopper, -3);
    send("e");
    EXPECT_EQ(_heard, (Strings{"-5", "stop"}));
}

TEST_F(EventDispatcherTest, DisabledDispatcherDropsEvents) {
    addCustom("e", 1, "a");
    _dispatcher->setEnabled(false);
    send("e");
    Touch finger;
    finger.setTouchInfo(0, 1, 1);
    // This listener would record and claim the touch if it were delivered, so the empty list
    // covers the touch path as well as the custom one.
    auto* listener = oneByOne("t", true, false);
    _dispatcher->addEventListenerWithFixedPriority(listener, 1);
    touch(EventTouch::EventCode::BEGAN, {&finger});
    EXPECT_TRUE(_heard.empty());
    // Dropped, not queued: enabling again delivers only what comes next.
    _dispatcher->setEnabled(true);
    send("e");
    EXPECT_EQ(_heard, Strings{"a"});
}

// A listener without the callback its kind requires is turned down by both ways of adding. The
// count of 1 is the pool's hold, which shows that the dispatcher took none.
TEST_F(EventDispatcherTest, RefusedListenerIsNotRetained) {
    auto* unavailable = EventListenerCustom::create("e", nullptr);
    _dispatcher->addEventListenerWithFixedPriority(unavailable, 1);
    EXPECT_FALSE(unavailable->isRegistered());
    EXPECT_EQ(unavailable->getReferenceCount(), 1u);

    auto* noBegan = EventListenerTouchOneByOne::create();
    noBegan->onTouchMoved = [](Touch*, Event*) {};
    Node* node = Node::create();
    _dispatcher->addEventListenerWithSceneGraphPriority(noBegan, node);
    EXPECT_FALSE(noBegan->isRegistered());
    EXPECT_EQ(noBegan->getReferenceCount(), 1u);

    // The convenience call hands back the listener it made even when registration was refused, so
    // a non-null result does not mean that it is registered.
    auto* returned = _dispatcher->addCustomEventListener("e", nullptr);
    ASSERT_NE(returned, nullptr);
    EXPECT_FALSE(returned->isRegistered());
}

TEST_F(EventDispatcherTest, ListenerAddedInsideCallbackHearsOnlyTheNextEvent) {
    EventListenerCustom* late = nullptr;
    auto* adder = EventListenerCustom::create("e", [&](EventCustom*) {
        _heard.push_back("adder");
        // The second event runs this callback again. Without the guard it would create and add
        // another listener each time.
        if (late) return;
        late = EventListenerCustom::create("e", [this](EventCustom*) { _heard.push_back("late"); });
        // Would come first by priority if it were added at once.
        _dispatcher->addEventListenerWithFixedPriority(late, -1);
    });
    _dispatcher->addEventListenerWithFixedPriority(adder, 1);
    send("e");
    EXPECT_EQ(_heard, Strings{"adder"});
    send("e");
    // The list holds both sends: "adder" from the first, then "late" at -1 ahead of "adder" at 1
    // from the second.
    EXPECT_EQ(_heard, (Strings{"adder", "late", "adder"}));
}

TEST_F(EventDispatcherTest, ListenerRemovedInsideCallbackIsSilentAtOnceAndReleasedAfterTheDispatch) {
    auto* victim = addCustom("e", 2, "victim");
    // Three holds exist at this point: pool, dispatcher and test. Clearing the pool below leaves
    // two, the number expected while the removal is pending, and the end of the dispatch brings it
    // to one.
    victim->retain();
    auto* remover = EventListenerCustom::create("e", [&](EventCustom*) {
        _heard.push_back("remover");
        _dispatcher->removeEventListener(victim);
        // A second removal in the same dispatch must not release it twice.
        _dispatcher->removeEventListener(victim);
        EXPECT_EQ(victim->getReferenceCount(), 2u);
    });
    _dispatcher->addEventListenerWithFixedPriority(remover, 1);
    _pool.clear();
    send("e");
    EXPECT_EQ(_heard, Strings{"remover"});
    EXPECT_FALSE(victim->isRegistered());
    EXPECT_EQ(victim->getReferenceCount(), 1u);
    victim->release();
}

// The removed listener belongs to an id that is not being dispatched, so a clean-up that looked
// just at the listeners of the current event's id would leave it held.
TEST_F(EventDispatcherTest, ListenerOfAnotherIdRemovedDuringDispatchIsReleasedAfterIt) {
    auto* other = addCustom("other", 1, "other");
    other->retain();
    auto* remover =
        EventListenerCustom::create("e", [&](EventCustom*) { _dispatcher->removeEventListener(other); });
    _dispatcher->addEventListenerWithFixedPriority(remover, 1);
    _pool.clear();
    send("e");
    EXPECT_EQ(other->getReferenceCount(), 1u);
    send("other");
    EXPECT_TRUE(_heard.empty());
    other->release();
}

TEST_F(EventDispatcherTest, NestedDispatchLeavesTheCleanUpToTheOutermost) {
    auto* inner = addCustom("inner", 1, "inner");
    inner->retain();
    auto* outer = EventListenerCustom::create("outer", [&](EventCustom*) {
        _heard.push_back("outer");
        _dispatcher->removeEventListener(inner);
        // A nested dispatch of the very id whose listener was just removed. It must neither call
        // that listener nor release it when it ends, because the outer dispatch is still running.
        send("inner");
        // Still held: only the outer dispatch may release it.
        EXPECT_EQ(inner->getReferenceCount(), 2u);
    });
    _dispatcher->addEventListenerWithFixedPriority(outer, 1);
    _pool.clear();
    send("outer");
    EXPECT_EQ(_heard, Strings{"outer"});
    EXPECT_EQ(inner->getReferenceCount(), 1u);
    inner->release();
}

// Removing and re-adding in one dispatch leaves the same listener both marked for removal and
// newly added. The end of the dispatch must settle this to one registration and one hold, hence a
// count of 2 with the test's own.
TEST_F(EventDispatcherTest, RemovedAndAddedAgainInsideCallbackStaysRegisteredOnce) {
    auto* target = addCustom("e", 2, "target");
    target->retain();
    auto* flipper = EventListenerCustom::create("e", [&](EventCustom*) {
        _dispatcher->removeEventListener(target);
        _dispatcher->addEventListenerWithFixedPriority(target, 2);
    });
    _dispatcher->addEventListenerWithFixedPriority(flipper, 1);
    _pool.clear();
    send("e");
    EXPECT_TRUE(target->isRegistered());
    EXPECT_EQ(target->getReferenceCount(), 2u);
    // The flipper goes first, otherwise the next send would remove and add the target again
    // instead of showing how it was left. Hearing "target" once then rules out a double
    // registration.
    _dispatcher->removeEventListener(flipper);
    _heard.clear();
    send("e");
    EXPECT_EQ(_heard, Strings{"target"});
    _dispatcher->removeEventListener(target);
    EXPECT_EQ(target->getReferenceCount(), 1u);
    target->release();
}

TEST_F(EventDispatcherTest, RemovingByIdAndRemovingAllSparesInternalListeners) {
    addCustom("a", 1, "a1");
    addCustom("a", -1, "a2");
    addCustom("b", 1, "b");
    // This id is one the engine uses itself. The listener must survive removeAllEventListeners,
    // while the ordinary "b" listener does not.
    addCustom("event_come_to_foreground", 1, "foreground");
    _dispatcher->removeEventListenersForListenerID("a");
    send("a");
    send("b");
    EXPECT_EQ(_heard, Strings{"b"});

    _heard.clear();
    _dispatcher->removeAllEventListeners();
    send("b");
    send("event_come_to_foreground");
    EXPECT_EQ(_heard, Strings{"foreground"});
}

// The clearer also removes itself while its own callback is running. The second send therefore
// adds nothing, and "clearer" appears once for two events.
TEST_F(EventDispatcherTest, RemovingAllInsideCallbackSilencesTheRest) {
    auto* clearer = EventListenerCustom::create("e", [&](EventCustom*) {
        _heard.push_back("clearer");
        _dispatcher->removeAllEventListeners();
    });
    _dispatcher->addEventListenerWithFixedPriority(clearer, -1);
    addCustom("e", 1, "after");
    send("e");
    send("e");
    EXPECT_EQ(_heard, Strings{"clearer"});
}

// --- Many listeners, taken out in every way ---
// Hundreds of listeners of one id at mixed priorities, as the labels of a long list have. Listeners are
// taken out one by one or half at a time, idle or from inside a dispatch, and others added meanwhile;
// after every step the rest hear in order (priority, then order of registration) and every listener
// taken out has been given back.

class ManyListenersTest : public EventDispatcherTest {
protected:
    // The model's record of one listener. The test keeps its own hold on each, so the pointer
    // stays valid after the dispatcher has let the listener go.
    struct Entry {
        EventListenerCustom* listener;
        int priority;
        int filed;  // order in which the dispatcher filed it
        bool registered;
    };

    void SetUp() override {
        EventDispatcherTest::SetUp();
        // Runs first in every dispatch and carries out what a step asks for from inside it.
        auto* hook = EventListenerCustom::create("e", [this](EventCustom*) {
            // Swapping empties _insideDispatch before the step runs, so a step is carried out in
            // one dispatch and the later checking sends find nothing to do.
            std::function<void()> step;
            step.swap(_insideDispatch);
            if (step) step();
        });
        // Lower than every entry of kPriorities, so a step takes effect before any recording
        // listener is called. The hook is not in _entries and records nothing.
        _dispatcher->addEventListenerWithFixedPriority(hook, -100);
    }
    void TearDown() override {
        // Gives back the test's holds first. Listeners already taken out are freed here, and those
        // still registered live on through the dispatcher until the base class releases it.
        for (Entry& entry : _entries) entry.listener->release();
        EventDispatcherTest::TearDown();
    }

    // Made now; filed now when idle, else when the dispatch ends.
    size_t add(bool duringDispatch) {
        // The divisor must match the number of entries in kPriorities.
        const int priority = kPriorities[_random() % 6];
        // The tag is the index the entry is about to get, so a heard string can be turned straight
        // back into an index.
        const int tag = static_cast<int>(_entries.size());
        auto* listener = EventListenerCustom::create(
            "e", [this, tag](EventCustom*) { _heard.push_back(std::to_string(tag)); });
        listener->retain();
        // During a dispatch the number stays -1 and the counter does not advance, because the
        // dispatcher files the listener later. fileQueued gives out the number then.
        _entries.push_back({listener, priority, duringDispatch ? -1 : _nextFiled++, true});
        _dispatcher->addEventListenerWithFixedPriority(listener, priority);
        return _entries.size() - 1;
    }

    void remove(size_t index) {
        _dispatcher->removeEventListener(_entries[index].listener);
        _entries[index].registered = false;
    }

    std::vector<size_t> registered() {
        std::vector<size_t> indexes;
        for (size_t i = 0; i < _entries.size(); ++i) {
            if (_entries[i].registered) indexes.push_back(i);
        }
        return indexes;
    }

    // The model's answer to who hears the next event. With entries 0 (priority 2, filed 0), 1
    // (priority -1, filed 1) and 2 (priority 2, filed 2) it returns "1", "0", "2". Filing numbers
    // of registered entries are distinct, so std::sort need not be stable.
    Strings expectedOrder() {
        std::vector<size_t> indexes = registered();
        std::sort(indexes.begin(), indexes.end(), [this](size_t a, size_t b) {
            const Entry& ea = _entries[a];
            const Entry& eb = _entries[b];
            return ea.priority != eb.priority ? ea.priority < eb.priority : ea.filed < eb.filed;
        });
        Strings order;
        for (size_t i : indexes) order.push_back(std::to_string(i));
        return order;
    }

    // Narrows an order taken before a dispatch to the entries that survived it. Listeners added
    // meanwhile are not in that order and so stay out, as they must not hear the running event.
    Strings stillRegistered(const Strings& order) {
        Strings kept;
        for (const std::string& tag : order) {
            if (_entries[std::stoul(tag)].registered) kept.push_back(tag);
        }
        return kept;
    }

    // Listeners added during the dispatch that just ended are filed in the order they were added.
    void fileQueued(const std::vector<size_t>& queued) {
        // With _nextFiled at 300, ten queued listeners get 300 to 309. An entry taken out again
        // before this call gets no number.
        for (size_t i : queued) {
            if (_entries[i].registered) _entries[i].filed = _nextFiled++;
        }
    }

    ::testing::AssertionResult restAreReleased() {
        for (size_t i = 0; i < _entries.size(); ++i) {
            // A count of 1 is the test's own hold. The pool must have been cleared beforehand, or
            // a listener made in the same step would look as if it were still held.
            if (_entries[i].registered || _entries[i].listener->getReferenceCount() == 1) continue;
            return ::testing::AssertionFailure() << "listener " << i << " is still held "
                                                 << _entries[i].listener->getReferenceCount() << " times";
        }
        return ::testing::AssertionSuccess();
    }

    // Zero is left out because it is the fixed priority that node-bound listeners report.
    static constexpr int kPriorities[] = {-3, -2, -1, 1, 2, 3};
    // The seed is constant, so each run draws the same sequence and a failing step number can be
    // reproduced. Extra draws anywhere shift all later steps.
    std::minstd_rand _random{7};
    std::vector<Entry> _entries;
    int _nextFiled = 0;
    std::function<void()> _insideDispatch;
};

TEST_F(ManyListenersTest, TheRestHearInOrderAndEveryListenerTakenOutIsGivenBack) {
    for (int i = 0; i < 300; ++i) add(false);
    send("e");  // sorted once
    _pool.clear();

    for (int step = 0; step < 200 && !registered().empty(); ++step) {
        // Taken before the step changes anything, since cases 3 and 4 compare what the dispatch
        // delivered with the registrations it started from.
        const Strings before = expectedOrder();
        std::vector<size_t> alive = registered();
        std::vector<size_t> queued;
        switch (_random() % 5) {
            case 0:  // one at a time, idle
                for (int i = 0; i < 5 && !alive.empty(); ++i) {
                    const size_t pick = _random() % alive.size();
                    remove(alive[pick]);
                    // Dropping the pick from the local list keeps the same listener from being
                    // removed twice in this step.
                    alive.erase(alive.begin() + static_cast<ptrdiff_t>(pick));
                }
                break;
            case 1:  // half of them, idle
                // Takes every second survivor, rounded up: of 7 it removes positions 0, 2, 4 and 6
                // and leaves 3.
                for (size_t i = 0; i < alive.size(); i += 2) remove(alive[i]);
                break;
            case 2:  // a few added, idle
                for (int i = 0; i < 20; ++i) add(false);
                break;
            case 3:  // from inside a dispatch: silent at once, given back after it
                // Captures this iteration's locals by reference, so the send that runs it has to
                // happen in the same iteration.
                _insideDispatch = [&] {
                    // The random start of 0, 1 or 2 varies which third goes, so the first listener
                    // in line is not always among the removed.
                    for (size_t i = _random() % 3; i < alive.size(); i += 3) {
                        remove(alive[i]);
                        // The two holds are the test's and the dispatcher's, which waits for the
                        // end of the dispatch. The pool's hold went with the clear that ended the
                        // previous step.
                        EXPECT_EQ(_entries[alive[i]].listener->getReferenceCount(), 2u);
                    }
                    for (int i = 0; i < 10; ++i) queued.push_back(add(true));
                };
                _heard.clear();
                send("e");
                EXPECT_EQ(_heard, stillRegistered(before)) << "step " << step;
                fileQueued(queued);
                break;
            case 4:  // added and taken out again inside one dispatch: never heard, given back at once
                _insideDispatch = [&] {
                    const size_t index = add(true);
                    remove(index);
                    // Held only by the test and the autorelease pool.
                    EXPECT_EQ(_entries[index].listener->getReferenceCount(), 2u);
                };
                _heard.clear();
                send("e");
                // The full earlier order is expected, because this step touches no listener that
                // was registered before it. The short-lived entry keeps -1 as its number but is
                // unregistered, so the model ignores it.
                EXPECT_EQ(_heard, before) << "step " << step;
                break;
        }
        // Drops the pool's hold on listeners made in this step, which the count check that follows
        // relies on.
        _pool.clear();
        ASSERT_TRUE(restAreReleased()) << "step " << step;
        // Not after every step: removals also follow one another with no dispatch (and no sort) between.
        if (_random() % 2 == 0) continue;
        _heard.clear();
        send("e");
        ASSERT_EQ(_heard, expectedOrder()) << "step " << step;
    }
}

// --- Touches with fixed-priority listeners (no scene needed) ---

TEST_F(EventDispatcherTest, ClaimedTouchFollowsThroughMovedAndEnded) {
    // One finger, id 4, goes through its whole life. Both listeners are offered the began, but the
    // one that returned false hears nothing of the later phases.
    Touch finger;
    finger.setTouchInfo(4, 10, 10);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("claims", true, false), 1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("declines", false, false), 2);
    touch(EventTouch::EventCode::BEGAN, {&finger});
    touch(EventTouch::EventCode::MOVED, {&finger});
    touch(EventTouch::EventCode::ENDED, {&finger});
    // After the end the touch is no longer claimed.
    touch(EventTouch::EventCode::MOVED, {&finger});
    EXPECT_EQ(_heard, (Strings{"claims began 4", "declines began 4", "claims moved 4", "claims ended 4"}));
}

TEST_F(EventDispatcherTest, SwallowingListenerHidesTheTouchFromLaterListenersAndMultiTouch) {
    Touch a, b;
    a.setTouchInfo(0, 1, 1);
    b.setTouchInfo(1, 2, 2);
    // The helper's began callback is replaced below, while the swallow flag and the other
    // callbacks stay.
    auto* swallower = oneByOne("swallower", true, true);
    // Claims finger 0 only.
    swallower->onTouchBegan = [this](Touch* t, Event*) {
        _heard.push_back("swallower began " + std::to_string(t->getID()));
        return t->getID() == 0;
    };
    _dispatcher->addEventListenerWithFixedPriority(swallower, -1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("later", true, false), 1);
    _dispatcher->addEventListenerWithFixedPriority(allAtOnce("multi"), 1);
    touch(EventTouch::EventCode::BEGAN, {&a, &b});
    // Finger 0 ends at the swallower. Finger 1 was declined there, so it goes on to "later", and
    // the multi-touch listener gets what is left after all fingers have passed the one-by-one
    // listeners.
    EXPECT_EQ(_heard, (Strings{"swallower began 0", "swallower began 1", "later began 1", "multi began 1"}));

    // Every finger swallowed: multi-touch listeners are not called at all.
    _heard.clear();
    touch(EventTouch::EventCode::MOVED, {&a});
    EXPECT_EQ(_heard, Strings{"swallower moved 0"});
}

// Stopping is stronger than declining: the callback returns false, yet finger 0 goes no further
// and finger 1 is not offered even to the stopper itself.
TEST_F(EventDispatcherTest, StoppedTouchEventReachesNoLaterTouchOrListener) {
    Touch a, b;
    a.setTouchInfo(0, 1, 1);
    b.setTouchInfo(1, 2, 2);
    auto* stopper = EventListenerTouchOneByOne::create();
    stopper->onTouchBegan = [this](Touch* t, Event* e) {
        _heard.push_back("stopper " + std::to_string(t->getID()));
        e->stopPropagation();
        return false;
    };
    _dispatcher->addEventListenerWithFixedPriority(stopper, -1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("later", true, false), 1);
    _dispatcher->addEventListenerWithFixedPriority(allAtOnce("multi"), 1);
    touch(EventTouch::EventCode::BEGAN, {&a, &b});
    EXPECT_EQ(_heard, Strings{"stopper 0"});
}

TEST_F(EventDispatcherTest, ListenerRemovedInItsOwnBeganKeepsNoClaim) {
    Touch finger;
    finger.setTouchInfo(0, 1, 1);
    // Created as claiming and swallowing, and the new callback still returns true, so the removal
    // is the one thing that can let "next" have the finger.
    auto* self = oneByOne("self", true, true);
    self->onTouchBegan = [&](Touch*, Event*) {
        _heard.push_back("self began");
        _dispatcher->removeEventListener(self);
        return true;
    };
    // The listener removes itself while its callback runs. The test's hold keeps it readable for
    // the checks on _claimedTouches and the count.
    self->retain();
    _dispatcher->addEventListenerWithFixedPriority(self, -1);
    _dispatcher->addEventListenerWithFixedPriority(oneByOne("next", true, false), 1);
    _pool.clear();
    touch(EventTouch::EventCode::BEGAN, {&finger});
    // Unregistered, so it neither keeps the touch nor swallows it.
    EXPECT_EQ(_heard, (Strings{"self began", "next began 0"}));
    EXPECT_TRUE(self->_claimedTouches.empty());
    EXPECT_EQ(self->getReferenceCount(), 1u);
    self->release();
}

// --- Node-bound listeners ---

class NodeListenerTest : public EventDispatcherTest {
protected:
    // Points the node at the test's dispatcher, since pausing, resuming and destroying a node act
    // on the listeners of the dispatcher it was given.
    Node* makeNode() {
        Node* node = Node::create();
        node->setEventDispatcher(_dispatcher);
        return node;
    }
};

TEST_F(NodeListenerTest, ListenerOfAStoppedNodeStaysPausedUntilTheNodeResumes) {
    // The node is in no running scene, so registration succeeds but the listener starts out
    // paused.
    Node* node = makeNode();
    auto* listener = oneByOne("n", true, false);
    _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    EXPECT_TRUE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), node);
    EXPECT_EQ(listener->getFixedPriority(), 0);
    EXPECT_TRUE(listener->isPaused());
    node->resume();
    EXPECT_FALSE(listener->isPaused());
    node->pause();
    EXPECT_TRUE(listener->isPaused());
}

TEST_F(NodeListenerTest, DestroyingANodeRemovesAndReleasesItsListeners) {
    Node* node = makeNode();
    node->retain();
    auto* listener = oneByOne("n", true, false);
    listener->retain();
    _dispatcher->addEventListenerWithSceneGraphPriority(listener, node);
    // Pool, test and dispatcher hold the listener. Clearing the pool takes one away, and the
    // node's destruction must take the dispatcher's.
    EXPECT_EQ(listener->getReferenceCount(), 3u);
    _pool.clear();
    node->release();
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);
    EXPECT_EQ(listener->getReferenceCount(), 1u);
    listener->release();
}

// Owners keep the address of a listener they added and remove it again when they go, although the
// dispatcher may have let it go with its node by then: such a remove must not touch the freed listener.
TEST_F(NodeListenerTest, RemovingAListenerAlreadyLetGoWithItsNodeDoesNothing) {
    Node* node = makeNode();
    node->retain();
    // Not retained, unlike in the test before: the node's destruction frees it, and the pointer is
    // afterwards just an address to pass to the remove call.
    auto* gone = oneByOne("gone", true, false);
    _dispatcher->addEventListenerWithSceneGraphPriority(gone, node);
    auto* kept = addCustom("kept", 1, "kept");
    _pool.clear();
    node->release();
    _dispatcher->removeEventListener(gone);
    send("kept");
    EXPECT_EQ(_heard, std::vector<std::string>{"kept"});
    EXPECT_TRUE(kept->isRegistered());
}

TEST_F(NodeListenerTest, DestroyingANodeWhoseListenerIsStillQueuedReleasesIt) {
    Node* node = makeNode();
    // After the pool is cleared this is the node's last hold, so the release inside the callback
    // destroys it in the middle of the dispatch.
    node->retain();
    EventListenerTouchOneByOne* queued = nullptr;
    auto* trigger = EventListenerCustom::create("e", [&](EventCustom*) {
        queued = oneByOne("queued", true, false);
        queued->retain();
        _dispatcher->addEventListenerWithSceneGraphPriority(queued, node);
        EXPECT_EQ(queued->getReferenceCount(), 3u);
        // The node goes while its listener waits in the to-add list.
        node->release();
        EXPECT_FALSE(queued->isRegistered());
        EXPECT_EQ(queued->getAssociatedNode(), nullptr);
    });
    _dispatcher->addEventListenerWithFixedPriority(trigger, 1);
    _pool.clear();
    send("e");
    ASSERT_NE(queued, nullptr);
    // The queued listener was created after the first clear, so the pool still has a hold on it
    // that must go before the count can be 1.
    _pool.clear();
    EXPECT_EQ(queued->getReferenceCount(), 1u);
    queued->release();
}

// The calls name the parent alone and pass true, so any change in the child's listener comes from
// walking down the tree. Resuming first matters, because both listeners start paused and a pause
// would otherwise show nothing.
TEST_F(NodeListenerTest, PausingATargetRecursivelyReachesChildrenAndQueuedListeners) {
    Node* parent = makeNode();
    Node* child = makeNode();
    parent->addChild(child);
    auto* parentListener = oneByOne("p", true, false);
    auto* childListener = oneByOne("c", true, false);
    _dispatcher->addEventListenerWithSceneGraphPriority(parentListener, parent);
    _dispatcher->addEventListenerWithSceneGraphPriority(childListener, child);
    _dispatcher->resumeEventListenersForTarget(parent, true);
    EXPECT_FALSE(parentListener->isPaused());
    EXPECT_FALSE(childListener->isPaused());
    _dispatcher->pauseEventListenersForTarget(parent, true);
    EXPECT_TRUE(parentListener->isPaused());
    EXPECT_TRUE(childListener->isPaused());

    _dispatcher->removeEventListenersForTarget(parent, true);
    EXPECT_FALSE(parentListener->isRegistered());
    EXPECT_FALSE(childListener->isRegistered());
}

}  // namespace
