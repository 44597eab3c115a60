#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace gametest {

// A loopback port in front of a server: it resets the first connections the moment they arrive, as a
// network that refuses them, and relays each later one to the server, byte for byte in both ways.
// Connections are taken one at a time.
class ConnectionGate {
public:
    explicit ConnectionGate(int serverPort) : _serverPort(serverPort) {
        _listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(0);
        bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        listen(_listener, 8);
        _thread = std::thread([this] { Run(); });
    }
    ~ConnectionGate() {
        _stop = true;
        _thread.join();
        close(_listener);
    }
    ConnectionGate(const ConnectionGate&) = delete;
    ConnectionGate& operator=(const ConnectionGate&) = delete;

    std::string BaseURL() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    // The next connections to reset.
    void Refuse(int connections) { _refusalsLeft = connections; }
    int Refused() const { return _refused; }

    int port = 0;

private:
    static sockaddr_in Loopback(int portNumber) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(portNumber));
        return address;
    }

    void Run() {
        pollfd entry{_listener, POLLIN, 0};
        while (!_stop) {
            if (poll(&entry, 1, 20) <= 0) continue;
            const int connection = accept(_listener, nullptr, nullptr);
            if (connection < 0) continue;
            if (_refusalsLeft > 0) {
                --_refusalsLeft;
                ++_refused;
                // Closing with a zero linger time resets the connection instead of ending it.
                const linger reset{1, 0};
                setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof(reset));
            } else {
                Relay(connection);
            }
            close(connection);
        }
    }

    void Relay(int client) {
        const int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = Loopback(_serverPort);
        if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0)
            Pump(client, server);
        close(server);
    }

    // Copies both ways until both sides have finished sending.
    void Pump(int client, int server) {
        const int fds[2] = {client, server};
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        bool open[2] = {true, true};
        while (!_stop && (open[0] || open[1])) {
            if (poll(ends, 2, 20) <= 0) continue;
            for (int side = 0; side < 2; ++side) {
                if (!open[side] || (ends[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                const int other = fds[1 - side];
                char chunk[4096];
                const ssize_t got = recv(fds[side], chunk, sizeof(chunk), 0);
                if (got <= 0) {
                    open[side] = false;
                    ends[side].fd = -1;
                    shutdown(other, SHUT_WR);
                    continue;
                }
                send(other, chunk, static_cast<size_t>(got), MSG_NOSIGNAL);
            }
        }
    }

    int _serverPort;
    int _listener = -1;
    std::atomic<int> _refusalsLeft{0};
    std::atomic<int> _refused{0};
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

}  // namespace gametest
