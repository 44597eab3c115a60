#include "runner/RunningTestReporter.h"

#include "runner/ProgramEndGuard.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Defined by the sanitizer runtime, which only a program built with a sanitizer links: elsewhere the weak
// reference stays null.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace cctest {

namespace {

// Written on every test start and read from signal, death and exit handlers, which may only call
// async-signal-safe functions: fixed buffers and write(2).
char s_runningName[512] = "";
char s_seedLine[160] = "";
// Set once the run is over: an exit() after it is the program's own end.
volatile bool s_runOver = false;
// The program's own process: a child forked by a test (a death test among them) exits as it likes.
pid_t s_programPid = 0;

void writeText(const char* text) {
    const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

void writeSeed() {
    writeText(s_seedLine);
}

void writeRunningName(const char* prefix) {
    if (!s_runningName[0]) return;
    writeText(prefix);
    writeText(s_runningName);
    writeText("\n");
    writeSeed();
}

void reportDeath() {
    writeRunningName("Died in test: ");
}

void onAbort(int signal) {
    reportDeath();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void onExit() {
    if (s_runOver || getpid() != s_programPid) return;
    // What the tests printed is still in the buffers that _exit would drop.
    fflush(nullptr);
    if (s_runningName[0]) {
        writeRunningName("Exited in test: ");
    } else {
        writeText("Exited between tests, before the run was over\n");
        writeSeed();
    }
    _exit(RunningTestReporter::kEarlyExitStatus);
}

// A death test's child runs its statement in a program started again for it: the statement may end it
// with exit() on purpose.
bool isDeathTestChild() {
    return !GTEST_FLAG_GET(internal_run_death_test).empty();
}

}  // namespace

RunningTestReporter::RunningTestReporter(std::chrono::seconds limit) : _limit(limit) {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(reportDeath);
    // The sanitizers report bad accesses themselves and then call the death callback; an abort
    // (a failed assertion in the engine) they leave to the default action.
    std::signal(SIGABRT, onAbort);
    s_programPid = getpid();
    if (!isDeathTestChild()) {
        std::atexit(onExit);
        std::at_quick_exit(onExit);
    }
    _watch = std::thread([this] { watch(); });
}

RunningTestReporter::~RunningTestReporter() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _watch.join();
}

void RunningTestReporter::OnTestIterationStart(const ::testing::UnitTest& unitTest, int /*iteration*/) {
    if (!GTEST_FLAG_GET(shuffle)) {
        s_seedLine[0] = '\0';
        return;
    }
    snprintf(s_seedLine, sizeof(s_seedLine),
             "Tests ran in shuffled order: --gtest_shuffle --gtest_random_seed=%d\n", unitTest.random_seed());
}

void RunningTestReporter::OnTestStart(const ::testing::TestInfo& test) {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    strncpy(s_runningName, name.c_str(), sizeof(s_runningName) - 1);
    ProgramEndGuard::NoteRunning(s_runningName);
    std::lock_guard<std::mutex> lock(_mutex);
    _running = name;
    ++_started;
    _changed.notify_all();
}

void RunningTestReporter::OnTestEnd(const ::testing::TestInfo& /*test*/) {
    s_runningName[0] = '\0';
    ProgramEndGuard::NoteRunning("");
    std::lock_guard<std::mutex> lock(_mutex);
    _running.clear();
    _changed.notify_all();
}

void RunningTestReporter::OnTestIterationEnd(const ::testing::UnitTest& unitTest, int /*iteration*/) {
    if (!unitTest.Passed()) writeSeed();
}

void RunningTestReporter::OnTestProgramEnd(const ::testing::UnitTest& /*unitTest*/) {
    s_runOver = true;
    ProgramEndGuard::NoteRunOver();
}

void RunningTestReporter::watch() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        if (_running.empty()) {
            _changed.wait(lock);
            continue;
        }
        const unsigned long watched = _started;
        const bool moved = _changed.wait_for(
            lock, _limit, [&] { return _stopping || _started != watched || _running.empty(); });
        if (moved) continue;
        fprintf(stderr, "Still running after %lld s: %s\n", static_cast<long long>(_limit.count()),
                _running.c_str());
        fflush(stderr);
        std::abort();
    }
}

}  // namespace cctest
