/*
 * Sends HTTP requests and sees each one through to an answer. Get and Post fill a request, Enter
 * puts it in a shared table with a failure count of zero and sends it, and the engine's client
 * later calls onHttpRequestCompleted. There a failed request goes out again or, once its resends
 * are used up, is answered like a finished one. The mutex guards the table alone and is free again
 * before a send or a handler call, so a handler may start another request at once.
 */
#include "WebRequest.h"

#include <atomic>
#include <map>
#include <mutex>

#include "LazyRequest.h"
#include "network/HttpClient.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

// Each outstanding request with its failure count; the table holds the transport's reference.
std::mutex sMutex;
std::map<HttpRequest*, int> WebRequests;
std::atomic<int> _NextRequestHandle{1};

int Enter(HttpRequest* request, HttpRequest::Type type, const char* url, const char* tag,
          WebRequest::IResponseHandler* handler, int* handleOut) {
    request->setRequestType(type);
    request->setUrl(url != nullptr ? url : "");
    request->setTag(tag);
    request->setResponseCallback(&WebRequest::onHttpRequestCompleted);
    request->setUserData(handler);
    // The increment comes first, so the counter's start of 1 makes 2 the first handle given out.
    const int handle = ++_NextRequestHandle;
    if (handleOut != nullptr) *handleOut = handle;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        // Entered before the send: a failure that came back sooner would be Unknown to
        // CountFailure, and the handler would not hear of it.
        WebRequests[request] = 0;
    }
    HttpClient::getInstance()->send(request);
    return handle;
}

enum class FailureOutcome { Unknown, Resend, GiveUp };

FailureOutcome CountFailure(HttpRequest* request) {
    std::lock_guard<std::mutex> lock(sMutex);
    const auto found = WebRequests.find(request);
    if (found == WebRequests.end()) return FailureOutcome::Unknown;
    // The count starts at 0, so failures one to five raise it to 5 and each brings a resend; the
    // sixth finds 5 and gives up.
    if (found->second >= WebRequest::kMaxResends) return FailureOutcome::GiveUp;
    ++found->second;
    return FailureOutcome::Resend;
}

// Removes the request if it is outstanding; sets nowEmpty to whether nothing is outstanding.
void Remove(HttpRequest* request, bool& nowEmpty) {
    std::lock_guard<std::mutex> lock(sMutex);
    const auto found = WebRequests.find(request);
    if (found != WebRequests.end()) {
        WebRequests.erase(found);
        // Drops the reference that new made in Get or Post; a resend leaves the entry, and so this
        // reference, in place.
        request->release();
    }
    nowEmpty = WebRequests.empty();
}

}  // namespace

int WebRequest::Get(const char* url, IResponseHandler* handler, const void* /*userData*/, int* handleOut) {
    return Enter(new HttpRequest(), HttpRequest::Type::GET, url, "GET test1", handler, handleOut);
}

int WebRequest::Post(const char* url, const unsigned char* body, int length, IResponseHandler* handler,
                     const void* /*userData*/, ISetHeaderHandler* /*headerHandler*/, int* handleOut) {
    auto* request = new HttpRequest();
    if (body != nullptr && length > 0) request->setRequestData(reinterpret_cast<const char*>(body), length);
    return Enter(request, HttpRequest::Type::POST, url, "POST test1", handler, handleOut);
}

bool WebRequest::anyPendingRequests() {
    std::lock_guard<std::mutex> lock(sMutex);
    return !WebRequests.empty();
}

void WebRequest::onHttpRequestCompleted(HttpClient* /*client*/, HttpResponse* response) {
    if (response == nullptr) return;
    HttpRequest* request = response->getHttpRequest();
    auto* handler = static_cast<IResponseHandler*>(request->getUserData());
    unsigned status = static_cast<unsigned>(response->getResponseCode());
    if (!response->isSucceed()) {
        const FailureOutcome outcome = CountFailure(request);
        if (outcome == FailureOutcome::Unknown) return;
        if (outcome == FailureOutcome::Resend) {
            HttpClient::getInstance()->send(request);
            return;
        }
        status = kNoReplyStatus;
    }
    bool nowEmpty = false;
    Remove(request, nowEmpty);
    // Runs before the handler, so a request the handler starts does not count as outstanding here.
    if (nowEmpty) LazyRequest::resumeLoading();
    if (handler != nullptr)
        handler->HandleWebResponse(nullptr, request->getUrl(), status, response->getResponseData(), response);
}
