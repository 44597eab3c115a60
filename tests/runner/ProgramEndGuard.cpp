/*
 * Splits the test program into a waiting parent and a child that runs the tests, and lets the
 * parent judge how the child ended. RunGuarded maps a shared page before it forks; the child
 * leaves the running test's name and the run-over mark there, and waitAndEnd reads them once the
 * child is gone. Without the flag, or when mapping or forking fails, the page pointer stays null
 * and both notes do nothing.
 */
#include "runner/ProgramEndGuard.h"

#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace cctest {

namespace {

struct SharedState {
    volatile int runOver;
    char running[512];
};

// Null unless this process is a guarded child.
SharedState* s_shared = nullptr;

[[noreturn]] void waitAndEnd(pid_t child) {
    int status = 0;
    // A signal handled in the parent can interrupt the wait; only other errors give up.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            std::perror("waiting for the test program");
            _exit(1);
        }
    }
    const bool over = s_shared->runOver != 0;
    if (WIFEXITED(status) && over) _exit(WEXITSTATUS(status));
    if (!over) {
        char how[64];
        if (WIFEXITED(status)) {
            std::snprintf(how, sizeof how, "exit status %d", WEXITSTATUS(status));
        } else {
            std::snprintf(how, sizeof how, "signal %d", WTERMSIG(status));
        }
        if (s_shared->running[0]) {
            std::fprintf(stderr, "Ended before its run was over (%s) in test: %s\n", how, s_shared->running);
        } else {
            std::fprintf(stderr, "Ended before its run was over (%s) between tests\n", how);
        }
        std::fflush(stderr);
    }
    if (WIFSIGNALED(status)) {
        // The child's death, told to CTest as its own.
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    // An early exit with status 0 becomes 1, while an early 3 stays 3.
    _exit(WIFEXITED(status) && WEXITSTATUS(status) != 0 ? WEXITSTATUS(status) : 1);
}

}  // namespace

void ProgramEndGuard::RunGuarded(int& argc, char** argv) {
    int kept = 0;
    bool asked = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], kFlag) == 0) {
            asked = true;
            continue;
        }
        argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    argc = kept;
    if (!asked) return;

    void* page = mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        std::perror("the test program runs unguarded");
        return;
    }
    s_shared = static_cast<SharedState*>(page);
    std::memset(page, 0, sizeof(SharedState));
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        std::perror("the test program runs unguarded");
        s_shared = nullptr;
        return;
    }
    if (child > 0) waitAndEnd(child);
    // The child goes with a parent that is ended (a runner's time limit ends the parent).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that ended before prctl took effect sends no signal; the changed parent pid shows
    // it.
    if (getppid() != parent) _exit(1);
}

void ProgramEndGuard::NoteRunning(const char* name) {
    if (s_shared == nullptr) return;
    // The page starts zeroed and its last byte is never written, so a longer name is cut to 511
    // characters and stays terminated.
    std::strncpy(s_shared->running, name, sizeof(s_shared->running) - 1);
}

void ProgramEndGuard::NoteRunOver() {
    if (s_shared != nullptr) s_shared->runOver = 1;
}

}  // namespace cctest
