#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "base/Vector.h"
#include "network/HttpCookie.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace cocos2d {

class Scheduler;

namespace network {

// The process-wide HTTP client. Requests run one at a time, in the order sent, on one network
// thread; each completion is handed to the request's callback on the main thread.
class HttpClient {
public:
    static HttpClient* getInstance();

    // Queues the request (retaining it until its callback has returned); null is ignored.
    void send(HttpRequest* request);

    // Whether a request sent is still queued or under way on the network thread; one whose reply waits
    // for its callback on the main thread is out no more. Any thread.
    bool hasRequestsOut() const { return _requestsOut.load() > 0; }

    // Seconds allowed for connecting, and for a stretch in which no data moves.
    void setTimeoutForConnect(int value);
    int getTimeoutForConnect();
    // Kept for callers that set it; no transfer uses it (the request time limit below bounds a transfer).
    void setTimeoutForRead(int value);
    int getTimeoutForRead();

    // Seconds one request may take in all, however steadily its data moves; 60 unless changed. A
    // server that trickles would otherwise hold the single network thread.
    void setTimeoutForRequest(int value);
    int getTimeoutForRequest();
    // Bytes a response body may hold; 64 MiB unless changed. A larger one fails the request.
    void setMaxResponseSize(size_t value);
    size_t getMaxResponseSize();

    // Turns the cookie jar on: cookies that replies set are kept and sent back to matching hosts,
    // and the jar is written to this file when the client shuts down.
    void enableCookies(const std::string& cookieFile);
    std::string getCookieFilename();
    // Forgets every cookie received so far; the cookie file, if any, is left as it is.
    void clearCookies();

    virtual ~HttpClient();

private:
    static constexpr size_t kResponseMessageSize = 256;

    HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    bool lazyInitThreadSemphore();
    void networkThread();
    void processResponse(HttpResponse* response, char* responseMessage);
    void dispatchResponseCallbacks();
    void followCurrentDirector();
    std::string cookieFor(const std::string& url);
    void keepCookies(const std::vector<std::string>& setCookies, const std::string& url);

    bool _isInited = false;

    int _timeoutForConnect = 30;
    std::mutex _timeoutForConnectMutex;
    int _timeoutForRead = 60;
    std::mutex _timeoutForReadMutex;
    int _timeoutForRequest = 60;
    size_t _maxResponseSize = 64 * 1024 * 1024;
    std::mutex _limitsMutex;

    // The scheduler replies are posted to (held): that of the director that sent the latest request.
    Scheduler* _scheduler = nullptr;
    // Posts made and not yet run; made again when the client moves to another director's scheduler.
    size_t _waitingDispatches = 0;
    std::mutex _schedulerMutex;

    Vector<HttpRequest*> _requestQueue;
    std::mutex _requestQueueMutex;
    Vector<HttpResponse*> _responseQueue;
    std::atomic<size_t> _requestsOut{0};
    std::mutex _responseQueueMutex;

    std::string _cookieFilename;
    std::mutex _cookieFileMutex;
    HttpCookie* _cookie = nullptr;

    std::condition_variable _sleepCondition;

    // Written only by the network thread; error texts pass through it.
    char _responseMessage[kResponseMessageSize] = {};
};

}  // namespace network
}  // namespace cocos2d
