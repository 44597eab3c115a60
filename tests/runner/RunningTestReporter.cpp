#include "runner/RunningTestReporter.h"

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#if defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define CC_TEST_HAS_SANITIZER_HOOKS 1
#endif
#endif

namespace cctest {

namespace {

// Written on every test start and read from signal and death handlers, which may only call
// async-signal-safe functions: a fixed buffer and write(2).
char s_runningName[512] = "";

void writeRunningName(const char* prefix) {
    if (!s_runningName[0]) return;
    const ssize_t ignoredPrefix = write(STDERR_FILENO, prefix, strlen(prefix));
    const ssize_t ignoredName = write(STDERR_FILENO, s_runningName, strlen(s_runningName));
    const ssize_t ignoredEnd = write(STDERR_FILENO, "\n", 1);
    (void)ignoredPrefix;
    (void)ignoredName;
    (void)ignoredEnd;
}

void reportDeath() {
    writeRunningName("Died in test: ");
}

void onAbort(int signal) {
    reportDeath();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

RunningTestReporter::RunningTestReporter(std::chrono::seconds limit) : _limit(limit) {
#ifdef CC_TEST_HAS_SANITIZER_HOOKS
    __sanitizer_set_death_callback(reportDeath);
#endif
    // The sanitizers report bad accesses themselves and then call the death callback; an abort
    // (a failed assertion in the engine) they leave to the default action.
    std::signal(SIGABRT, onAbort);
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

void RunningTestReporter::OnTestStart(const ::testing::TestInfo& test) {
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    strncpy(s_runningName, name.c_str(), sizeof(s_runningName) - 1);
    std::lock_guard<std::mutex> lock(_mutex);
    _running = name;
    ++_started;
    _changed.notify_all();
}

void RunningTestReporter::OnTestEnd(const ::testing::TestInfo& /*test*/) {
    s_runningName[0] = '\0';
    std::lock_guard<std::mutex> lock(_mutex);
    _running.clear();
    _changed.notify_all();
}

void RunningTestReporter::watch() {
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_stopping) {
        if (_running.empty()) {
            _changed.wait(lock);
            continue;
        }
        const unsigned long watched = _started;
        const bool moved = _changed.wait_for(lock, _limit, [&] { return _stopping || _started != watched || _running.empty(); });
        if (moved) continue;
        fprintf(stderr, "Still running after %lld s: %s\n", static_cast<long long>(_limit.count()),
                _running.c_str());
        fflush(stderr);
        std::abort();
    }
}

}  // namespace cctest
