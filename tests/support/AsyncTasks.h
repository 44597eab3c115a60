#pragma once

#include <future>
#include <memory>

#include "base/AsyncTaskPool.h"

namespace cctest {

// Blocks until every job queued so far on the pool's queue has run: the queue has one worker and runs
// its jobs in order, so a marker job queued last runs after them. Their completions are then posted to
// the scheduler and run at its next update. The wait is for the work itself, not for a length of time,
// so that a loaded machine only makes it slower.
inline void finishQueuedTasks(cocos2d::AsyncTaskPool::TaskType queue) {
    // Shared with the job, which may still be leaving set_value when the wait returns.
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> marker = ran->get_future();
    cocos2d::AsyncTaskPool::getInstance()->enqueue(queue, nullptr, nullptr, [ran] { ran->set_value(); });
    marker.wait();
}

}  // namespace cctest
