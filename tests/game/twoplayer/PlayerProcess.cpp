#include "PlayerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

extern char** environ;

namespace gametest {

PlayerProcess::PlayerProcess(const std::string& program, const std::map<std::string, std::string>& env) {
    // The client's input is a socket rather than a pipe: a write to a client that has ended then fails
    // instead of raising the signal that would end this program with it. Neither end leaks into the
    // players started later, so that each client sees its input close when this program ends.
    int in[2];
    int out[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return;
    }
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (env.count(name) == 0) entries.push_back(entry);
    }
    for (const auto& [name, value] : env) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=PlayerClient.Serve";
    std::string brief = "--gtest_brief=1";
    std::string path = program;
    std::vector<char*> argv = {path.data(), filter.data(), brief.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        return;
    }
    _pid = pid;
    _toChild = in[1];
    _fromChild = out[0];
}

PlayerProcess::~PlayerProcess() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_toChild >= 0) close(_toChild);
    if (_fromChild >= 0) close(_fromChild);
}

std::string PlayerProcess::Call(const std::string& command) {
    if (_pid <= 0) return "fail no answer";
    const std::string line = command + "\n";
    if (send(_toChild, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
        return "fail no answer";
    // The client prints its test framework's lines too: the answer is the first line that starts
    // with "ok" or "fail".
    for (;;) {
        const size_t end = _buffer.find('\n');
        if (end != std::string::npos) {
            std::string answer = _buffer.substr(0, end);
            _buffer.erase(0, end + 1);
            if (answer.rfind("ok", 0) == 0 || answer.rfind("fail", 0) == 0) return answer;
            // The client's own log, for the report of a failed run (CC_TWOPLAYER_ECHO=1).
            static const bool echo = std::getenv("CC_TWOPLAYER_ECHO") != nullptr;
            if (echo) std::cerr << "[" << _pid << "] " << answer << "\n";
            continue;
        }
        char chunk[4096];
        const ssize_t n = read(_fromChild, chunk, sizeof chunk);
        if (n <= 0) return "fail no answer";
        _buffer.append(chunk, static_cast<size_t>(n));
    }
}

int PlayerProcess::Quit() {
    if (_pid <= 0) return -1;
    const std::string line = "quit\n";
    (void)!send(_toChild, line.data(), line.size(), MSG_NOSIGNAL);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool PlayerProcess::Kill() {
    if (_pid <= 0) return false;
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
    _pid = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace gametest
