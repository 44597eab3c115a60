#include "ServerChild.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPollMilliseconds = 20;
constexpr int kStopGraceMilliseconds = 3000;
const char kPortLine[] = "listening on port ";
const char kLoopbackPrefix[] = "http://127.0.0.1:";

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

// Runs in the child between fork and exec: only async-signal-safe calls. The server keeps the folder's
// lock open, so that the folder stays taken until both the game and its server have ended.
[[noreturn]] void execServer(const std::vector<const char*>& argv, int logFd, int lockFd, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died before the signal was armed.
    if (getppid() != parent) _exit(1);
    fcntl(lockFd, F_SETFD, 0);
    dup2(logFd, STDOUT_FILENO);
    dup2(logFd, STDERR_FILENO);
    close(logFd);
    execv(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
}

// The server's arguments, with an "--experiment" for each "name=variant" word of CC_SERVER_EXPERIMENTS
// (what `make run EXPERIMENTS=...` passes). Made before the fork: the child may not allocate.
std::vector<std::string> serverArguments(const std::string& program, const std::string& database) {
    std::vector<std::string> arguments = {program, "--host", "127.0.0.1", "--port", "0", "--db", database};
    // CC_SERVER_NOTIFICATIONS names another "notifications" configuration (make run QUICK_REMINDERS=1).
    const char* notifications = std::getenv("CC_SERVER_NOTIFICATIONS");
    if (notifications != nullptr && notifications[0] != '\0') {
        arguments.push_back("--notifications");
        arguments.push_back(notifications);
    }
    // CC_SERVER_EVENT names another events document, or "off" for none (make run EVENT=off).
    const char* event = std::getenv("CC_SERVER_EVENT");
    if (event != nullptr && event[0] != '\0') {
        arguments.push_back("--event");
        arguments.push_back(event);
    }
    // CC_SERVER_SOCIAL_GRAPH names the loopback social network's test users (make run passes them).
    const char* graph = std::getenv("CC_SERVER_SOCIAL_GRAPH");
    if (graph != nullptr && graph[0] != '\0') {
        arguments.push_back("--social-graph");
        arguments.push_back(graph);
    }
    // CC_SERVER_CHALLENGE names the folder of the weekly challenge the server offers (what `make run`
    // records).
    const char* challenge = std::getenv("CC_SERVER_CHALLENGE");
    if (challenge != nullptr && challenge[0] != '\0') {
        arguments.push_back("--challenge");
        arguments.push_back(challenge);
    }
    const char* experiments = std::getenv("CC_SERVER_EXPERIMENTS");
    std::istringstream words(experiments != nullptr ? experiments : "");
    for (std::string word; words >> word;) {
        if (word.find('=') == std::string::npos) continue;
        arguments.push_back("--experiment");
        arguments.push_back(word);
    }
    return arguments;
}

bool reaped(pid_t pid) {
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == pid;
}

// The port of the loopback address a URL file names; 0 when it names none.
int portInURLFile(const std::string& text) {
    if (text.compare(0, sizeof(kLoopbackPrefix) - 1, kLoopbackPrefix) != 0) return 0;
    const int port = std::atoi(text.c_str() + sizeof(kLoopbackPrefix) - 1);
    return port > 0 && port < 65536 ? port : 0;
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

ServerChild::Outcome ServerChild::Start(const std::string& program, const std::string& folder,
                                        int waitMilliseconds) {
    Stop();
    _folder = folder;
    switch (lockFolder()) {
        case FolderLock::HeldByAnother:
            return useShared(waitMilliseconds);
        case FolderLock::Unavailable:
            return isExecutable(program) ? Outcome::NotListening : Outcome::ProgramMissing;
        case FolderLock::Taken:
            break;
    }
    const Outcome outcome =
        isExecutable(program) ? startOwn(program, waitMilliseconds) : Outcome::ProgramMissing;
    if (outcome != Outcome::Started) unlockFolder();
    return outcome;
}

ServerChild::FolderLock ServerChild::lockFolder() {
    const std::string path = _folder + "/" + kLockName;
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A folder that cannot hold the lock cannot hold the database either.
    if (fd < 0) return FolderLock::Unavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return held ? FolderLock::HeldByAnother : FolderLock::Unavailable;
    }
    _lockFd = fd;
    return FolderLock::Taken;
}

void ServerChild::unlockFolder() {
    if (_lockFd >= 0) close(_lockFd);
    _lockFd = -1;
}

ServerChild::Outcome ServerChild::startOwn(const std::string& program, int waitMilliseconds) {
    const int logFd = open(LogPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (logFd < 0) return Outcome::NotListening;
    const off_t logStart = lseek(logFd, 0, SEEK_END);
    const std::string database = _folder + "/" + kDatabaseName;
    const std::vector<std::string> arguments = serverArguments(program, database);
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) execServer(argv, logFd, _lockFd, parent);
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
    // Written beside and renamed over, so that another game never reads half an address.
    const std::string partial = URLFilePath() + ".partial";
    std::ofstream(partial, std::ios::trunc) << BaseURL() << "\n";
    std::rename(partial.c_str(), URLFilePath().c_str());
    return Outcome::Started;
}

// The owner writes the URL file only once its server listens: wait for it as long as for a server of
// our own.
ServerChild::Outcome ServerChild::useShared(int waitMilliseconds) {
    for (int waited = 0; waited < waitMilliseconds; waited += kPollMilliseconds) {
        _port = portInURLFile(readWhole(URLFilePath()));
        if (_port > 0 && IsReachable(BaseURL())) return Outcome::Shared;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    _port = 0;
    return Outcome::NotListening;
}

void ServerChild::Stop() {
    if (_pid > 0) {
        // Nobody may find the address of a server that is going away.
        removeOwnURLFile();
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
    }
    unlockFolder();
    _pid = -1;
    _port = 0;
}

void ServerChild::removeOwnURLFile() const {
    if (portInURLFile(readWhole(URLFilePath())) == _port) std::remove(URLFilePath().c_str());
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
