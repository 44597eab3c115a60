#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "network/HttpHeaderParser.h"

namespace cocos2d {
namespace network {

// One HTTP exchange over libcurl, run to its end on the calling thread (the HTTP client's network
// thread). It keeps what the client needs to build a response: the final reply's status, status text,
// header fields and body, or the text of the error that stopped the exchange.
class HttpAsynConnection {
public:
    struct Request {
        std::string method;  // empty: libcurl's default, GET
        std::string url;
        std::vector<std::string> headerLines;     // "Name:value", the value sent exactly as given
        const std::vector<char>* body = nullptr;  // sent when set and not empty
        long timeoutSeconds = 30;                 // for connecting, and for a stretch with no data moving
        long totalTimeoutSeconds = 60;            // for the whole exchange; 0 for no limit
        size_t maxBodySize = 64 * 1024 * 1024;    // a larger body fails the exchange
        std::string cookie;                       // "name=value", or empty
    };

    HttpAsynConnection() = default;
    HttpAsynConnection(const HttpAsynConnection&) = delete;
    HttpAsynConnection& operator=(const HttpAsynConnection&) = delete;

    // libcurl's process-wide set-up, which is not thread-safe: run it on the main thread before the
    // first transfer starts on another thread.
    static void initTransport();

    // Blocks until the exchange has finished or failed.
    void startRequest(const Request& request);

    // The status text the client writes into header text: "OK" for 200, the standard reason phrase
    // of other known codes, and the phrase of the code's class for the rest.
    static std::string statusTextForCode(long code);

    bool finish() const { return _finish; }
    const std::string& srcURL() const { return _srcURL; }
    const std::vector<std::pair<std::string, std::string>>& responseHeader() const { return _responseHeader; }
    const std::vector<std::string>& responseCookies() const { return _responseCookies; }
    const std::vector<char>& responseData() const { return _responseData; }
    // Hands the body over, so that it is held once.
    std::vector<char> takeResponseData() { return std::move(_responseData); }
    int64_t getDataTime() const { return _getDataTime; }
    int64_t responseCode() const { return _responseCode; }
    const std::string& statusString() const { return _statusString; }
    // Set for a reply whose status is outside 200 to 299; the exchange still counts as completed.
    const std::string& responseError() const { return _responseError; }
    // Set when no HTTP exchange completed.
    bool hasConnError() const { return _hasConnError; }
    const std::string& connError() const { return _connError; }

private:
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onData(char* data, size_t size, size_t count, void* self);
    void didReceiveResponse();
    bool didReceiveData(const char* data, size_t size);
    void didFailWithError(const std::string& description);

    bool _finish = false;
    size_t _maxBodySize = 0;
    bool _bodyTooLarge = false;
    std::string _srcURL;
    HttpHeaderParser _parser;
    std::vector<std::pair<std::string, std::string>> _responseHeader;
    std::vector<std::string> _responseCookies;
    std::vector<char> _responseData;
    int64_t _getDataTime = 0;
    int64_t _responseCode = 0;
    std::string _statusString;
    std::string _responseError;
    bool _hasConnError = false;
    std::string _connError;
};

}  // namespace network
}  // namespace cocos2d
