/*
 * Drives per-frame callbacks, interval timers and posted functions from one call, update.
 * Per-frame entries sit in three linked lists by the sign of their priority, with a hash from
 * target to entry; timers sit in a second hash, one element per target. Callbacks may schedule,
 * unschedule or pause while update walks these structures, so the lock flag turns list removals
 * into marks, and the target and timer being stepped are kept until their step returns. Only the
 * queue of posted functions is guarded by a mutex; everything else belongs to the thread that
 * calls update.
 */
#include "base/Scheduler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include <uthash.h>
#include <utlist.h>

NS_CC_BEGIN

// One per-frame registration, linked into one of the three priority lists.
struct _listEntry {
    _listEntry* prev = nullptr;
    _listEntry* next = nullptr;
    ccSchedulerFunc callback;
    void* target = nullptr;
    int priority = 0;
    bool paused = false;
    // Set in place of freeing while update runs; the entry is skipped from then on and freed at
    // the end of that update.
    bool markedForDeletion = false;
};

// Finds a target's list entry without walking the lists. It holds the address of the list's head
// pointer, because removing the first entry has to change that head.
struct _hashUpdateEntry {
    _listEntry** list = nullptr;
    _listEntry* entry = nullptr;
    void* target = nullptr;
    UT_hash_handle hh;
};

// The timers of one target; the vector holds one reference on each timer.
struct _hashSelectorEntry {
    std::vector<Timer*>* timers = nullptr;
    void* target = nullptr;
    // A member rather than a local of runTimers, so that unschedule can correct it when it erases
    // a timer during the walk.
    int timerIndex = 0;
    Timer* currentTimer = nullptr;
    // True when an extra reference was taken on currentTimer; runTimers gives it back after the
    // timer's update.
    bool currentTimerSalvaged = false;
    bool paused = false;
    UT_hash_handle hh;
};

const int Scheduler::PRIORITY_SYSTEM = INT_MIN;

namespace {

// Removes the first timer matching the predicate; returns its index or -1.
template <class Pred>
int findTimer(const std::vector<Timer*>& timers, Pred pred) {
    // Leaves the vector untouched: unschedule uses the index to erase, schedule to change an
    // interval.
    for (size_t i = 0; i < timers.size(); ++i) {
        if (pred(timers[i])) return static_cast<int>(i);
    }
    return -1;
}

TimerTargetSelector* asSelectorTimer(Timer* timer) {
    return dynamic_cast<TimerTargetSelector*>(timer);
}

}  // namespace

// --- Timer ---

void Timer::setupTimerWithInterval(float seconds, unsigned int repeat, float delay) {
    // The value -1 marks a timer that has not started; its first update only sets the clock to 0.
    _elapsed = -1;
    _interval = seconds;
    _delay = delay;
    _useDelay = _delay > 0.0f;
    _repeat = repeat;
    _runForever = _repeat == REPEAT_FOREVER;
    _timesExecuted = 0;
}

bool Timer::fire(float dt) {
    trigger(dt);
    // The callback may have unscheduled this very timer, in which case neither the count nor the
    // clock matters any more.
    if (_aborted) return true;
    _elapsed -= dt;
    _timesExecuted += 1;
    // The repeat count is of extra firings: with a repeat of 2 the third firing makes 3 > 2 and
    // cancels the timer.
    if (!_runForever && _timesExecuted > _repeat) {
        cancel();
        return true;
    }
    return false;
}

void Timer::update(float dt) {
    if (_elapsed == -1) {
        // The frame in which the timer was scheduled does not count.
        _elapsed = 0;
        _timesExecuted = 0;
        return;
    }
    _elapsed += dt;
    if (_useDelay) {
        // With a delay of 2, an interval of 1 and 2.5 s elapsed, fire takes off 2 and the
        // remaining 0.5 counts towards the first interval.
        if (_elapsed < _delay) return;
        _useDelay = false;
        // The delayed firing counts as one of repeat + 1.
        if (fire(_delay)) return;
    }
    // An interval of 0 fires once per frame with the frame's time.
    const float step = _interval > 0 ? _interval : _elapsed;
    unsigned int firings = 0;
    while (_elapsed >= step) {
        const float before = _elapsed;
        if (fire(step)) return;
        // This also covers an interval of 0 in a frame of 0 s: the step is then 0, and going on
        // would reach fmod(0, 0), which is NaN.
        if (_elapsed <= 0.0f) return;
        // After a jump of the clock the time owed may be so large that taking one step off no longer
        // changes it, or so many steps that firing them all would hold the frame for good: what is left
        // of the backlog is dropped, keeping the phase within one step.
        if (_elapsed >= before || ++firings >= MAX_FIRINGS_PER_UPDATE) {
            // With a step of 1 and 1000.25 s owed, 240 firings leave 760.25, and only 0.25 of that
            // is kept.
            _elapsed = std::fmod(_elapsed, step);
            return;
        }
    }
}

