// The server holds what it writes until the reply is whole, so that a reply leaves in one send; what it
// holds must still reach a client that waits for it before sending more.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "GameServerFixture.h"

namespace {

using namespace gameservertest;

// Only a guard against a hang: every reply is expected long before.
constexpr std::chrono::seconds kReplyGuard{30};

// One connection to the server, written and read by hand.
class HandConnection {
public:
    explicit HandConnection(int port) : _socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    ~HandConnection() { close(_socket); }
    HandConnection(const HandConnection&) = delete;
    HandConnection& operator=(const HandConnection&) = delete;

    void Send(const std::string& text) {
        EXPECT_EQ(send(_socket, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
    }

    // Everything received up to and including the first occurrence of the end mark; what came after it
    // stays for the next call. Empty when the mark did not come.
    std::string ReceiveThrough(const std::string& end) {
        size_t found = std::string::npos;
        while ((found = _received.find(end)) == std::string::npos && ReceiveMore()) {
        }
        if (found == std::string::npos) return "";
        const std::string through = _received.substr(0, found + end.size());
        _received.erase(0, through.size());
        return through;
    }

    // One whole reply: its head and the body of its Content-Length.
    std::string ReceiveReply() {
        std::string reply = ReceiveThrough("\r\n\r\n");
        const size_t length = reply.find("Content-Length: ");
        if (length == std::string::npos) return reply;
        const size_t bodyBytes = std::stoul(reply.substr(length + 16));
        while (_received.size() < bodyBytes && ReceiveMore()) {
        }
        reply += _received.substr(0, bodyBytes);
        _received.erase(0, bodyBytes);
        return reply;
    }

private:
    bool ReceiveMore() {
        pollfd watched{_socket, POLLIN, 0};
        if (poll(&watched, 1, static_cast<int>(std::chrono::milliseconds(kReplyGuard).count())) != 1)
            return false;
        char bytes[4096];
        const ssize_t count = recv(_socket, bytes, sizeof(bytes), 0);
        if (count <= 0) return false;
        _received.append(bytes, static_cast<size_t>(count));
        return true;
    }

    int _socket;
    std::string _received;
};

using KeptAliveConnectionTest = GameServerFixture;

TEST_F(KeptAliveConnectionTest, RepliesComeWholeAndAClientWaitingToSendItsBodyIsAnsweredFirst) {
    const Login login = CreateAccount("hand%40x.test");
    HandConnection connection(port);
    const std::string time = "GET /mobile_controller/server_time" + Signed() + " HTTP/1.1\r\nHost: x\r\n\r\n";
    connection.Send(time);
    const std::string first = connection.ReceiveReply();
    EXPECT_NE(first.find("\"ts\":1234567890"), std::string::npos) << first;

    // The body follows only once the server has said it wants it.
    const std::string create = "POST /mobile_controller/blob/create" + Plain() +
                               "key=" + std::to_string(login.userId) +
                               "%3Ahand&bucket=&session_id=" + login.session +
                               " HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n"
                               "Expect: 100-continue\r\n\r\n";
    connection.Send(create);
    EXPECT_EQ(connection.ReceiveThrough("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    connection.Send("drawn");
    const std::string created = connection.ReceiveReply();
    EXPECT_NE(created.find("\"success\":true"), std::string::npos) << created;

    connection.Send("GET /mobile_controller/blob/read" + Plain() + "key=" + std::to_string(login.userId) +
                    "%3Ahand&bucket=&session_id=" + login.session + " HTTP/1.1\r\nHost: x\r\n\r\n");
    const std::string read = connection.ReceiveReply();
    EXPECT_EQ(read.substr(read.size() - 5), "drawn") << read;
}

}  // namespace
