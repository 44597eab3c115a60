#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "network/HttpRequest.h"

namespace cocos2d {
namespace network {

// The answer to one HttpRequest, handed to its callback on the main thread. It keeps the request
// alive for as long as it exists.
class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request) : _pHttpRequest(request) { CC_SAFE_RETAIN(_pHttpRequest); }
    virtual ~HttpResponse() { CC_SAFE_RELEASE(_pHttpRequest); }

    HttpRequest* getHttpRequest() const { return _pHttpRequest; }

    // True when an HTTP exchange completed, whatever its status; false when the connection failed.
    bool isSucceed() const { return _succeed; }
    void setSucceed(bool value) { _succeed = value; }

    std::vector<char>* getResponseData() { return &_responseData; }
    void setResponseData(const std::vector<char>* data) { _responseData = *data; }
    // Status line and header fields, one per line, lines joined by a line feed.
    std::vector<char>* getResponseHeader() { return &_responseHeader; }
    void setResponseHeader(const std::vector<char>* data) { _responseHeader = *data; }

    // The HTTP status, or -1 when the connection failed.
    long getResponseCode() const { return _responseCode; }
    void setResponseCode(long value) { _responseCode = value; }

    // Set only when the connection failed.
    const char* getErrorBuffer() const { return _errorBuffer.c_str(); }
    void setErrorBuffer(const char* value) { _errorBuffer = value; }

    const char* getResponseDataString() const { return _responseDataString.c_str(); }

protected:
    HttpRequest* _pHttpRequest;
    bool _succeed = false;
    std::vector<char> _responseData;
    std::vector<char> _responseHeader;
    long _responseCode = 0;
    std::string _errorBuffer;
    std::string _responseDataString;
};

}  // namespace network
}  // namespace cocos2d