bool TimerTargetSelector::initWithSelector(Scheduler* scheduler, SEL_SCHEDULE selector, Ref* target,
                                           float seconds, unsigned int repeat, float delay) {
    _scheduler = scheduler;
    // The target is not retained, so it must be unscheduled before it is destroyed.
    _target = target;
    _selector = selector;
    setupTimerWithInterval(seconds, repeat, delay);
    return true;
}

void TimerTargetSelector::trigger(float dt) {
    if (_target && _selector) (_target->*_selector)(dt);
}

void TimerTargetSelector::cancel() {
    // Goes through the scheduler, which finds this timer by selector and target, marks it aborted
    // and drops the vector's reference.
    _scheduler->unschedule(_selector, _target);
}

// --- Scheduler ---

Scheduler::Scheduler() {
    _functionsToPerform.reserve(30);
}

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
    schedule(selector, target, interval, REPEAT_FOREVER, 0.0f, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    // The hash is keyed by the pointer's value, and the macro wants the address of a variable that
    // holds it.
    void* key = target;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element) {
        element = new (std::nothrow) _hashSelectorEntry();
        if (!element) exit(-1);
        element->target = key;
        HASH_ADD_PTR(_hashForTimers, target, element);
        // Only a new element takes the paused state; an existing one keeps its own.
        element->paused = paused;
    }
    if (!element->timers) {
        element->timers = new std::vector<Timer*>();
        element->timers->reserve(10);
    } else {
        // Selector and target together identify a timer, so one target can have many timers but
        // only one for each selector.
        int index = findTimer(*element->timers, [selector](Timer* t) {
            auto* s = asSelectorTimer(t);
            return s && s->getSelector() == selector;
        });
        if (index >= 0) {
            // Scheduling again only changes the interval; count, delay and elapsed time stay.
            (*element->timers)[index]->setInterval(interval);
            return;
        }
    }
    auto* timer = new (std::nothrow) TimerTargetSelector();
    if (!timer) return;
    timer->initWithSelector(this, selector, target, interval, repeat, delay);
    // The vector takes over the reference the timer was born with. If this target is being stepped
    // right now, the loop in runTimers still reaches the new timer in this frame, but that first
    // update only starts its clock.
    element->timers->push_back(timer);
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (!selector || !target) return;
    void* key = target;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element || !element->timers) return;
    auto& timers = *element->timers;
    int index = findTimer(timers, [selector](Timer* t) {
        auto* s = asSelectorTimer(t);
        return s && s->getSelector() == selector;
    });
    if (index < 0) return;

    Timer* timer = timers[index];
    // Makes a fire in progress return true, so that Timer::update stops at once.
    timer->setAborted();
    if (timer == element->currentTimer && !element->currentTimerSalvaged) {
        // Kept alive until its step returns.
        timer->retain();
        element->currentTimerSalvaged = true;
    }
    timers.erase(timers.begin() + index);
    timer->release();
    // Keeps the running loop from skipping a timer. If index 0 goes while timerIndex is 2, it
    // becomes 1, and the loop's increment lands on the timer that used to be at 3. Removing index
    // 0 while it is current gives -1, then 0.
    if (element->timerIndex >= index) element->timerIndex--;

    if (!timers.empty()) return;
    // The element under the walk must outlive this call, since runTimers still reads its timers
    // and its next link; runTimers frees it afterwards.
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        removeHashElement(element);
    }
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, Ref* target) {
    if (!selector || !target) return false;
    void* key = target;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &key, element);
    if (!element || !element->timers) return false;
    // Only presence counts, so the timers of a paused target are reported as scheduled too.
    return findTimer(*element->timers, [selector](Timer* t) {
               auto* s = asSelectorTimer(t);
               return s && s->getSelector() == selector;
           }) >= 0;
}

void Scheduler::removeHashElement(_hashSelectorEntry* element) {
    // Unlinked before it is freed, because the hash handle lives inside the element.
    HASH_DEL(_hashForTimers, element);
    if (element->timers) {
        for (Timer* timer : *element->timers) timer->release();
        delete element->timers;
    }
    delete element;
}

