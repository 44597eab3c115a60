/*
 * Exercises how a control turns events into calls on registered targets: which actions a send
 * makes, in what order and with which event number. Most tests register actions for a mask of
 * event bits, send a mask, and read the calls back from the recorders. The fixture puts a new
 * control into the scene before each test, and Meddler alters the registrations or the scene in
 * the middle of a send. The last tests check the enabled state, the opacity flag and the rectangle
 * helper.
 */
#include <gtest/gtest.h>

#include <functional>

#include "2d/Sprite.h"
#include "engine/extensions/ControlFixture.h"
#include "extensions/Control.h"
#include "extensions/ControlUtils.h"
#include "extensions/Invocation.h"

using cocos2d::Rect;
using cocos2d::extension::Control;
using cocos2d::extension::ControlUtils;

namespace {

// A bare control; the engine offers only the subclassing path.
class PlainControl : public Control {
public:
    // The new control goes to the autorelease pool, so something must retain it to keep it; SetUp
    // does that by adding it to the scene.
    static PlainControl* create() {
        auto* control = new PlainControl();
        control->init();
        control->autorelease();
        return control;
    }
};

// A target whose action runs a given piece of code, to change registrations while a send runs.
class Meddler : public cocos2d::Ref {
public:
    // The call is counted before the hook runs, so it counts even when the hook removes this
    // registration. An empty hook is skipped, because calling an empty std::function throws.
    void onEvent(cocos2d::Ref*, Control::EventType) {
        ++calls;
        if (whenCalled) whenCalled();
    }
    std::function<void()> whenCalled;
    int calls = 0;
};

class ControlTest : public UIFixture {
protected:
    // Held as a plain pointer: the scene's reference keeps the control alive, so taking it out of
    // the scene can end its life.
    PlainControl* control = nullptr;
    // Members of the fixture rather than autoreleased objects, so registrations can point at them
    // for the whole test.
    Recorder a, b;

    void SetUp() override {
        UIFixture::SetUp();
        control = PlainControl::create();
        scene()->addChild(control);
    }
};

TEST_F(ControlTest, OneRegistrationForTwoEventsCallsOncePerEventInBitOrder) {
    // 96 is 32 + 64, so one registration covers two events. The action receives the single event
    // and not the mask: first 32, then 64.
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(96));
    control->sendActionsForControlEvents(events(96));
    EXPECT_EQ(a.events(), (std::vector<int>{32, 64}));

    a.calls.clear();
    // The pair is already registered for 32 through the mask 96. This adds a second entry instead
    // of replacing the first, so one send of 32 gives two calls.
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(32));
    control->sendActionsForControlEvents(events(32));
    EXPECT_EQ(a.events(), (std::vector<int>{32, 32})) << "the same pair registered twice is called twice";

    a.calls.clear();
    control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Recorder::onFirst), events(256));
    // Events occupy bits 0 to 8, so 256 is the highest one and 512 is skipped. The recorder a is
    // registered for 32 and 64 only and stays silent.
    control->sendActionsForControlEvents(events(256 | 512));
    EXPECT_TRUE(a.calls.empty());
    EXPECT_EQ(b.events(), (std::vector<int>{256})) << "bits past 8 are not events";
}

TEST_F(ControlTest, RegistrationsRunInTheOrderTheyWereMade) {
    // The second action is registered first, so a send that used any order by name would fail.
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onSecond), events(1));
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(1));
    control->sendActionsForControlEvents(events(1));
    ASSERT_EQ(a.calls.size(), 2u);
    EXPECT_EQ(a.calls[0].first, "second");
    EXPECT_EQ(a.calls[1].first, "first");
}

TEST_F(ControlTest, RemovingWithNoTargetAndNoActionEmptiesTheGivenEvents) {
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(1 | 32 | 64));
    control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Recorder::onSecond), events(32));
    // A null target and a null action each match everything. Removal works per event bit, so the
    // registration made for 1, 32 and 64 together survives for event 1.
    control->removeTargetWithActionForControlEvents(nullptr, nullptr, events(32 | 64));
    control->sendActionsForControlEvents(events(1 | 32 | 64));
    EXPECT_EQ(a.events(), (std::vector<int>{1}));
    EXPECT_TRUE(b.calls.empty());
}

TEST_F(ControlTest, RemovingByTargetOrByActionKeepsTheOthersInOrder) {
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(32));
    control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Recorder::onFirst), events(32));
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onSecond), events(32));
    control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Recorder::onSecond), events(32));

    // A null action matches both actions of a; what is left is b with the first action, then b
    // with the second.
    control->removeTargetWithActionForControlEvents(&a, nullptr, events(32));
    control->sendActionsForControlEvents(events(32));
    EXPECT_TRUE(a.calls.empty());
    ASSERT_EQ(b.calls.size(), 2u);
    EXPECT_EQ(b.calls[0].first, "first");

    b.calls.clear();
    // A null target matches whichever target uses this action, so b keeps only its second action.
    control->removeTargetWithActionForControlEvents(nullptr, cccontrol_selector(Recorder::onFirst), events(32));
    control->sendActionsForControlEvents(events(32));
    ASSERT_EQ(b.calls.size(), 1u);
    EXPECT_EQ(b.calls[0].first, "second");
}

