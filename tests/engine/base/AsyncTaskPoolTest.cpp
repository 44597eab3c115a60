/*
 * Tests a pool that runs tasks on worker threads and hands their completion callbacks to the
 * scheduler, which runs them when the main thread calls update(). The tests rely on that split:
 * they destroy the pool first, which joins the workers, and then update once, so the callbacks
 * have all been posted and no sleeping is needed. Promises hold a task at a known point or tell
 * when it got there. The director owns the scheduler, so the last test also covers queuing a task
 * when no director exists.
 */
#include "base/AsyncTaskPool.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Console.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/Scheduler.h"

using namespace cocos2d;

namespace {

using TaskType = AsyncTaskPool::TaskType;

// Runs a function when the last copy of the task holding it is destroyed.
struct OnDrop {
    explicit OnDrop(std::function<void()> f) : f(std::move(f)) {}
    ~OnDrop() { f(); }
    std::function<void()> f;
};

// On Linux /proc/self/task has one entry per thread of this process. Returns -1 if it cannot be
// opened.
int countThreads() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        // Skips "." and "..", which are not threads.
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

// Keeps the lines it is handed, as the console does with forwarding on.
class ListeningConsole : public cocos2d::Console {
public:
    // Sets the forwarding flag directly, so lines are collected although the console is not
    // listening on any port.
    ListeningConsole() { _sendDebugStrings = true; }
    std::vector<std::string> heard() {
        // Returns a copy made under the lock, since other threads may log while the test looks.
        std::lock_guard<std::mutex> lock(_DebugStringsMutex);
        return _DebugStrings;
    }
};

class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override { scheduler = Director::getInstance()->getScheduler(); }
    void TearDown() override {
        // The pool goes first, so no worker can post anything more; update() then clears what is
        // still waiting before the next test.
        AsyncTaskPool::destroyInstance();
        scheduler->update(0.0f);
    }

    Scheduler* scheduler = nullptr;
};

TEST_F(AsyncTaskPoolTest, MakingThePoolStartsThreeWorkers) {
    // A pool left from earlier would already be counted in "before", and getInstance() would start
    // no new threads.
    AsyncTaskPool::destroyInstance();
    int before = countThreads();
    AsyncTaskPool::getInstance();
    // One worker for each of the three task types, which is what keeps a queue in order.
    EXPECT_EQ(countThreads(), before + 3);
    AsyncTaskPool::destroyInstance();
    // The count can be checked at once because destroying the pool joins its threads.
    EXPECT_EQ(countThreads(), before);
}

TEST_F(AsyncTaskPoolTest, CompletionsRunOnTheMainThreadInSubmissionOrderPerQueue) {
    constexpr int kTasks = 20;
    const std::thread::id mainThread = std::this_thread::get_id();
    const TaskType queues[] = {TaskType::TASK_IO, TaskType::TASK_NETWORK, TaskType::TASK_OTHER};
    // Needs no lock: each inner vector is filled by the one worker of its queue and read after
    // that worker has been joined.
    std::vector<int> ranOnWorker[3];
    std::vector<int> completed[3];
    // Atomic because three workers may write it; the flag for completions is a plain bool, as they
    // are expected on the main thread.
    std::atomic<bool> taskOnMain{false};
    bool completionOffMain = false;
    std::promise<void> lastRan[3];

    for (int i = 0; i < kTasks; ++i) {
        for (int q = 0; q < 3; ++q) {
            // The callbacks take q and i by value, since both loops have moved on by the time a
            // task runs.
            AsyncTaskPool::getInstance()->enqueue(
                queues[q],
                [&, q](void* param) {
                    completionOffMain = completionOffMain || std::this_thread::get_id() != mainThread;
                    // The task number travels in the pointer itself, so the callback parameter
                    // needs no allocation.
                    completed[q].push_back(static_cast<int>(reinterpret_cast<intptr_t>(param)));
                },
                reinterpret_cast<void*>(static_cast<intptr_t>(i)),
                [&, q, i] {
                    if (std::this_thread::get_id() == mainThread) taskOnMain = true;
                    ranOnWorker[q].push_back(i);
                    // A queue runs its tasks in order, so when the last one has run the others
                    // have too.
                    if (i == kTasks - 1) lastRan[q].set_value();
                });
        }
    }
    // Needed before the pool is destroyed, because that drops tasks still waiting in a queue.
    for (auto& promise : lastRan) promise.get_future().wait();
    // Joining the workers makes sure the last completions have been posted.
    AsyncTaskPool::destroyInstance();
    // Joining the workers only posts the callbacks; none may run before the update below.
    for (int q = 0; q < 3; ++q) EXPECT_TRUE(completed[q].empty());

    scheduler->update(0.0f);

    EXPECT_FALSE(taskOnMain);
    EXPECT_FALSE(completionOffMain);
    for (int q = 0; q < 3; ++q) {
        ASSERT_EQ(completed[q].size(), static_cast<size_t>(kTasks));
        for (int i = 0; i < kTasks; ++i) {
            EXPECT_EQ(ranOnWorker[q][i], i);
            EXPECT_EQ(completed[q][i], i);
        }
    }
}