void Scheduler::appendIn(_listEntry** list, const ccSchedulerFunc& callback, void* target, bool paused) {
    auto* entry = new (std::nothrow) _listEntry();
    if (!entry) exit(-1);
    entry->callback = callback;
    entry->target = target;
    entry->paused = paused;
    // Entries of priority 0 need no sorting and run in the order they were added.
    DL_APPEND(*list, entry);

    auto* hashElement = new (std::nothrow) _hashUpdateEntry();
    if (!hashElement) exit(-1);
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::priorityIn(_listEntry** list, const ccSchedulerFunc& callback, void* target, int priority,
                           bool paused) {
    auto* entry = new (std::nothrow) _listEntry();
    if (!entry) exit(-1);
    entry->callback = callback;
    entry->target = target;
    entry->priority = priority;
    entry->paused = paused;

    // Before the first entry of strictly greater priority, so equal priorities keep their order.
    _listEntry* element = nullptr;
    DL_FOREACH(*list, element) {
        // Adding priority 3 to 1, 3, 3, 5 stops at the 5 and lands behind both 3s. If the loop
        // runs out, or the list is empty, element is null and the entry goes last.
        if (priority < element->priority) break;
    }
    if (element) {
        DL_PREPEND_ELEM(*list, element, entry);
    } else {
        DL_APPEND(*list, entry);
    }

    auto* hashElement = new (std::nothrow) _hashUpdateEntry();
    if (!hashElement) exit(-1);
    hashElement->target = target;
    hashElement->list = list;
    hashElement->entry = entry;
    HASH_ADD_PTR(_hashForUpdates, target, hashElement);
}

void Scheduler::schedulePerFrame(const ccSchedulerFunc& callback, void* target, int priority, bool paused) {
    _hashUpdateEntry* hashElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, hashElement);
    if (hashElement) {
        // While a pass runs the entry is only revived: its place, priority and callback stay.
        if (hashElement->entry->priority == priority || _updateHashLocked) {
            // Clearing the mark cancels a removal requested earlier in the same update, so a
            // target that unschedules and reschedules itself keeps running.
            hashElement->entry->markedForDeletion = false;
            hashElement->entry->paused = paused;
            return;
        }
        // A new priority means a new place in the order, so the old entry is removed and a fresh
        // one inserted below.
        unscheduleUpdate(target);
    }
    if (priority == 0) {
        appendIn(&_updates0List, callback, target, paused);
    } else if (priority < 0) {
        priorityIn(&_updatesNegList, callback, target, priority, paused);
    } else {
        priorityIn(&_updatesPosList, callback, target, priority, paused);
    }
}

void Scheduler::removeUpdateFromHash(_listEntry* entry) {
    _hashUpdateEntry* element = nullptr;
    // Looked up by target first, because the index entry knows which list to unlink from. The
    // entry passed in is freed here, and the caller must not use it afterwards.
    HASH_FIND_PTR(_hashForUpdates, &entry->target, element);
    if (!element) return;
    DL_DELETE(*element->list, element->entry);
    delete element->entry;
    HASH_DEL(_hashForUpdates, element);
    delete element;
}

void Scheduler::unscheduleUpdate(void* target) {
    if (!target) return;
    _hashUpdateEntry* element = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, element);
    if (!element) return;
    if (_updateHashLocked) {
        // Freeing now could break runPerFrameList, which has already saved a pointer to the next
        // entry: a callback that removed its successor would leave that pointer dangling.
        element->entry->markedForDeletion = true;
    } else {
        removeUpdateFromHash(element->entry);
    }
}

void Scheduler::unscheduleAllForTarget(void* target) {
    if (!target) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    if (element && element->timers) {
        auto& timers = *element->timers;
        if (element->currentTimer && !element->currentTimerSalvaged &&
            std::find(timers.begin(), timers.end(), element->currentTimer) != timers.end()) {
            element->currentTimer->retain();
            element->currentTimerSalvaged = true;
        }
        // Move the list out first: a released timer may reach back into the scheduler.
        std::vector<Timer*> removed;
        removed.swap(timers);
        for (Timer* timer : removed) {
            // Marked before the release, so a timer whose step is under way fires no more.
            timer->setAborted();
            timer->release();
        }
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    } else if (element) {
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            removeHashElement(element);
        }
    }
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    // PRIORITY_SYSTEM is INT_MIN, so no priority falls below the limit.
    unscheduleAllWithMinPriority(PRIORITY_SYSTEM);
}

void Scheduler::unscheduleAllWithMinPriority(int minPriority) {
    for (_hashSelectorEntry* element = _hashForTimers; element;) {
        // Read beforehand, because the call below may free the element.
        _hashSelectorEntry* next = static_cast<_hashSelectorEntry*>(element->hh.next);
        // Timers have no priority, so the limit does not spare them. A target that has timers
        // loses its per-frame callback here too, whatever its priority.
        unscheduleAllForTarget(element->target);
        element = next;
    }
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    if (minPriority < 0) {
        DL_FOREACH_SAFE(_updatesNegList, entry, tmp) {
            if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
        }
    }
    // A limit of 5 passes over the negative and zero lists and removes only entries of 5 and
    // above.
    if (minPriority <= 0) {
        DL_FOREACH_SAFE(_updates0List, entry, tmp) {
            unscheduleUpdate(entry->target);
        }
    }
    DL_FOREACH_SAFE(_updatesPosList, entry, tmp) {
        if (entry->priority >= minPriority) unscheduleUpdate(entry->target);
    }
}