TEST_F(ControlTest, AnActionMayRemoveItsOwnRegistrationWhileTheEventIsSent) {
    Meddler meddler;
    // The hook runs inside the send, so the list of event 32 changes while it is being walked.
    meddler.whenCalled = [&] {
        control->removeTargetWithActionForControlEvents(&meddler, cccontrol_selector(Meddler::onEvent), events(32));
    };
    control->addTargetWithActionForControlEvents(&meddler, cccontrol_selector(Meddler::onEvent), events(32));
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(32));

    // The first send calls the meddler, which removes itself, and then a. The second finds only a,
    // which gives one call against two.
    control->sendActionsForControlEvents(events(32));
    control->sendActionsForControlEvents(events(32));
    EXPECT_EQ(meddler.calls, 1);
    EXPECT_EQ(a.events(), (std::vector<int>{32, 32})) << "the registration after the removed one still runs";
}

TEST_F(ControlTest, RegistrationsRemovedOrAddedDuringASendAreNotCalledByIt) {
    Meddler meddler;
    // The hook removes a registration the send has not reached yet and adds one behind it.
    meddler.whenCalled = [&] {
        control->removeTargetWithActionForControlEvents(&a, nullptr, events(32));
        control->addTargetWithActionForControlEvents(&b, cccontrol_selector(Recorder::onFirst), events(32));
    };
    control->addTargetWithActionForControlEvents(&meddler, cccontrol_selector(Meddler::onEvent), events(32));
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(32));

    // A send has to check that a registration still stands before calling it, and must not pick up
    // those added after it began.
    control->sendActionsForControlEvents(events(32));
    EXPECT_TRUE(a.calls.empty());
    EXPECT_TRUE(b.calls.empty());
    // With the meddler gone, the second send shows b's registration alone; otherwise the hook
    // would run again and register b once more.
    control->removeTargetWithActionForControlEvents(&meddler, nullptr, events(32));
    control->sendActionsForControlEvents(events(32));
    EXPECT_EQ(b.events(), (std::vector<int>{32}));
}

TEST_F(ControlTest, AControlRemovedFromTheSceneByAnActionLivesUntilTheSendEnds) {
    Meddler meddler;
    meddler.whenCalled = [&] { control->removeFromParent(); };  // the scene held the last reference
    control->addTargetWithActionForControlEvents(&meddler, cccontrol_selector(Meddler::onEvent), events(32));
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(32));
    // The meddler drops the control's last owner, yet a must still be called, so the send itself
    // has to keep the control alive until it is done. The control pointer must not be used after
    // this line.
    control->sendActionsForControlEvents(events(32));
    EXPECT_EQ(a.events(), (std::vector<int>{32}));
}

TEST_F(ControlTest, AnInvocationWithoutTargetOrActionDoesNothing) {
    // Each invocation lacks one half of the pair. Both halves must be checked, since a member call
    // through a null object or a null member pointer is undefined.
    auto* noTarget = cocos2d::extension::Invocation::create(nullptr, cccontrol_selector(Recorder::onFirst), events(1));
    auto* noAction = cocos2d::extension::Invocation::create(&a, nullptr, events(1));
    noTarget->invoke(control);
    noAction->invoke(control);
    EXPECT_TRUE(a.calls.empty());
}

TEST_F(ControlTest, StateFollowsEnabledAndABareControlTakesNoTouches) {
    EXPECT_TRUE(control->isEnabled());
    EXPECT_EQ(control->getState(), Control::State::NORMAL);
    // The state is tied to the enabled flag: disabling gives DISABLED, and enabling leads back to
    // NORMAL.
    control->setEnabled(false);
    EXPECT_EQ(control->getState(), Control::State::DISABLED);
    control->setEnabled(true);
    EXPECT_EQ(control->getState(), Control::State::NORMAL);

    // 0x1ff sets bits 0 to 8, so any event the tap caused would be recorded.
    control->addTargetWithActionForControlEvents(&a, cccontrol_selector(Recorder::onFirst), events(0x1ff));
    tap(240, 160);
    EXPECT_TRUE(a.calls.empty());
}

TEST_F(ControlTest, OpacityModifiesColourReachesTheDirectChildren) {
    auto* child = cocos2d::Sprite::create();
    control->addChild(child);
    // The child is already attached, so the setter has to pass the flag on. Setting false and then
    // true checks both directions, whatever the flag started as.
    control->setOpacityModifyRGB(false);
    EXPECT_FALSE(child->isOpacityModifyRGB());
    control->setOpacityModifyRGB(true);
    EXPECT_TRUE(control->isOpacityModifyRGB());
    EXPECT_TRUE(child->isOpacityModifyRGB());
}

TEST(ControlUtils, RectUnionIsTheSmallestRectangleHoldingBoth) {
    // In x the rectangles span 0 to 10 and -5 to 3, together -5 to 10, so the width is 15. In y
    // they span 0 to 10 and 4 to 24, so the height is 24.
    Rect u = ControlUtils::RectUnion(Rect(0, 0, 10, 10), Rect(-5, 4, 8, 20));
    EXPECT_EQ(u.origin.x, -5);
    EXPECT_EQ(u.origin.y, 0);
    EXPECT_EQ(u.size.width, 15);
    EXPECT_EQ(u.size.height, 24);
}

}  // namespace
