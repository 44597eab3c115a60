#pragma once

#include <httplib.h>
// The resolver headers httplib brings in define DELETE.
#undef DELETE

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace gameserver {

// One client connection as the HTTP server reads and writes it. Each wait for the client is bounded
// by a timeout, and the reading of one request as a whole by a deadline: a client that sends a byte
// now and then meets every timeout but not the deadline. What the server writes is held until Flush
// (or until the server reads again), so that the header lines and the body of a reply leave in one
// send: a reply in two small sends made the client's delayed acknowledgement hold up the second.
class ConnectionStream : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    ConnectionStream(int socket, std::chrono::microseconds readTimeout,
                     std::chrono::microseconds writeTimeout);

    // The next request must have arrived whole by the deadline.
    void StartRequest(Clock::time_point deadline);
    // Waits for the first bytes of the next request; false when none came within the idle time or
    // before the deadline, or when stopping() says the server stops.
    bool AwaitRequest(std::chrono::milliseconds idle, const std::function<bool()>& stopping);
    // Sends everything written and not yet sent; false when the client takes it too slowly or is gone.
    bool Flush();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return _socket; }

private:
    // Waits for the socket to become ready for events, at most the timeout and never past the
    // deadline (max: none).
    bool Wait(short events, std::chrono::microseconds timeout, Clock::time_point deadline) const;

    int _socket;
    std::chrono::microseconds _readTimeout;
    std::chrono::microseconds _writeTimeout;
    Clock::time_point _deadline = Clock::time_point::max();
    // Bytes received and not yet read: the server reads header lines a byte at a time.
    std::vector<char> _buffer;
    size_t _bufferStart = 0;
    size_t _bufferEnd = 0;
    // Written and not yet sent.
    std::string _output;
};

}  // namespace gameserver
