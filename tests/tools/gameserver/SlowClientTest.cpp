// Clients that send their requests a byte at a time are cut off once a request has taken too long to
// arrive, so that they cannot keep every worker of the server from ordinary requests.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

// Connections that send the head of a request that never ends, one byte each tick, on a thread of
// their own until they are destroyed.
class TricklingClients {
public:
    TricklingClients(int port, int count) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int i = 0; i < count; ++i) {
            const int connection = ::socket(AF_INET, SOCK_STREAM, 0);
            EXPECT_EQ(connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            _sockets.push_back(connection);
        }
        _thread = std::thread([this] { Trickle(); });
    }
    ~TricklingClients() {
        _stop = true;
        _thread.join();
        for (const int connection : _sockets) close(connection);
    }
    TricklingClients(const TricklingClients&) = delete;
    TricklingClients& operator=(const TricklingClients&) = delete;

    // How many connections the server has closed; waits for each at most the hang guard.
    int ClosedByServer(std::chrono::milliseconds guard) const {
        int closed = 0;
        for (const int connection : _sockets) {
            pollfd watched{connection, POLLIN, 0};
            char byte = 0;
            if (poll(&watched, 1, static_cast<int>(guard.count())) == 1 && recv(connection, &byte, 1, 0) <= 0)
                ++closed;
        }
        return closed;
    }

private:
    void Trickle() {
        const std::string head = "GET /mobile_controller/server_time HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        for (size_t tick = 0; !_stop; ++tick) {
            const char byte = tick < head.size() ? head[tick] : 'a';
            for (const int connection : _sockets) send(connection, &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    std::vector<int> _sockets;
    std::atomic<bool> _stop{false};
    std::thread _thread;
};

class SlowClientTest : public GameServerFixture {
protected:
    void Configure(gameserver::Options& options) override {
        options.requestArrivalLimit = std::chrono::milliseconds(300);
    }
};

// Only a guard against a hang: the request is expected long before.
constexpr std::chrono::seconds kHangGuard{30};

TEST_F(SlowClientTest, AnOrdinaryRequestIsAnsweredWhileTwelveClientsTrickle) {
    const TricklingClients tricklers(port, 12);
    httplib::Client ordinary("127.0.0.1", port);
    ordinary.set_read_timeout(kHangGuard);
    const auto reply = ordinary.Get(("/mobile_controller/server_time" + Signed()).c_str());
    ASSERT_TRUE(reply);
    const rapidjson::Document time = Parse(reply);
    ASSERT_TRUE(time.IsObject());
    EXPECT_EQ(time["ts"].GetInt64(), 1234567890);
    EXPECT_EQ(tricklers.ClosedByServer(kHangGuard), 12);
}

}  // namespace
