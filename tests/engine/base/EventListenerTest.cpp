/*
 * Checks listeners, events and touches by themselves, with no dispatcher involved. Listeners are
 * created into a local autorelease pool, and their callbacks are driven by calling the function
 * returned by getOnEvent with a hand-made event. A parameterized suite pairs ways of setting
 * callbacks with the answer expected from checkAvailable. The remaining tests cover cloning, the
 * starting state of events and how a touch tracks its positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "base/EventAcceleration.h"
#include "base/EventCustom.h"
#include "base/EventKeyboard.h"
#include "base/EventListenerAcceleration.h"
#include "base/EventListenerCustom.h"
#include "base/EventListenerKeyboard.h"
#include "base/EventListenerTouchAllAtOnce.h"
#include "base/EventListenerTouchOneByOne.h"
#include "base/EventTouch.h"
#include "base/Touch.h"

using namespace cocos2d;

namespace {

class EventListenerTest : public ::testing::Test {
protected:
    // Takes the hold that create() leaves on each listener and drops it when the fixture is
    // destroyed, so the tests release nothing themselves.
    AutoreleasePool _pool{"test"};
};

TEST_F(EventListenerTest, FreshListenersArePausedUnregisteredAndEnabled) {
    auto* listener = EventListenerTouchOneByOne::create();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->getType(), EventListener::Type::TOUCH_ONE_BY_ONE);
    // Built-in kinds have one id per class, whereas a custom listener uses the event name it was
    // created with, as "game_over" shows below.
    EXPECT_EQ(listener->getListenerID(), "__cc_touch_one_by_one");
    EXPECT_FALSE(listener->isRegistered());
    EXPECT_TRUE(listener->isPaused());
    EXPECT_TRUE(listener->isEnabled());
    EXPECT_FALSE(listener->isSwallowTouches());
    EXPECT_EQ(listener->getFixedPriority(), 0);
    EXPECT_EQ(listener->getAssociatedNode(), nullptr);

    EXPECT_EQ(EventListenerTouchAllAtOnce::create()->getListenerID(), "__cc_touch_all_at_once");
    EXPECT_EQ(EventListenerKeyboard::create()->getListenerID(), "__cc_keyboard");
    EXPECT_EQ(EventListenerAcceleration::create(nullptr)->getListenerID(), "__cc_acceleration");
    EXPECT_EQ(EventListenerCustom::create("game_over", [](EventCustom*) {})->getListenerID(), "game_over");
    // Compares the bare number, so inserting or reordering enum values fails here even though code
    // using the names would still compile.
    EXPECT_EQ(static_cast<int>(EventListenerCustom::create("x", nullptr)->getType()), 8);
}

// The name also becomes the suffix of the generated test's name, so it must be unique and made of
// characters GoogleTest accepts there.
struct AvailabilityCase {
    const char* name;
    // A factory instead of a ready listener: the cases are built before any fixture exists, and
    // the listener has to be created while the fixture's pool is current.
    std::function<EventListener*()> make;
    bool available;
};

class ListenerAvailability : public ::testing::TestWithParam<AvailabilityCase> {
protected:
    AutoreleasePool _pool{"test"};
};

// The rule differs by kind. One-by-one touch listeners need the began callback, a single callback
// is enough in the all-at-once and keyboard cases, custom listeners need theirs, and acceleration
// listeners report available even with a null one.
TEST_P(ListenerAvailability, MatchesTheCallbacksSet) {
    EXPECT_EQ(GetParam().make()->checkAvailable(), GetParam().available);
}

const auto kNoTouches = [](const std::vector<Touch*>&, Event*) {};

INSTANTIATE_TEST_SUITE_P(
    Listeners, ListenerAvailability,
    ::testing::Values(
        AvailabilityCase{"OneByOneWithoutCallbacks", [] { return EventListenerTouchOneByOne::create(); },
                         false},
        AvailabilityCase{"OneByOneWithMovedOnly",
                         [] {
                             auto* l = EventListenerTouchOneByOne::create();
                             // A moved callback alone is not enough, because without began there
                             // is nothing to claim the touch.
                             l->onTouchMoved = [](Touch*, Event*) {};
                             return l;
                         },
                         false},
        AvailabilityCase{"OneByOneWithBegan",
                         [] {
                             auto* l = EventListenerTouchOneByOne::create();
                             l->onTouchBegan = [](Touch*, Event*) { return true; };
                             return l;
                         },
                         true},
        AvailabilityCase{"AllAtOnceWithoutCallbacks", [] { return EventListenerTouchAllAtOnce::create(); },
                         false},
        AvailabilityCase{"AllAtOnceWithCancelledOnly",
                         [] {
                             auto* l = EventListenerTouchAllAtOnce::create();
                             l->onTouchesCancelled = kNoTouches;
                             return l;
                         },
                         true},
        AvailabilityCase{"KeyboardWithoutCallbacks", [] { return EventListenerKeyboard::create(); }, false},
        AvailabilityCase{"KeyboardWithReleased",
                         [] {
                             auto* l = EventListenerKeyboard::create();
                             l->onKeyReleased = [](EventKeyboard::KeyCode, Event*) {};
                             return l;
                         },
                         true},
        AvailabilityCase{"AccelerationWithoutCallback",
                         [] { return EventListenerAcceleration::create(nullptr); }, true},
        AvailabilityCase{"CustomWithEmptyCallback", [] { return EventListenerCustom::create("e", nullptr); },
                         false},
        AvailabilityCase{"CustomWithCallback",
                         [] { return EventListenerCustom::create("e", [](EventCustom*) {}); }, true}),
    [](const ::testing::TestParamInfo<AvailabilityCase>& info) { return std::string(info.param.name); });

TEST_F(EventListenerTest, CloneOfOneByOneCarriesClaimedTouchesAndSwallowing) {
    Touch touch;
    auto* listener = EventListenerTouchOneByOne::create();
    int began = 0;
    // Counts through a captured reference and returns true on each call here. The copy's callback
    // shares the counter, so calling it once makes began 1.
    listener->onTouchBegan = [&](Touch*, Event*) { return ++began > 0; };
    listener->setSwallowTouches(true);
    listener->_claimedTouches.push_back(&touch);
    // Puts the source into the opposite of a fresh listener's state, so the checks on the copy
    // prove that registration and pausing are not carried over.
    listener->setRegistered(true);
    listener->setPaused(false);

    auto* copy = listener->clone();
    ASSERT_NE(copy, listener);
    EXPECT_TRUE(copy->isSwallowTouches());
    // The copy holds the same Touch pointer, not a duplicate of the touch.
    EXPECT_EQ(copy->_claimedTouches, std::vector<Touch*>{&touch});
    EXPECT_FALSE(copy->isRegistered());
    EXPECT_TRUE(copy->isPaused());
    EXPECT_TRUE(copy->onTouchBegan(&touch, nullptr));
    EXPECT_EQ(began, 1);
}

TEST_F(EventListenerTest, KeyboardListenerSplitsPressedAndReleased) {
    auto* listener = EventListenerKeyboard::create();
    std::vector<std::string> heard;
    listener->onKeyPressed = [&](EventKeyboard::KeyCode code, Event*) {
        heard.push_back("pressed " + std::to_string(static_cast<int>(code)));
    };
    EventKeyboard pressed(EventKeyboard::KeyCode::KEY_BACK, true);
    EventKeyboard released(EventKeyboard::KeyCode::KEY_BACK, false);
    // With no dispatcher in between, the listener itself has to pick the callback from the event's
    // pressed flag.
    listener->getOnEvent()(&pressed);
    // No released callback: nothing happens.
    listener->getOnEvent()(&released);
    // Set after the listener was created and already used, so it is heard only if the callback is
    // looked up at the time of each event.
    listener->onKeyReleased = [&](EventKeyboard::KeyCode, Event*) { heard.push_back("released"); };
    listener->getOnEvent()(&released);
    const std::string back = std::to_string(static_cast<int>(EventKeyboard::KeyCode::KEY_BACK));
    EXPECT_EQ(heard, (std::vector<std::string>{"pressed " + back, "released"}));
}

TEST_F(EventListenerTest, AccelerationAndCustomListenersPassTheirPayload) {
    // The values 0.5, -1.0 and 12.5 are exact in binary, so plain equality is enough for the
    // comparisons.
    Acceleration sample;
    sample.x = 0.5;
    sample.z = -1.0;
    sample.timestamp = 12.5;
    EventAcceleration accelerationEvent(sample);
    double seenX = 0, seenZ = 0, seenTime = 0;
    auto* acceleration = EventListenerAcceleration::create([&](Acceleration* a, Event* e) {
        seenX = a->x;
        seenZ = a->z;
        seenTime = a->timestamp;
        // The callback must get the very event that was passed in, not a copy.
        EXPECT_EQ(e, &accelerationEvent);
    });
    acceleration->getOnEvent()(&accelerationEvent);
    EXPECT_EQ(seenX, 0.5);
    EXPECT_EQ(seenZ, -1.0);
    EXPECT_EQ(seenTime, 12.5);

    EventCustom custom("score");
    int data = 7;
    // The event carries a bare pointer, so the data must outlive the call. The check compares
    // addresses, not the value 7.
    custom.setUserData(&data);
    void* seenData = nullptr;
    auto* listener =
        EventListenerCustom::create("score", [&](EventCustom* e) { seenData = e->getUserData(); });
    listener->getOnEvent()(&custom);
    EXPECT_EQ(seenData, &data);
    EXPECT_EQ(listener->clone()->getListenerID(), "score");
}

// A default touch event already reads as BEGAN with no touches, so a sender has to set both the
// code and the touches for any other phase.
TEST_F(EventListenerTest, EventsStartUnstoppedWithoutTarget) {
    EventTouch touchEvent;
    EXPECT_EQ(touchEvent.getType(), Event::Type::TOUCH);
    EXPECT_EQ(touchEvent.getEventCode(), EventTouch::EventCode::BEGAN);
    EXPECT_TRUE(touchEvent.getTouches().empty());
    EXPECT_FALSE(touchEvent.isStopped());
    EXPECT_EQ(touchEvent.getCurrentTarget(), nullptr);
    touchEvent.stopPropagation();
    EXPECT_TRUE(touchEvent.isStopped());

    EventCustom custom("director_after_draw");
    EXPECT_EQ(custom.getType(), Event::Type::CUSTOM);
    EXPECT_EQ(custom.getEventName(), "director_after_draw");
    EXPECT_EQ(custom.getUserData(), nullptr);
    // Pins the numeric value, which a check by name would not notice changing.
    EXPECT_EQ(static_cast<int>(EventTouch::EventCode::CANCELLED), 3);
}

// The first report makes start, previous and current all (10, 20). The second moves current to
// (15, 30) and leaves the others at (10, 20). The third moves previous on to (15, 30).
TEST(TouchTest, FirstReportCapturesStartAndPreviousThenPreviousTrails) {
    Touch touch;
    touch.setTouchInfo(3, 10, 20);
    EXPECT_EQ(touch.getID(), 3);
    EXPECT_EQ(touch.getLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getCurrentForce(), 0.0f);

    touch.setTouchInfo(3, 15, 30, 0.5f, 1.0f);
    EXPECT_EQ(touch.getLocationInView(), Vec2(15, 30));
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getStartLocationInView(), Vec2(10, 20));
    EXPECT_EQ(touch.getCurrentForce(), 0.5f);
    EXPECT_EQ(touch.getMaxForce(), 1.0f);

    // The short call without force values resets them, so the maximum of 1.0 from the report
    // before does not linger.
    touch.setTouchInfo(3, 16, 31);
    EXPECT_EQ(touch.getPreviousLocationInView(), Vec2(15, 30));
    EXPECT_EQ(touch.getMaxForce(), 0.0f);
}

}  // namespace