TEST_F(AsyncTaskPoolTest, DestroyWaitsForTheRunningTaskAndDropsTheWaitingOnes) {
    std::promise<void> started, release, waitingDropped;
    // A shared future can be copied, which a task stored in a std::function requires.
    std::shared_future<void> releaseFuture = release.get_future().share();
    std::atomic<int> ran{0};
    std::vector<std::string> completions;
    AsyncTaskPool* pool = AsyncTaskPool::getInstance();

    pool->enqueue(
        TaskType::TASK_IO, [&](void*) { completions.push_back("running"); }, nullptr,
        [&, releaseFuture] {
            started.set_value();
            releaseFuture.wait();
            ++ran;
        });
    // After the reset below, the queued task holds the last reference, so the promise is fulfilled
    // when the pool discards that task.
    auto dropSignal = std::make_shared<OnDrop>([&] { waitingDropped.set_value(); });
    pool->enqueue(
        TaskType::TASK_IO, [&](void*) { completions.push_back("waiting"); }, nullptr,
        [&, dropSignal] { ++ran; });
    dropSignal.reset();
    // Makes sure the first task occupies the worker, so that the destroy finds one task running
    // and one waiting.
    started.get_future().wait();

    // On a thread of its own, because destroying the pool blocks until the running task ends, and
    // that task waits for the release given further down.
    std::thread destroyer([] { AsyncTaskPool::destroyInstance(); });
    // The waiting task is dropped, unrun, before the running one may finish.
    waitingDropped.get_future().wait();
    // The queue is stopped now: new work is ignored without error.
    pool->enqueue(
        TaskType::TASK_IO, [&](void*) { completions.push_back("late"); }, nullptr, [&] { ++ran; });
    release.set_value();
    destroyer.join();

    scheduler->update(0.0f);
    // Just the first task counts: the second was dropped from the queue and the third came after
    // the stop.
    EXPECT_EQ(ran.load(), 1);
    // A callback posted by the finished task is still delivered after the pool has gone.
    EXPECT_EQ(completions, (std::vector<std::string>{"running"}));
}

// Without a director, queuing a task makes one on the queuing thread (it takes over the log's
// console there), so the worker never builds the director itself; the completion reaches it.
TEST_F(AsyncTaskPoolTest, QueuingWithoutADirectorMakesItOnTheQueuingThread) {
    Director::getInstance()->end();
    // end() only marks the director for removal; the next main loop does the work, so the test
    // goes on without one.
    Director::getInstance()->mainLoop();
    auto* console = new ListeningConsole();
    setLogConsole(console);
    std::promise<void> release;
    std::shared_future<void> releaseFuture = release.get_future().share();
    // The pool drops jobs still waiting when it goes, so the job must be running before it does.
    auto running = std::make_shared<std::promise<void>>();
    std::future<void> runningFuture = running->get_future();
    bool completed = false;

    ::testing::internal::CaptureStdout();
    AsyncTaskPool::getInstance()->enqueue(
        TaskType::TASK_IO, [&](void*) { completed = true; }, nullptr, [releaseFuture, running] {
            // The promise sits in a shared_ptr because a promise cannot be copied and a
            // std::function needs a callable that can.
            running->set_value();
            releaseFuture.wait();
        });
    // If queuing has made a director, the log now has that director's console and this line goes
    // past the listening one.
    log("queued");
    runningFuture.wait();
    release.set_value();
    AsyncTaskPool::destroyInstance();
    ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(console->heard().empty()) << "the director was not there when the task was queued";
    // Detached before the release, so that the log does not keep a pointer to a deleted console.
    setLogConsole(nullptr);
    console->release();
    // The pointer from SetUp belonged to the director that was ended, and TearDown uses this
    // member again.
    scheduler = Director::getInstance()->getScheduler();
    scheduler->update(0.0f);
    EXPECT_TRUE(completed);
}

}  // namespace
