/*
 * Holds what one HTTP exchange needs and how its result is reported. The caller fills it before
 * handing it to the client and should leave it alone until the callback, because the fields have
 * no lock and the network thread reads them.
 */
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Ref.h"

namespace cocos2d {
namespace network {

// Declared only, because HttpResponse.h includes this header.
class HttpClient;
class HttpResponse;

typedef std::function<void(HttpClient* client, HttpResponse* response)> ccHttpRequestCallback;
typedef void (cocos2d::Ref::*SEL_HttpResponse)(HttpClient* client, HttpResponse* response);
// The cast lets a handler of a class derived from Ref be stored; the target passed with it must
// really be of that class.
#define httpresponse_selector(_SELECTOR) (cocos2d::network::SEL_HttpResponse)(&_SELECTOR)

// One request for the HTTP client: filled by the caller, read by the client's network thread.
class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };

    HttpRequest() = default;
    virtual ~HttpRequest() { CC_SAFE_RELEASE(_pTarget); }

    void setRequestType(Type type) { _requestType = type; }
    Type getRequestType() const { return _requestType; }

    void setUrl(const std::string& url) { _url = url; }
    // Valid only until the URL is set again or the request is destroyed.
    const char* getUrl() const { return _url.c_str(); }

    // Sent only with POST and PUT.
    void setRequestData(const char* buffer, size_t length) { _requestData.assign(buffer, buffer + length); }
    // Null when there is no data; no terminating zero is added to the bytes.
    char* getRequestData() { return _requestData.empty() ? nullptr : _requestData.data(); }
    ssize_t getRequestDataSize() const { return static_cast<ssize_t>(_requestData.size()); }
    const std::vector<char>& getRequestDataVector() const { return _requestData; }

    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }

    // Only the pointer is kept; the request never frees it.
    void setUserData(void* userData) { _pUserData = userData; }
    void* getUserData() const { return _pUserData; }

    // The older callback form: the target is retained while it is set.
    void setResponseCallback(Ref* target, SEL_HttpResponse selector) {
        // Retained before the old one is released, so setting the same target again can't destroy
        // it.
        CC_SAFE_RETAIN(target);
        CC_SAFE_RELEASE(_pTarget);
        _pTarget = target;
        _pSelector = selector;
    }
    // When both forms are set, the client calls this one.
    void setResponseCallback(const ccHttpRequestCallback& callback) { _pCallback = callback; }
    Ref* getTarget() const { return _pTarget; }
    SEL_HttpResponse getSelector() const { return _pSelector; }
    const ccHttpRequestCallback& getCallback() const { return _pCallback; }

    // Each "Name:value"; sent in this order.
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    std::vector<std::string> getHeaders() const { return _headers; }

protected:
    Type _requestType = Type::UNKNOWN;
    std::string _url;
    std::vector<char> _requestData;
    std::string _tag;
    Ref* _pTarget = nullptr;
    SEL_HttpResponse _pSelector = nullptr;
    ccHttpRequestCallback _pCallback;
    void* _pUserData = nullptr;
    std::vector<std::string> _headers;
};

}  // namespace network
}  // namespace cocos2d
