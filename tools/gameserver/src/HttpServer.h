#pragma once

#include <httplib.h>
// The resolver headers httplib brings in define DELETE.
#undef DELETE

#include <chrono>

namespace gameserver {

// The library's HTTP server, with a bound on the time one request may take to arrive whole. Each
// connection holds one worker while it is read; without the bound, a few clients that send a byte
// now and then (and so never meet the read timeout) would hold every worker for as long as they like.
class HttpServer : public httplib::Server {
public:
    void SetArrivalLimit(std::chrono::milliseconds limit) { _arrivalLimit = limit; }

protected:
    bool process_and_close_socket(socket_t sock) override;

private:
    std::chrono::milliseconds _arrivalLimit{10000};
};

}  // namespace gameserver
