#include "ServerChild.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kStopGraceMilliseconds = 3000;
const char kPortLine[] = "listening on port ";

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isExecutable(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execServer(const std::string& program, const std::string& database, int logFd, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the signal was armed.
    if (getppid() != parent) _exit(1);
    dup2(logFd, STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    close(logFd);
    const char* argv[] = {program.c_str(), "--host", "127.0.0.1", "--port", "0", "--db", database.c_str(), nullptr};
    execv(program.c_str(), const_cast<char* const*>(argv));
    _exit(127);
}

bool reaped(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

ServerChild::~ServerChild() {
    Stop();
}

int ServerChild::PortInLog(const std::string& logText) {
    const size_t at = logText.rfind(kPortLine);
    if (at == std::string::npos) return 0;
    const size_t end = logText.find('\n', at);
    if (end == std::string::npos) return 0;
    const int port = std::atoi(logText.c_str() + at + sizeof(kPortLine) - 1);
    return port > 0 && port < 65536 ? port : 0;
}

ServerChild::Outcome ServerChild::Start(const std::string& program, const std::string& folder, int waitMilliseconds) {
    Stop();
    _folder = folder;
    if (!isExecutable(program)) return Outcome::ProgramMissing;
    const int logFd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) return Outcome::NotListening;
    const off_t logStart = lseek(logFd, 0, SEEK_END);
    const std::string database = folder + "/" + kDatabaseName;
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) execServer(program, database, logFd, parent);
    close(logFd);
    if (pid < 0) return Outcome::NotListening;
    _pid = pid;
    for (int waited = 0; waited < waitMilliseconds; waited += kPollMilliseconds) {
        const std::string log = readWhole(LogPath());
        _port = PortInLog(log.size() > static_cast<size_t>(logStart) ? log.substr(logStart) : "");
        if (_port > 0) break;
        if (reaped(_pid)) {
            _pid = -1;
            return Outcome::NotListening;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    if (_port == 0) {
        Stop();
        return Outcome::NotListening;
    }
    std::ofstream(URLFilePath(), std::ios::trunc) << BaseURL() << "\n";
    return Outcome::Started;
}

void ServerChild::Stop() {
    if (_pid <= 0) return;
    kill(_pid, SIGTERM);
    bool ended = false;
    for (int waited = 0; !ended && waited < kStopGraceMilliseconds; waited += kPollMilliseconds) {
        ended = reaped(_pid);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    if (!ended) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    // The URL names a server that no longer runs.
    std::remove(URLFilePath().c_str());
    _pid = -1;
    _port = 0;
}

std::string ServerChild::BaseURL() const {
    return "http://127.0.0.1:" + std::to_string(_port) + "/";
}

bool ServerChild::IsReachable(const std::string& url) {
    const std::string prefix = "http://";
    if (url.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = url.substr(prefix.size());
    const std::string hostPort = rest.substr(0, rest.find('/'));
    const size_t colon = hostPort.rfind(':');
    const std::string host = colon == std::string::npos ? hostPort : hostPort.substr(0, colon);
    const std::string port = colon == std::string::npos ? "80" : hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) return false;
    bool reachable = false;
    for (addrinfo* a = found; a != nullptr && !reachable; a = a->ai_next) {
        const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        reachable = connect(fd, a->ai_addr, a->ai_addrlen) == 0;
        close(fd);
    }
    freeaddrinfo(found);
    return reachable;
}
