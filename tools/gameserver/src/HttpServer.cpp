#include "HttpServer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ConnectionStream.h"

namespace gameserver {

bool HttpServer::process_and_close_socket(socket_t sock) {
    // Each reply leaves in one send (ConnectionStream), so nothing is gained by waiting to fill a
    // segment; with the wait, a reply that came in two sends sat out the client's delayed acknowledgement.
    const int on = 1;
    setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    ConnectionStream stream(
        sock, std::chrono::seconds(read_timeout_sec_) + std::chrono::microseconds(read_timeout_usec_),
        std::chrono::seconds(write_timeout_sec_) + std::chrono::microseconds(write_timeout_usec_));
    const auto stopping = [this] { return svr_sock_ == INVALID_SOCKET; };
    bool ok = false;
    // A kept-alive connection serves a few requests in turn, each with its own deadline that starts
    // when the server begins to wait for it.
    for (size_t left = keep_alive_max_count_; left > 0; --left) {
        stream.StartRequest(ConnectionStream::Clock::now() + _arrivalLimit);
        if (!stream.AwaitRequest(std::chrono::seconds(keep_alive_timeout_sec_), stopping)) break;
        bool closed = false;
        ok = process_request(stream, left == 1, closed, nullptr);
        // A failed request may still have written its error reply, or the start of one.
        const bool sent = stream.Flush();
        if (!ok || closed || !sent) break;
    }
    shutdown(sock, SHUT_RDWR);
    close(sock);
    return ok;
}

}  // namespace gameserver
