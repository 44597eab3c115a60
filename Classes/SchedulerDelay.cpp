#include "SchedulerDelay.h"

#include <set>
#include <utility>

#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"

namespace {

std::set<SchedulerDelay*>& waitingDelays() {
    static std::set<SchedulerDelay*> waiting;
    return waiting;
}

cocos2d::Scheduler* delayScheduler() {
    return cocos2d::Director::getInstance()->getScheduler();
}

// The director's end drops every schedule without releasing its target: the delays still waiting go
// with it rather than outlive the game unowned. Its end also drops every listener, this one too, even
// when its dispatcher is off and tells nobody: whether the listener is still there is asked of the
// listener itself, which is kept for that, so that a later delay never waits on an end nobody hears.
void dropWaitingAtTheDirectorsEnd() {
    static cocos2d::EventListenerCustom* listener = nullptr;
    if (listener != nullptr && listener->isRegistered()) return;
    if (listener == nullptr) {
        listener = cocos2d::EventListenerCustom::create(
            cocos2d::Director::EVENT_RESET, [](cocos2d::EventCustom*) { SchedulerDelay::CancelAll(); });
        listener->retain();
    }
    cocos2d::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
}

}  // namespace

SchedulerDelay::SchedulerDelay(std::function<void()> function) : _function(std::move(function)) {}

void SchedulerDelay::Run(float seconds, std::function<void()> function) {
    dropWaitingAtTheDirectorsEnd();
    auto* delay = new SchedulerDelay(std::move(function));
    waitingDelays().insert(delay);
    delayScheduler()->schedule(static_cast<cocos2d::SEL_SCHEDULE>(&SchedulerDelay::fire), delay, 0, 0,
                               seconds, false);
}

void SchedulerDelay::CancelAll() {
    std::set<SchedulerDelay*> waiting = std::move(waitingDelays());
    waitingDelays().clear();
    for (SchedulerDelay* delay : waiting) {
        delayScheduler()->unschedule(static_cast<cocos2d::SEL_SCHEDULE>(&SchedulerDelay::fire), delay);
        delay->release();
    }
}

// The timer ends by itself after this one call; the object goes once the call is done.
void SchedulerDelay::fire(float) {
    if (waitingDelays().erase(this) == 0) return;
    std::function<void()> function = std::move(_function);
    delayScheduler()->unschedule(static_cast<cocos2d::SEL_SCHEDULE>(&SchedulerDelay::fire), this);
    autorelease();
    if (function) function();
}
