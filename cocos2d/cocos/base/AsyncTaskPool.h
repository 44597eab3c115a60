#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>

#include "platform/PlatformMacros.h"

NS_CC_BEGIN

class Scheduler;

// Runs short jobs off the main thread on three queues, one worker each; the completion queued with
// a job runs afterwards on the main thread, during a later frame's scheduler update.
class AsyncTaskPool {
public:
    typedef std::function<void(void*)> TaskCallBack;

    // Queue numbers 0, 1 and 2.
    enum class TaskType { TASK_IO = 0, TASK_NETWORK = 1, TASK_OTHER = 2, TASK_MAX_TYPE = 3 };

    static AsyncTaskPool* getInstance();
    // Stops the workers (queue 2 first); running jobs finish, waiting ones are dropped unrun.
    static void destroyInstance();

    // The completion goes to the scheduler of the director of the queuing thread, which is taken (and
    // the director made, when there is none) here: the worker never reaches for the director.
    void enqueue(TaskType type, const TaskCallBack& callback, void* callbackParam,
                 std::function<void()> task);

    class ThreadTasks {
    public:
        ThreadTasks();
        ~ThreadTasks();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        // The scheduler is retained until the completion has been posted to it.
        void enqueue(const TaskCallBack& callback, void* callbackParam, std::function<void()> task,
                     Scheduler* scheduler);

    private:
        struct AsyncTaskCallBack {
            TaskCallBack callback;
            void* callbackParam = nullptr;
            Scheduler* scheduler = nullptr;
        };

        void run();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<AsyncTaskCallBack> _taskCallBacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    static AsyncTaskPool* s_asyncTaskPool;

private:
    AsyncTaskPool() = default;
    ~AsyncTaskPool() = default;

    // Destroyed in reverse order: queue 2 first, queue 0 last.
    ThreadTasks _threadTasks[static_cast<int>(TaskType::TASK_MAX_TYPE)];
};

NS_CC_END
