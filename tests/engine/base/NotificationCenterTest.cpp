/*
 * Checks who is called, in which order and with which sender, when a notification is posted to the
 * process-wide centre. Each Listener appends a Call to a list shared through the fixture, and its
 * optional step lets a test add, remove, destroy or post while a post is still running. An
 * observer is told apart by target, name and sender. Since the centre outlives each test,
 * registrations have to be taken out before their targets are released.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Probe.h"
#include "base/AutoreleasePool.h"
#include "base/NotificationCenter.h"
#include "base/PoolManager.h"

using cctest::Probe;
using cocos2d::__NotificationCenter;
using cocos2d::Ref;

namespace {

struct Call {
    int listener;
    Ref* sender;
    bool operator==(const Call& other) const { return listener == other.listener && sender == other.sender; }
};

// A target that records each call and can run an extra step from inside its handler.
class Listener : public Ref {
public:
    Listener(int id, std::vector<Call>* calls) : _id(id), _calls(calls) {}
    // Records the call before running the extra step, so calls made by a nested post come after
    // this one in the list.
    void onNotification(Ref* sender) {
        _calls->push_back({_id, sender});
        if (_during) _during();
    }
    std::function<void()> _during;

private:
    int _id;
    std::vector<Call>* _calls;
};

const auto kHandler = callfuncO_selector(Listener::onNotification);

class NotificationCenterTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The centre lives for the whole process: leave no observer of these targets behind.
        for (Listener* l : listeners) {
            // One removeObserver call takes out a single registration, so it is repeated until
            // none is left for any of the three senders used here. Only the fixture's own name is
            // swept; a test that registers under another name must remove that itself.
            while (center->observerExisted(l, name, nullptr) || center->observerExisted(l, name, a) ||
                   center->observerExisted(l, name, b)) {
                center->removeObserver(l, name);
            }
            l->release();
        }
        a->release();
        b->release();
        cocos2d::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Creates a listener owned by the fixture, which releases it in TearDown; a test must not
    // release it as well.
    Listener* listener(int id) {
        listeners.push_back(new Listener(id, &calls));
        return listeners.back();
    }

    __NotificationCenter* center = __NotificationCenter::getInstance();
    const std::string name = "GameboardNotification_Test";
    std::vector<Call> calls;
    std::vector<Listener*> listeners;
    Probe* a = new Probe();
    Probe* b = new Probe();
};

TEST_F(NotificationCenterTest, OneInstanceUnderBothNames) {
    EXPECT_EQ(__NotificationCenter::sharedNotificationCenter(), center);
}

TEST_F(NotificationCenterTest, DuplicatesAreIgnoredButOtherSendersCount) {
    Listener* l = listener(1);
    center->addObserver(l, kHandler, name, nullptr);
    center->addObserver(l, kHandler, name, nullptr);
    center->postNotification(name);
    EXPECT_EQ(calls.size(), 1u);

    calls.clear();
    // The same target and name with another sender make a second registration. Posting with a then
    // matches both, the one for any sender and the one for a, so the listener is called twice.
    center->addObserver(l, kHandler, name, a);
    center->postNotification(name, a);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(NotificationCenterTest, RemoveObserverTakesOnlyTheEarliest) {
    Listener* l = listener(1);
    center->addObserver(l, kHandler, name, a);
    center->addObserver(l, kHandler, name, b);
    // Both registrations have the same target and name; the one for a was added first, so that one
    // goes.
    center->removeObserver(l, name);
    EXPECT_FALSE(center->observerExisted(l, name, a));
    EXPECT_TRUE(center->observerExisted(l, name, b));
}

TEST_F(NotificationCenterTest, SenderFilter) {
    Listener* toA = listener(1);
    Listener* toAny = listener(2);
    Listener* toB = listener(3);
    center->addObserver(toA, kHandler, name, a);
    center->addObserver(toAny, kHandler, name, nullptr);
    center->addObserver(toB, kHandler, name, b);
    center->addObserver(toA, kHandler, "another name", nullptr);

    center->postNotification(name, a);
    // toB listens only for b and is skipped. toAny is handed the posted sender, as it registered
    // none of its own.
    EXPECT_EQ(calls, (std::vector<Call>{{1, a}, {2, a}}));

    calls.clear();
    center->postNotification(name);
    // Without a sender everyone hears it, each with its own registered sender.
    EXPECT_EQ(calls, (std::vector<Call>{{1, a}, {2, nullptr}, {3, b}}));
    center->removeObserver(toA, "another name");
}

// The first handler removes second and adds late while the post is still running, which changes
// the list of observers under the loop.
TEST_F(NotificationCenterTest, ObserversChangedDuringAPostFollowTheSnapshot) {
    Listener* first = listener(1);
    Listener* second = listener(2);
    Listener* late = listener(3);
    first->_during = [&] {
        center->removeObserver(second, name);
        center->addObserver(late, kHandler, name, nullptr);
    };
    center->addObserver(first, kHandler, name, nullptr);
    center->addObserver(second, kHandler, name, nullptr);

    center->postNotification(name);
    // The removed observer is not called; the added one waits for the next post.
    EXPECT_EQ(calls, (std::vector<Call>{{1, nullptr}}));

    // Takes the step away so that the second post shows the registrations left by the first
    // without altering them.
    first->_during = nullptr;
    calls.clear();
    center->postNotification(name);
    EXPECT_EQ(calls, (std::vector<Call>{{1, nullptr}, {3, nullptr}}));
}

// A target that leaves the centre as it is destroyed, as every target must.
class LeavingListener : public Listener {
public:
    using Listener::Listener;
    // The centre must forget the target before its memory goes, or a later post would call into a
    // destroyed object.
    ~LeavingListener() override { __NotificationCenter::getInstance()->removeObserver(this, kName); }
    static constexpr const char* kName = "GameboardNotification_Leaving";
};

TEST_F(NotificationCenterTest, ATargetDestroyedByAnEarlierHandlerIsNotCalled) {
    // Not made through listener(), so the fixture does not own it: the release in the first
    // handler drops its only reference, and TearDown must not release it again.
    auto* doomed = new LeavingListener(2, &calls);
    Listener* first = listener(1);
    first->_during = [doomed] { doomed->release(); };
    center->addObserver(first, kHandler, LeavingListener::kName, nullptr);
    center->addObserver(doomed, kHandler, LeavingListener::kName, nullptr);

    center->postNotification(LeavingListener::kName);
    EXPECT_EQ(calls, (std::vector<Call>{{1, nullptr}}));
    center->removeObserver(first, LeavingListener::kName);
}

TEST_F(NotificationCenterTest, RegistrationOrderSurvivesARemoval) {
    for (int id = 1; id <= 4; ++id) center->addObserver(listener(id), kHandler, name, nullptr);
    // Index 1 holds the listener with id 2, so 1, 3 and 4 remain in the order they were added.
    center->removeObserver(listeners[1], name);
    center->postNotification(name);
    EXPECT_EQ(calls, (std::vector<Call>{{1, nullptr}, {3, nullptr}, {4, nullptr}}));
}

TEST_F(NotificationCenterTest, AHandlerMayPostAgain) {
    Listener* outer = listener(1);
    Listener* inner = listener(2);
    const std::string innerName = name + "_inner";
    // The inner post runs to its end inside the outer handler. It passes a, so the inner listener
    // sees a although the outer one was called without a sender.
    outer->_during = [&] { center->postNotification(innerName, a); };
    center->addObserver(outer, kHandler, name, nullptr);
    center->addObserver(inner, kHandler, innerName, nullptr);

    center->postNotification(name);

    EXPECT_EQ(calls, (std::vector<Call>{{1, nullptr}, {2, a}}));
    // The inner name is not covered by TearDown's sweep, so it is removed here, before the
    // listener is released.
    center->removeObserver(inner, innerName);
}

}  // namespace
