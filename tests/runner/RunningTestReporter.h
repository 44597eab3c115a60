#pragma once

// Names the test that was running when a test program dies, hangs or ends early. A program runs all its
// tests in one process and prints only failures, so without this a crash, a hang or an exit() would show
// the program but not the test.
//
// A death the sanitizers report (bad memory access, undefined behaviour) or an abort prints
// "Died in test: Suite.Name" to standard error; a test still running after the time limit prints
// "Still running after N s: Suite.Name" and aborts the program. A call to exit() before the run is over
// (a test ending the program, or the engine giving up on an allocation) would end the program with
// whatever status it was given, 0 included, and the tests after it would never run: it prints
// "Exited in test: Suite.Name" and ends the program with status 1 instead; so does quick_exit(). An
// _exit() runs no handler at all: runner/ProgramEndGuard.h fails and names it.
//
// When the tests ran in shuffled order, each of these reports and a failed run also print the seed
// ("--gtest_shuffle --gtest_random_seed=N"), so that the same order can be run again.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace cctest {

class RunningTestReporter : public ::testing::EmptyTestEventListener {
public:
    // The status of a program that an exit() ended before its run was over.
    static constexpr int kEarlyExitStatus = 1;

    explicit RunningTestReporter(std::chrono::seconds limit);
    ~RunningTestReporter() override;
    RunningTestReporter(const RunningTestReporter&) = delete;
    RunningTestReporter& operator=(const RunningTestReporter&) = delete;

    void OnTestIterationStart(const ::testing::UnitTest& unitTest, int iteration) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestIterationEnd(const ::testing::UnitTest& unitTest, int iteration) override;
    void OnTestProgramEnd(const ::testing::UnitTest& unitTest) override;

private:
    void watch();

    const std::chrono::seconds _limit;
    std::mutex _mutex;
    std::condition_variable _changed;
    std::string _running;
    unsigned long _started = 0;  // counts test starts, so the watch can tell one test from the next
    bool _stopping = false;
    std::thread _watch;
};

}  // namespace cctest
