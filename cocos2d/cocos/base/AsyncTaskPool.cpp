#include "base/AsyncTaskPool.h"

#include <new>

#include "base/Director.h"
#include "base/Scheduler.h"

NS_CC_BEGIN

AsyncTaskPool* AsyncTaskPool::s_asyncTaskPool = nullptr;

AsyncTaskPool* AsyncTaskPool::getInstance() {
    if (!s_asyncTaskPool) s_asyncTaskPool = new (std::nothrow) AsyncTaskPool();
    return s_asyncTaskPool;
}

void AsyncTaskPool::destroyInstance() {
    delete s_asyncTaskPool;
    s_asyncTaskPool = nullptr;
}

void AsyncTaskPool::enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                            std::function<void()> task) {
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(TaskType::TASK_MAX_TYPE)) return;
    _threadTasks[index].enqueue(callback, callbackParam, std::move(task),
                                Director::getInstance()->getScheduler());
}

// The worker starts only once the queues, the mutex and the condition variable exist.
AsyncTaskPool::ThreadTasks::ThreadTasks() {
    _thread = std::thread([this] { run(); });
}

AsyncTaskPool::ThreadTasks::~ThreadTasks() {
    std::queue<std::function<void()>> dropped;
    std::queue<AsyncTaskCallBack> droppedCallBacks;
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        std::swap(dropped, _tasks);
        std::swap(droppedCallBacks, _taskCallBacks);
    }
    // Waiting jobs are dropped: they never run and their completions never come. They are destroyed
    // outside the lock, as what they hold may do work when it goes (a job may report that it was
    // dropped), and before the running job is waited for, which may be waiting for that report.
    while (!dropped.empty()) dropped.pop();
    while (!droppedCallBacks.empty()) {
        if (droppedCallBacks.front().scheduler) droppedCallBacks.front().scheduler->release();
        droppedCallBacks.pop();
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::enqueue(const TaskCallBack& callback, void* callbackParam,
                                         std::function<void()> task, Scheduler* scheduler) {
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        if (_stop) return;
        if (scheduler) scheduler->retain();
        _tasks.push(std::move(task));
        _taskCallBacks.push(AsyncTaskCallBack{callback, callbackParam, scheduler});
    }
    _condition.notify_one();
}

void AsyncTaskPool::ThreadTasks::run() {
    for (;;) {
        std::function<void()> task;
        AsyncTaskCallBack completion;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            if (_tasks.empty()) return;
            task = std::move(_tasks.front());
            _tasks.pop();
            completion = std::move(_taskCallBacks.front());
            _taskCallBacks.pop();
        }
        if (task) task();
        if (!completion.scheduler) continue;
        const TaskCallBack callback = completion.callback;
        void* param = completion.callbackParam;
        completion.scheduler->performFunctionInCocosThread([callback, param]() {
            if (callback) callback(param);
        });
        completion.scheduler->release();
    }
}

NS_CC_END
