/*
 * Runs one test in a new process by forking and executing this same binary, with arguments and
 * environment put together in the parent. The temporary folder is a function-local static, so
 * every child shares the one made at the first call.
 */
#include "support/ChildTest.h"

#include <unistd.h>

#include <algorithm>

#include "support/TempFolder.h"

extern char** environ;

namespace cctest {

std::string ChildrenTemporaryFolder() {
    static const TempFolder folder;
    return folder.path().substr(0, folder.path().size() - 1);
}

pid_t StartChildTest(const std::string& test, const std::vector<std::string>& addedEnvironment,
                     const std::vector<std::string>& removedNames) {
    std::vector<std::string> args = {"/proc/self/exe", "--gtest_filter=" + test, "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env = {"TMPDIR=" + ChildrenTemporaryFolder()};
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        // The list already begins with the children's own TMPDIR; the inherited one would be a
        // duplicate.
        if (name == "TMPDIR") continue;
        if (std::find(removedNames.begin(), removedNames.end(), name) == removedNames.end()) env.push_back(entry);
    }
    env.insert(env.end(), addedEnvironment.begin(), addedEnvironment.end());
    // Built before the fork: the child only calls execve.
    std::vector<char*> argv;
    // These pointers reach into the strings of args, which must not change or go before execve.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execve("/proc/self/exe", argv.data(), envp.data());
        // Reached only if execve fails: the caller still gets a pid, and waiting on it shows
        // status 127.
        _exit(127);
    }
    return pid;
}

}  // namespace cctest