void Scheduler::pauseTarget(void* target) {
    if (!target) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    // Read by runTimers before it starts on a target, so a timer that pauses its own target does
    // not hold back that target's remaining timers in this frame. A target with nothing scheduled
    // leaves no record of the pause.
    if (element) element->paused = true;
    _hashUpdateEntry* updateElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, updateElement);
    if (updateElement) updateElement->entry->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    if (!target) return;
    _hashSelectorEntry* element = nullptr;
    HASH_FIND_PTR(_hashForTimers, &target, element);
    // Timers go on from the time they had gathered; the paused frames are not made up for.
    if (element) element->paused = false;
    _hashUpdateEntry* updateElement = nullptr;
    HASH_FIND_PTR(_hashForUpdates, &target, updateElement);
    if (updateElement) updateElement->entry->paused = false;
}

void Scheduler::performFunctionInCocosThread(const std::function<void()>& function) {
    std::lock_guard<std::mutex> lock(_performMutex);
    _functionsToPerform.push_back(function);
    // Set while the lock is held, so that the flag and the queue change together as seen by
    // runPostedFunctions.
    _hasFunctionsToPerform.store(true, std::memory_order_release);
}

void Scheduler::runPerFrameList(_listEntry* list, float dt) {
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    DL_FOREACH_SAFE(list, entry, tmp) {
        // Tested when the entry's turn comes, so an entry paused or removed by an earlier callback
        // is already skipped in this frame.
        if (!entry->paused && !entry->markedForDeletion) entry->callback(dt);
    }
}

void Scheduler::runTimers(float dt) {
    for (_hashSelectorEntry* element = _hashForTimers; element;) {
        // Tells the unschedule methods which element they may empty but not free.
        _currentTarget = element;
        _currentTargetSalvaged = false;
        if (!element->paused && element->timers) {
            for (element->timerIndex = 0; element->timerIndex < static_cast<int>(element->timers->size());
                 ++element->timerIndex) {
                element->currentTimer = (*element->timers)[element->timerIndex];
                element->currentTimerSalvaged = false;
                element->currentTimer->update(dt);
                // Gives back the reference taken when the timer was unscheduled during its own
                // step; this may delete it.
                if (element->currentTimerSalvaged) element->currentTimer->release();
                element->currentTimer = nullptr;
            }
        }
        // Read after the timers have run, as they may have removed the following target, and
        // before this element may be freed.
        element = static_cast<_hashSelectorEntry*>(element->hh.next);
        // Checked again because a callback may have scheduled a new timer after removing the last
        // one; the element then stays.
        if (_currentTargetSalvaged && (!_currentTarget->timers || _currentTarget->timers->empty())) {
            removeHashElement(_currentTarget);
        }
    }
}

void Scheduler::removeMarkedEntries(_listEntry* list) {
    _listEntry* entry = nullptr;
    _listEntry* tmp = nullptr;
    DL_FOREACH_SAFE(list, entry, tmp) {
        // The list parameter is only a copy of the head; the removal updates the real head through
        // the index entry.
        if (entry->markedForDeletion) removeUpdateFromHash(entry);
    }
}

void Scheduler::runPostedFunctions() {
    if (!_hasFunctionsToPerform.load(std::memory_order_acquire)) return;
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard<std::mutex> lock(_performMutex);
        functions.swap(_functionsToPerform);
        _functionsToPerform.reserve(30);
        _hasFunctionsToPerform.store(false, std::memory_order_release);
    }
    // Run outside the lock, so a function may post again; what it posts waits for the next frame.
    for (const auto& function : functions) function();
}

void Scheduler::update(float dt) {
    _updateHashLocked = true;
    // Scales callbacks and timers alike: at 0.5 a frame of 0.1 s counts as 0.05 s.
    if (_timeScale != 1.0f) dt *= _timeScale;

    runPerFrameList(_updatesNegList, dt);
    runPerFrameList(_updates0List, dt);
    runPerFrameList(_updatesPosList, dt);
    runTimers(dt);

    // Comes after the timers, since their callbacks can mark per-frame entries as well.
    removeMarkedEntries(_updatesNegList);
    removeMarkedEntries(_updates0List);
    removeMarkedEntries(_updatesPosList);

    _updateHashLocked = false;
    // Left set, it would make a later unschedule between frames take this target as still being
    // stepped and keep its empty element.
    _currentTarget = nullptr;

    // Runs with the lock flag cleared, so a posted function that unschedules a per-frame callback
    // removes it at once.
    runPostedFunctions();
}

NS_CC_END
