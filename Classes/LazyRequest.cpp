/*
 * Queues low-priority GET requests and feeds them to the cocos2d HTTP client. Get adds an entry
 * and calls resumeLoading, which goes on to processQueue when the queue is not paused and
 * WebRequest has nothing pending. fireRequest records the request in LazyRequests;
 * onHttpRequestCompleted settles it and calls resumeLoading again, so a settled request pulls the
 * next one. pendingRequests goes up in processQueue and down in Finish, and the two must stay
 * paired.
 */
#include "LazyRequest.h"

#include <map>
#include <queue>
#include <vector>

#include "WebRequest.h"
#include "network/HttpClient.h"

using cocos2d::network::HttpClient;
using cocos2d::network::HttpRequest;
using cocos2d::network::HttpResponse;

namespace {

struct _LazyRequestQueueElem {
    _LazyPriority priority = 0;
    std::string url;
    std::string tag;
    ILazyRequestCallBack* callback = nullptr;
    void* userData = nullptr;

    bool operator<(const _LazyRequestQueueElem& other) const { return priority < other.priority; }
};

// Entries of equal priority come out in no fixed order.
std::priority_queue<_LazyRequestQueueElem> request_queue;
bool isPaused = true;
int pendingRequests = 0;
// Each sent request with its failure count; the table holds the queue's reference.
std::map<HttpRequest*, int> LazyRequests;
int _NextRequestHandle = 1;

// Gives up the reference held since new HttpRequest() and frees one slot. The iterator is invalid
// afterwards.
void Finish(std::map<HttpRequest*, int>::iterator found) {
    found->first->release();
    LazyRequests.erase(found);
    --pendingRequests;
}

}  // namespace

LazyRequest::Links& LazyRequest::GetLinks() {
    static Links links;
    return links;
}

void LazyRequest::Get(std::string url, std::string tag, ILazyRequestCallBack* callback, void* userData,
                      _LazyPriority priority) {
    request_queue.push({priority, std::move(url), std::move(tag), callback, userData});
    resumeLoading();
}

void LazyRequest::setPause(bool paused) {
    isPaused = paused;
    resumeLoading();
}

void LazyRequest::resumeLoading() {
    if (isPaused) return;
    if (WebRequest::anyPendingRequests()) return;
    if (GetLinks().fireTracking) GetLinks().fireTracking();
    processQueue();
}

void LazyRequest::processQueue() {
    while (pendingRequests < kMaxInFlight && !request_queue.empty()) {
        _LazyRequestQueueElem next = request_queue.top();
        request_queue.pop();
        ++pendingRequests;
        fireRequest(next.url, next.tag, next.callback, nullptr);
    }
}

// The caller must already have counted the request in pendingRequests, as processQueue does,
// because Finish subtracts one. The handle counter starts at 1 and is raised before it is
// returned, so the first handle is 2.
int LazyRequest::fireRequest(std::string url, std::string tag, ILazyRequestCallBack* callback,
                             const void* /*userData*/) {
    auto* request = new HttpRequest();
    request->setRequestType(HttpRequest::Type::GET);
    request->setUrl(url);
    request->setTag(tag.empty() ? "GET lazyTest1" : tag);
    request->setResponseCallback(&LazyRequest::onHttpRequestCompleted);
    request->setUserData(callback);
    LazyRequests[request] = 0;
    HttpClient::getInstance()->send(request);
    return ++_NextRequestHandle;
}

void LazyRequest::onHttpRequestCompleted(HttpClient* client, HttpResponse* response) {
    if (response == nullptr) return;
    HttpRequest* request = response->getHttpRequest();
    const auto found = LazyRequests.find(request);
    if (response->isSucceed()) {
        // Finished before the callback runs, so a Get made inside the callback already finds the
        // slot free. The request can still be read below because the response holds its own
        // reference.
        if (found != LazyRequests.end()) Finish(found);
        auto* callback = static_cast<ILazyRequestCallBack*>(request->getUserData());
        if (callback != nullptr) callback->LazyReqCallback(client, response, nullptr);
        resumeLoading();
        return;
    }
    if (found == LazyRequests.end()) return;
    // A count of 0 means the first failure: the same request goes out once more and keeps its
    // slot. A second failure drops it without calling the callback.
    if (found->second == 0) {
        found->second = 1;
        HttpClient::getInstance()->send(request);
        return;
    }
    Finish(found);
    resumeLoading();
}

int LazyRequest::GetPendingRequests() {
    return pendingRequests;
}
size_t LazyRequest::GetQueuedRequests() {
    return request_queue.size();
}

void LazyRequest::Reset() {
    request_queue = {};
    isPaused = true;
}
