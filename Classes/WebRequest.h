#pragma once

#include <vector>

namespace cocos2d {
namespace network {
class HttpClient;
class HttpResponse;
}  // namespace network
}  // namespace cocos2d

// Sends the game's HTTP requests through the engine's HTTP client and hands every answer, whatever
// its status, to the request's handler on the main thread. A request whose connection fails is sent
// again, at most 6 times in all; after the last failure the handler hears kNoReplyStatus, so that no
// caller waits for ever. When nothing is outstanding any more, the lazy request queue may send.
//
// Get and Post may be called from any thread.
class WebRequest {
public:
    // The status a handler receives when the request ended without a reply.
    static constexpr unsigned kNoReplyStatus = 0xDEADBEEF;
    static constexpr int kMaxResends = 5;

    class IResponseHandler {
    public:
        virtual ~IResponseHandler() = default;
        // userData is always null. response is null when the request was never sent.
        virtual void HandleWebResponse(const void* userData, const char* url, unsigned status,
                                       std::vector<char>* body, cocos2d::network::HttpResponse* response) = 0;
    };

    // Accepted for callers that pass one; no request headers are set.
    class ISetHeaderHandler {
    public:
        virtual ~ISetHeaderHandler() = default;
    };

    // Both copy the URL (and body) at once and return the request's handle; userData is not used.
    // handleOut, when given, receives the handle before the request goes out: a caller on another
    // thread must not write to a handler the main thread may already be answering and deleting.
    static int Get(const char* url, IResponseHandler* handler, const void* userData,
                   int* handleOut = nullptr);
    static int Post(const char* url, const unsigned char* body, int length, IResponseHandler* handler,
                    const void* userData, ISetHeaderHandler* headerHandler, int* handleOut = nullptr);
    static bool anyPendingRequests();
    static void onHttpRequestCompleted(cocos2d::network::HttpClient* client,
                                       cocos2d::network::HttpResponse* response);
};
