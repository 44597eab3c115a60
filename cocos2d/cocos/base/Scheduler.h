#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "base/Ref.h"
#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Scheduler;

typedef std::function<void(float)> ccSchedulerFunc;

// One interval timer: fires every interval seconds, after an optional first delay, repeat + 1 times
// in all unless it runs forever. Time arrives in frame-sized steps; a long step fires it several
// times in a row and the remainder carries over.
class Timer : public Ref {
public:
    // The most times one timer fires in one update: the director's longest frame (four seconds) of
    // the shortest interval in use (1/60 s). Only a time step past any frame's reaches it.
    static constexpr unsigned int MAX_FIRINGS_PER_UPDATE = 240;

    virtual ~Timer() = default;
    virtual void trigger(float dt) = 0;
    virtual void cancel() = 0;

    void setupTimerWithInterval(float seconds, unsigned int repeat, float delay);
    void update(float dt);

    float getInterval() const { return _interval; }
    void setInterval(float interval) { _interval = interval; }
    unsigned int getTimesExecuted() const { return _timesExecuted; }

    // Set when the scheduler drops this timer; a step in progress fires no more after that.
    void setAborted() { _aborted = true; }
    bool isAborted() const { return _aborted; }

protected:
    Timer() = default;
    // Fires once and reports whether the timer must stop stepping (used up or dropped).
    bool fire(float dt);

    Scheduler* _scheduler = nullptr;
    float _elapsed = -1;
    bool _runForever = false;
    bool _useDelay = false;
    unsigned int _timesExecuted = 0;
    unsigned int _repeat = 0;
    float _delay = 0;
    float _interval = 0;
    bool _aborted = false;
};

class TimerTargetSelector : public Timer {
public:
    TimerTargetSelector() = default;
    bool initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target, float seconds,
                          unsigned int repeat, float delay);

    SEL_SCHEDULE getSelector() const { return _selector; }
    Ref* getTarget() const { return _target; }

    void trigger(float dt) override;
    void cancel() override;

private:
    Ref* _target = nullptr;
    SEL_SCHEDULE _selector = nullptr;
};

struct _listEntry;
struct _hashUpdateEntry;
struct _hashSelectorEntry;

// Runs everything that happens over time on the main thread: per-frame callbacks by priority,
// interval timers per target, and functions handed over by other threads. Removals made while a
// pass runs are deferred so that the pass never touches freed entries and never runs them again.
class Scheduler : public Ref {
public:
    // The action manager's priority: ahead of every other per-frame callback.
    static const int PRIORITY_SYSTEM;

    Scheduler();
    virtual ~Scheduler();

    float getTimeScale() const { return _timeScale; }
    void setTimeScale(float timeScale) { _timeScale = timeScale; }

    void update(float dt);

    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                  bool paused);
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(SEL_SCHEDULE selector, Ref* target);

    template <class T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        schedulePerFrame([target](float dt) { target->update(dt); }, target, priority, paused);
    }
    void schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused);
    void unscheduleUpdate(void* target);

    void unscheduleAllForTarget(void* target);
    void unscheduleAll();
    void unscheduleAllWithMinPriority(int minPriority);

    void pauseTarget(void* target);
    void resumeTarget(void* target);

    // The one way for another thread to hand work to the main thread: the function runs after the
    // timers of the next frame, in posting order.
    void performFunctionInCocosThread(const std::function<void()>& function);

private:
    void appendIn(_listEntry** list, const ccSchedulerFunc& callback, void* target, bool paused);
    void priorityIn(_listEntry** list, const ccSchedulerFunc& callback, void* target, int priority,
                    bool paused);
    void removeUpdateFromHash(_listEntry* entry);
    void removeHashElement(_hashSelectorEntry* element);
    void runPerFrameList(_listEntry* list, float dt);
    void runTimers(float dt);
    void removeMarkedEntries(_listEntry* list);
    void runPostedFunctions();

    float _timeScale = 1.0f;
    _listEntry* _updatesNegList = nullptr;
    _listEntry* _updates0List = nullptr;
    _listEntry* _updatesPosList = nullptr;
    _hashUpdateEntry* _hashForUpdates = nullptr;
    _hashSelectorEntry* _hashForTimers = nullptr;
    _hashSelectorEntry* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updateHashLocked = false;
    std::vector<std::function<void()>> _functionsToPerform;
    std::mutex _performMutex;
    // Lets each frame skip the lock while nothing was posted.
    std::atomic<bool> _hasFunctionsToPerform{false};
};

// Repeat count of a timer that never runs out (2^32 - 2).
constexpr unsigned int REPEAT_FOREVER = 0xfffffffe;

NS_CC_END
