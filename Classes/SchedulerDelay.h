#pragma once

#include <functional>

#include "base/Ref.h"

// A function run once after some seconds of scheduler time, on the main thread, whatever scene is shown
// by then: what must outlive a scene change (a reward's announcement) waits here instead of in an action
// of the scene.
class SchedulerDelay : public cocos2d::Ref {
public:
    static void Run(float seconds, std::function<void()> function);
    // Drops every waiting function (a logout, tests).
    static void CancelAll();

private:
    explicit SchedulerDelay(std::function<void()> function);
    void fire(float);

    std::function<void()> _function;
};
