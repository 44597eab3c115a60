/*
 * Carries requests from the main thread to a single network thread and brings the replies back.
 * send() retains a request, queues it and wakes the thread; the thread runs the exchange, queues a
 * response and posts one dispatch to the current director's scheduler; that dispatch runs the
 * callback and gives the references back. The queues, the scheduler, the cookie jar and the
 * settings have mutexes of their own, and no method holds two of them at once.
 * followCurrentDirector() must run before a request is queued, so that a finished reply has a
 * scheduler to go to.
 */
#include "network/HttpClient.h"

#include <cstring>
#include <new>
#include <thread>

#include "base/Director.h"
#include "base/Scheduler.h"
#include "network/HttpAsynConnection.h"

namespace cocos2d {
namespace network {

namespace {

HttpClient* s_httpClient = nullptr;

std::string methodText(HttpRequest::Type type) {
    switch (type) {
        case HttpRequest::Type::GET:
            return "GET";
        case HttpRequest::Type::POST:
            return "POST";
        case HttpRequest::Type::PUT:
            return "PUT";
        case HttpRequest::Type::DELETE:
            return "DELETE";
        default:
            return {};
    }
}

// Copies as much of the text as the buffer holds without cutting a UTF-8 sequence in two.
void copyMessage(char* buffer, size_t capacity, const std::string& text) {
    // With room for 256 bytes, a 300-byte text starts at length 255, leaving one byte for the
    // zero; if text[255] is a continuation byte, the length moves back to the start of that
    // character, which is then left out whole.
    size_t length = text.size() < capacity ? text.size() : capacity - 1;
    if (length < text.size()) {
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::string headerText(const HttpAsynConnection& connection) {
    std::string text =
        "HTTP/1.1 " + std::to_string(connection.responseCode()) + " " + connection.statusString() + "\n";
    for (const auto& field : connection.responseHeader()) text += field.first + ": " + field.second + "\n";
    text.pop_back();
    return text;
}

}  // namespace

HttpClient* HttpClient::getInstance() {
    // Made at the first call without a lock, so that call must not race with another; if the
    // allocation fails, null is returned and the next call tries again.
    if (!s_httpClient) s_httpClient = new (std::nothrow) HttpClient();
    return s_httpClient;
}

HttpClient::HttpClient() {
    HttpAsynConnection::initTransport();
}

HttpClient::~HttpClient() {
    if (_cookie && !_cookieFilename.empty()) _cookie->writeFile();
    delete _cookie;
}

// The flag has no lock, so send() belongs on one thread; two at once could each start a network
// thread.
bool HttpClient::lazyInitThreadSemphore() {
    if (_isInited) return true;
    std::thread(&HttpClient::networkThread, this).detach();
    _isInited = true;
    return true;
}

void HttpClient::send(HttpRequest* request) {
    if (!lazyInitThreadSemphore() || !request) return;
    followCurrentDirector();
    // The client's own reference, given back once the callback has returned.
    request->retain();
    {
        std::lock_guard<std::mutex> lock(_requestQueueMutex);
        _requestQueue.pushBack(request);
        // Counted under the queue lock, before the network thread can take the request: its later
        // decrement can then never come first and wrap the unsigned count below zero.
        ++_requestsOut;
    }
    _sleepCondition.notify_one();
}

void HttpClient::networkThread() {
    for (;;) {
        HttpRequest* request = nullptr;
        {
            std::unique_lock<std::mutex> lock(_requestQueueMutex);
            // The predicate is checked before sleeping as well, so a notify sent while the thread
            // was busy isn't lost, and a spurious wake-up goes back to sleep.
            _sleepCondition.wait(lock, [this] { return !_requestQueue.empty(); });
            request = _requestQueue.at(0);
            _requestQueue.erase(0);
        }
        auto* response = new (std::nothrow) HttpResponse(request);
        processResponse(response, _responseMessage);
        {
            std::lock_guard<std::mutex> lock(_responseQueueMutex);
            _responseQueue.pushBack(response);
        }
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (_scheduler) {
            _scheduler->performFunctionInCocosThread([this] { dispatchResponseCallbacks(); });
            ++_waitingDispatches;
        }
        // Out no more once the main thread's next frame hands the reply to its callback.
        --_requestsOut;
    }
}

// The client outlives directors, and a purged director's scheduler never runs again: replies go to the
// scheduler of the director that sent the latest request. Posts still waiting in a scheduler left behind
// are made again in the new one, so every reply gets its callback. The client keeps a reference to the
// scheduler it posts to, so a reply finished after a purge never posts to a freed one.
void HttpClient::followCurrentDirector() {
    Scheduler* current = Director::getInstance()->getScheduler();
    std::lock_guard<std::mutex> lock(_schedulerMutex);
    // The old scheduler is still held, so a new one can't have taken over its address and
    // comparing pointers is enough.
    if (_scheduler == current) return;
    // With two dispatches waiting, two are posted here and the count stays 2, as the two left
    // behind will not run.
    for (size_t i = 0; i < _waitingDispatches; ++i) {
        current->performFunctionInCocosThread([this] { dispatchResponseCallbacks(); });
    }
    current->retain();
    if (_scheduler) _scheduler->release();
    _scheduler = current;
}

void HttpClient::processResponse(HttpResponse* response, char* responseMessage) {
    HttpRequest* request = response->getHttpRequest();
    const HttpRequest::Type type = request->getRequestType();
    HttpAsynConnection::Request exchange;
    exchange.method = methodText(type);
    exchange.url = request->getUrl();
    exchange.headerLines = request->getHeaders();
    if (type == HttpRequest::Type::POST || type == HttpRequest::Type::PUT) {
        // Points at the request's own bytes without copying them; the request outlives the
        // exchange.
        exchange.body = &request->getRequestDataVector();
    }
    exchange.timeoutSeconds = getTimeoutForConnect();
    exchange.totalTimeoutSeconds = getTimeoutForRequest();
    exchange.maxBodySize = getMaxResponseSize();

    exchange.cookie = cookieFor(exchange.url);

    HttpAsynConnection connection;
    connection.startRequest(exchange);

    if (connection.hasConnError()) {
        copyMessage(responseMessage, kResponseMessageSize, connection.connError());
        response->setSucceed(false);
        response->setResponseCode(-1);
        // The response copies the text, so the shared buffer can serve the next request.
        response->setErrorBuffer(responseMessage);
        return;
    }
    if (!connection.responseError().empty()) {
        copyMessage(responseMessage, kResponseMessageSize, connection.responseError());
    }
    keepCookies(connection.responseCookies(), exchange.url);
    const std::string header = headerText(connection);
    // No terminating zero is added, so readers must go by the vector's size.
    const std::vector<char> headerBytes(header.begin(), header.end());
    response->setResponseHeader(&headerBytes);
    std::vector<char> body = connection.takeResponseData();
    response->getResponseData()->swap(body);
    response->setSucceed(true);
    response->setResponseCode(static_cast<long>(connection.responseCode()));
}

// The jar is shared with the main thread (enableCookies, clearCookies), so it is only used under its lock.
std::string HttpClient::cookieFor(const std::string& url) {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    if (_cookieFilename.empty() || !_cookie) return {};
    const CookiesInfo* cookie = _cookie->getMatchCookie(url);
    // The result is built while the lock is held, because the pointer leads into the jar, which
    // another thread may change afterwards.
    return cookie ? cookie->name + "=" + cookie->value : std::string();
}

void HttpClient::keepCookies(const std::vector<std::string>& setCookies, const std::string& url) {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    if (_cookieFilename.empty() || !_cookie) return;
    for (const auto& header : setCookies) {
        CookiesInfo cookie;
        if (HttpCookie::parseSetCookie(header, url, &cookie)) _cookie->updateOrAddCookie(&cookie);
    }
}

void HttpClient::dispatchResponseCallbacks() {
    {
        std::lock_guard<std::mutex> lock(_schedulerMutex);
        if (_waitingDispatches > 0) --_waitingDispatches;
    }
    HttpResponse* response = nullptr;
    {
        std::lock_guard<std::mutex> lock(_responseQueueMutex);
        if (_responseQueue.empty()) return;
        // Taking it out of the queue leaves the reference it was created with.
        response = _responseQueue.at(0);
        _responseQueue.erase(0);
    }
    HttpRequest* request = response->getHttpRequest();
    Ref* target = request->getTarget();
    SEL_HttpResponse selector = request->getSelector();
    // Runs with no lock held, so the callback may itself call send(), which takes the scheduler
    // lock. A function set on the request wins over the target and selector form.
    if (request->getCallback()) {
        request->getCallback()(this, response);
    } else if (target && selector) {
        (target->*selector)(this, response);
    }
    // The response gives back its own hold on the request when it is destroyed; the second release
    // balances the retain in send().
    response->release();
    request->release();
}

void HttpClient::setTimeoutForConnect(int value) {
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    _timeoutForConnect = value;
}

int HttpClient::getTimeoutForConnect() {
    std::lock_guard<std::mutex> lock(_timeoutForConnectMutex);
    return _timeoutForConnect;
}

void HttpClient::setTimeoutForRead(int value) {
    std::lock_guard<std::mutex> lock(_timeoutForReadMutex);
    _timeoutForRead = value;
}

int HttpClient::getTimeoutForRead() {
    std::lock_guard<std::mutex> lock(_timeoutForReadMutex);
    return _timeoutForRead;
}

// Read once when an exchange is set up, so a change applies to later requests and not to the one
// under way.
void HttpClient::setTimeoutForRequest(int value) {
    std::lock_guard<std::mutex> lock(_limitsMutex);
    _timeoutForRequest = value;
}

int HttpClient::getTimeoutForRequest() {
    std::lock_guard<std::mutex> lock(_limitsMutex);
    return _timeoutForRequest;
}

void HttpClient::setMaxResponseSize(size_t value) {
    std::lock_guard<std::mutex> lock(_limitsMutex);
    _maxResponseSize = value;
}

size_t HttpClient::getMaxResponseSize() {
    std::lock_guard<std::mutex> lock(_limitsMutex);
    return _maxResponseSize;
}

// An empty name keeps the jar but stops cookies from being sent or kept. A later call with another
// name keeps the cookies gathered so far and only changes where they are written.
void HttpClient::enableCookies(const std::string& cookieFile) {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    _cookieFilename = cookieFile;
    if (!_cookie) _cookie = new (std::nothrow) HttpCookie();
    if (_cookie) _cookie->setCookieFileName(cookieFile);
}

std::string HttpClient::getCookieFilename() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    return _cookieFilename;
}

void HttpClient::clearCookies() {
    std::lock_guard<std::mutex> lock(_cookieFileMutex);
    if (_cookie) _cookie->clear();
}

}  // namespace network
}  // namespace cocos2d
