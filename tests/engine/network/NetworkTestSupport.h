#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// The resolver headers httplib brings in define DELETE, which is also a request type's name.
#undef DELETE

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "support/WaitBudget.h"

namespace cctest {

// An HTTP server on 127.0.0.1 at a port of the system's choosing, for one test.
class LoopbackServer {
public:
    static constexpr int kThreads = 16;

    LoopbackServer() {
        server.new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
    }
    ~LoopbackServer() { stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Call after adding the handlers.
    void start() {
        port = server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is ignored until the server runs.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        server.stop();
        if (_thread.joinable()) _thread.join();
    }
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
        return "http://" + host + ":" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = 0;

private:
    std::thread _thread;
};

// A socket bound to a loopback port; with listening, connections are accepted by the system and then
// never answered.
class SilentSocket {
public:
    explicit SilentSocket(bool listening) {
        _fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(_fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (listening) listen(_fd, 8);
    }
    ~SilentSocket() { close(); }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    void close() {
        if (_fd >= 0) ::close(_fd);
        _fd = -1;
    }
    int fd() const { return _fd; }

    int port = 0;

private:
    int _fd = -1;
};

// A loopback server that reads each request's head and lets the test write the raw reply, one
// connection at a time: for servers that misbehave in ways a server library would not allow.
class RawServer {
public:
    // Gets the request head (up to the blank line) and the connection, which is closed afterwards.
    // `stopping` turns true when the server is being destroyed.
    using Handler =
        std::function<void(const std::string& head, int connection, const std::atomic<bool>& stopping)>;

    explicit RawServer(Handler handler) : _socket(true), _handler(std::move(handler)) {
        _thread = std::thread([this] { run(); });
    }
    ~RawServer() {
        _stop = true;
        _thread.join();
    }
    RawServer(const RawServer&) = delete;
    RawServer& operator=(const RawServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(_socket.port) + path;
    }

    // Writes all the bytes, or fewer when the peer has gone.
    static bool sendAll(int connection, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<size_t>(n);
        }
        return true;
    }

private:
    // Waits for the socket to be readable while checking for the end.
    bool readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        while (!_stop) {
            if (poll(&entry, 1, 20) > 0) return true;
        }
        return false;
    }

    void run() {
        while (readable(_socket.fd())) {
            const int connection = accept(_socket.fd(), nullptr, nullptr);
            if (connection < 0) continue;
            std::string head;
            char chunk[1024];
            while (head.find("\r\n\r\n") == std::string::npos && readable(connection)) {
                const ssize_t got = recv(connection, chunk, sizeof(chunk), 0);
                if (got <= 0) break;
                head.append(chunk, static_cast<size_t>(got));
            }
            if (head.find("\r\n\r\n") != std::string::npos) _handler(head, connection, _stop);
            ::close(connection);
        }
    }

    SilentSocket _socket;
    Handler _handler;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

// Runs main-thread frames with a scripted 1/60 s step until the condition holds; other threads get a
// moment between frames. Without a limit the frames go on until the wait budget (support/WaitBudget.h)
// has passed on the wall clock; a limit is game time the condition must hold within. False when the
// bound is reached first.
inline constexpr int kUntilDone = -1;
inline bool pumpUntil(const std::function<bool()>& done, int maxFrames = kUntilDone) {
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    const auto deadline = std::chrono::steady_clock::now() + kWaitBudget;
    for (int frame = 0; maxFrames == kUntilDone ? std::chrono::steady_clock::now() < deadline : frame < maxFrames;
         ++frame) {
        scheduler->update(1.0f / 60.0f);
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// A few more frames, for checking that nothing else arrives.
inline void pumpFrames(int frames) {
    if (frames > 0) pumpUntil([] { return false; }, frames);
}

}  // namespace cctest
