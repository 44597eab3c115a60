/*
 * Counts one pending wait down by frame time, then runs its action once; Cancel keeps the retry
 * count, and only Reset returns it to zero.
 */
#include "RetrySchedule.h"

#include <utility>

#include "base/Director.h"
#include "base/Scheduler.h"

RetrySchedule::~RetrySchedule() {
    Cancel();
}

float RetrySchedule::NextDelay() const {
    // Retry counts 0 to 4 give waits of 1, 2, 4, 8 and 16 seconds.
    return kFirstDelaySeconds * static_cast<float>(1 << _retries);
}

bool RetrySchedule::Schedule(std::function<void()> action) {
    if (_retries >= kMaxRetries) return false;
    Cancel();
    _remaining = NextDelay();
    ++_retries;
    _action = std::move(action);
    _waiting = true;
    cocos2d::Director::getInstance()->getScheduler()->schedulePerFrame([this](float dt) { tick(dt); }, this, 0,
                                                                       false);
    return true;
}

void RetrySchedule::ScheduleKeepingLastDelay(std::function<void()> action) {
    // Going back to 4 makes Schedule accept the action, with a wait of 16 seconds.
    if (_retries >= kMaxRetries) _retries = kMaxRetries - 1;
    Schedule(std::move(action));
}

void RetrySchedule::tick(float dt) {
    _remaining -= dt;
    if (_remaining > 0.0f) return;
    Cancel();
    // Moved out first, since the action may call Schedule again and replace _action while it runs.
    auto action = std::move(_action);
    _action = nullptr;
    if (action) action();
}

void RetrySchedule::Reset() {
    Cancel();
    _retries = 0;
}

void RetrySchedule::Cancel() {
    if (!_waiting) return;
    _waiting = false;
    cocos2d::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}
