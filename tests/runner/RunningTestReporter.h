#pragma once

// Names the test that was running when a test program dies or hangs. A program runs all its tests in
// one process and prints only failures, so without this a crash or a hang would show the program but
// not the test.
//
// A death the sanitizers report (bad memory access, undefined behaviour) or an abort prints
// "Died in test: Suite.Name" to standard error; a test still running after the time limit prints
// "Still running after N s: Suite.Name" and aborts the program.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace cctest {

class RunningTestReporter : public ::testing::EmptyTestEventListener {
public:
    explicit RunningTestReporter(std::chrono::seconds limit);
    ~RunningTestReporter() override;
    RunningTestReporter(const RunningTestReporter&) = delete;
    RunningTestReporter& operator=(const RunningTestReporter&) = delete;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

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
