/*
 * Puts a buffer on each side of a client socket for the HTTP server. Reads are served from the
 * input buffer, refilled by one recv when it runs empty; writes gather in the output until Flush,
 * a large amount or the next refill sends them. Waiting goes through Wait, which polls the socket.
 * The deadline from StartRequest limits AwaitRequest and the reads, and stays in force until the
 * next StartRequest.
 */
#include "ConnectionStream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace gameserver {

namespace {

constexpr size_t kBufferBytes = 4096;
// A longer reply (a drawing, a streamed file) leaves in pieces of about this size.
constexpr size_t kOutputBytes = 64 * 1024;
// How often a wait for the next request looks whether the server stops.
constexpr std::chrono::milliseconds kStopCheck{10};

void NameOf(const sockaddr_storage& address, socklen_t length, std::string& ip, int& port) {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof(host), service,
                    sizeof(service), NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return;
    }
    ip = host;
    port = std::atoi(service);
}

}  // namespace

// The stream does not own the socket: the class has no destructor that closes it, so closing is
// left to the caller.
ConnectionStream::ConnectionStream(int socket, std::chrono::microseconds readTimeout,
                                   std::chrono::microseconds writeTimeout)
    : _socket(socket), _readTimeout(readTimeout), _writeTimeout(writeTimeout), _buffer(kBufferBytes) {}

void ConnectionStream::StartRequest(Clock::time_point deadline) {
    _deadline = deadline;
}

bool ConnectionStream::AwaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& stopping) {
    // The last recv may already have brought the start of the next request, which poll on the
    // socket would not show.
    if (_bufferStart < _bufferEnd) return true;
    const Clock::time_point end = std::min(_deadline, Clock::now() + idle);
    while (!stopping()) {
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - Clock::now());
        if (left.count() <= 0) return false;
        // An idle time of 25 ms is waited in slices of about 10, 10 and 5 ms, with stopping()
        // asked before each. A closed connection also counts as ready here, and the read that
        // follows reports it.
        if (Wait(POLLIN, std::min<std::chrono::microseconds>(left, kStopCheck), _deadline)) return true;
    }
    return false;
}

bool ConnectionStream::Wait(short events, std::chrono::microseconds timeout,
                            Clock::time_point deadline) const {
    if (deadline != Clock::time_point::max()) {
        timeout =
            std::min(timeout, std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()));
    }
    // A passed deadline makes the timeout negative, which poll would take as waiting without
    // limit.
    if (timeout.count() <= 0) return false;
    pollfd watched{_socket, events, 0};
    // Rounds up, so 1500 microseconds wait 2 ms. Rounded down, the last part of a millisecond
    // would become 0 and AwaitRequest would spin.
    const int milliseconds = static_cast<int>((timeout.count() + 999) / 1000);
    int ready = 0;
    do {
        ready = poll(&watched, 1, milliseconds);
    } while (ready < 0 && errno == EINTR);
    // Hang-up and error count as ready so that the next recv or send reports them at once instead
    // of after the timeout.
    return ready > 0 && (watched.revents & (events | POLLHUP | POLLERR)) != 0;
}

bool ConnectionStream::is_readable() const {
    return _bufferStart < _bufferEnd || Wait(POLLIN, _readTimeout, _deadline);
}

bool ConnectionStream::is_writable() const {
    // The deadline bounds the arrival of a request, not the reply to it.
    return Wait(POLLOUT, _writeTimeout, Clock::time_point::max());
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
    if (_bufferStart == _bufferEnd) {
        // The client may wait for what was written (an interim "100 Continue") before it sends more.
        if (!Flush()) return -1;
        if (!is_readable()) return -1;
        ssize_t received = 0;
        do {
            received = recv(_socket, _buffer.data(), _buffer.size(), 0);
        } while (received < 0 && errno == EINTR);
        // Gives 0 when the client closed and -1 on an error; the buffer stays empty.
        if (received <= 0) return received;
        _bufferStart = 0;
        _bufferEnd = static_cast<size_t>(received);
    }
    // May give fewer bytes than asked: with 300 buffered, reads of 200 return 200 and then 100.
    const size_t count = std::min(size, _bufferEnd - _bufferStart);
    std::memcpy(ptr, _buffer.data() + _bufferStart, count);
    _bufferStart += count;
    return static_cast<ssize_t>(count);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
    _output.append(ptr, size);
    if (_output.size() >= kOutputBytes && !Flush()) return -1;
    // Held bytes count as written, so a failed send shows at a later Flush, write or read.
    return static_cast<ssize_t>(size);
}

bool ConnectionStream::Flush() {
    size_t done = 0;
    while (done < _output.size()) {
        if (!is_writable()) break;
        ssize_t sent = 0;
        do {
            // send may take just a part, so the loop goes on from done, with a new write timeout
            // for each round. MSG_NOSIGNAL turns a closed connection into an error instead of a
            // SIGPIPE, which by default ends the process.
            sent = send(_socket, _output.data() + done, _output.size() - done, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
        if (sent <= 0) break;
        done += static_cast<size_t>(sent);
    }
    const bool whole = done == _output.size();
    // The output is dropped even after a failure, so the unsent rest of a reply is lost and the
    // connection cannot go on after false.
    _output.clear();
    return whole;
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getpeername(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        NameOf(address, length, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
    sockaddr_storage address{};
    socklen_t length = sizeof(address);
    if (getsockname(_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        NameOf(address, length, ip, port);
}

}  // namespace gameserver
