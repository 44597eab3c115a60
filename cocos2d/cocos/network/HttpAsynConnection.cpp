/*
 * Runs a single HTTP exchange with libcurl's blocking easy interface and leaves the outcome in the
 * connection object. startRequest sets up a fresh handle, and while curl_easy_perform runs,
 * libcurl calls back on the same thread: header lines go through onHeader to the parser, body
 * pieces through onData to the buffer. The end of a reply's header block copies the parsed fields
 * and empties the buffer, so body data collected before it is dropped. Failures of set-up,
 * transport or size all end in didFailWithError, while an HTTP error status such as 404 counts as
 * a finished exchange.
 */
#include "network/HttpAsynConnection.h"

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>

namespace cocos2d {
namespace network {

namespace {

constexpr long kMaxRedirects = 16;

// Built on the first call and kept for the life of the process. The language makes the
// initialisation of a local static thread-safe, so calls from several threads need no lock.
const std::map<long, const char*>& reasonPhrases() {
    static const std::map<long, const char*> phrases = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Content Too Large"},
        {414, "URI Too Long"},
        {415, "Unsupported Media Type"},
        {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {422, "Unprocessable Content"},
        {426, "Upgrade Required"},
        {428, "Precondition Required"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
        {505, "HTTP Version Not Supported"},
    };
    return phrases;
}

// Lets unique_ptr release the handle on every return path of startRequest. unique_ptr skips the
// deleter for null, so a failed init needs no special case.
struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Also true for an empty string, so "Name:" and "Name: " are treated alike.
bool isBlankOnly(const std::string& text) {
    return text.find_first_not_of(" \t") == std::string::npos;
}

// libcurl sends a custom header line as given, except that "Name:" with nothing but blanks after the
// colon removes the header instead; "Name;" is its way to send an empty value.
curl_slist* buildHeaderList(const std::vector<std::string>& lines) {
    curl_slist* list = nullptr;
    for (const auto& line : lines) {
        const size_t colon = line.find(':');
        // Without a colon there is no name to send; a line break would start a header of its own.
        if (colon == std::string::npos || colon == 0) continue;
        if (line.find_first_of("\r\n") != std::string::npos) continue;
        const std::string value = line.substr(colon + 1);
        // For "X-A: " the colon is at 3 and the value is one blank, so "X-A;" goes to libcurl and
        // the header is sent empty; "X-A:1" passes unchanged.
        const std::string wire = isBlankOnly(value) ? line.substr(0, colon) + ";" : line;
        // A failed append returns null and leaves the old list intact. Assigning the result
        // straight to list would lose the only pointer to it.
        curl_slist* grown = curl_slist_append(list, wire.c_str());
        if (!grown) break;
        list = grown;
    }
    return list;
}

// POSTFIELDS keeps the pointer without copying, so the request's body must stay alive and
// unchanged until the transfer ends.
void applyMethodAndBody(CURL* curl, const HttpAsynConnection::Request& request) {
    const bool hasBody = request.body && !request.body->empty();
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        // The explicit size lets the body hold zero bytes and lack a terminator; without it
        // libcurl would measure the data with strlen.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(hasBody ? request.body->size() : 0));
        // An empty POST still needs a non-null pointer, because with null libcurl would fetch the
        // body through its read callback.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, hasBody ? request.body->data() : "");
        return;
    }
    // The handle already defaults to GET; a body given with it is not sent.
    if (request.method.empty() || request.method == "GET") return;
    // This replaces only the method word on the wire. For PUT the POSTFIELDS below make libcurl
    // send a body as for a POST, under the name PUT. Other methods reaching this point go out
    // without their body.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "PUT" && hasBody) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    }
}

}  // namespace

void HttpAsynConnection::initTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Integer division picks the class for codes missing from the table: 418 / 100 is 4, giving
// "Client Error", while 0 or 600 gives "Unknown Status".
std::string HttpAsynConnection::statusTextForCode(long code) {
    const auto& phrases = reasonPhrases();
    const auto found = phrases.find(code);
    if (found != phrases.end()) return found->second;
    switch (code / 100) {
        case 1:
            return "Informational";
        case 2:
            return "Success";
        case 3:
            return "Redirection";
        case 4:
            return "Client Error";
        case 5:
            return "Server Error";
        default:
            return "Unknown Status";
    }
}

void HttpAsynConnection::startRequest(const Request& request) {
    _finish = false;
    _srcURL = request.url;
    _responseData.clear();
    _getDataTime = 0;
    _responseError.clear();
    _hasConnError = false;
    _connError.clear();
    // Copied because the write callback receives only the connection, not the request.
    _maxBodySize = request.maxBodySize;
    _bodyTooLarge = false;

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        didFailWithError("The network library could not be started.");
        return;
    }
    // libcurl does not copy the list, so it has to live until the transfer is over.
    std::unique_ptr<curl_slist, SlistDeleter> headers(buildHeaderList(request.headerLines));
    // Starts out empty so that the failure branch can tell whether libcurl wrote a detailed
    // message or the generic text for the code is needed.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its timeouts, which would be unsafe off the main
    // thread.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps a redirect from leading to another scheme, such as file.
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Any encoding libcurl can undo is accepted and undone, so callers always see the plain body.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    // One silent server must not hold the single network thread for ever: give up when connecting
    // takes longer than the timeout, or when no byte has moved for as long.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, request.timeoutSeconds);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, request.timeoutSeconds);
    // Data that keeps moving, slowly, must not hold it for ever either.
    curl_easy_setopt(handle, CURLOPT_TIMEOUT, request.totalTimeoutSeconds);
    // An announced length over the limit fails before any of the body is read; an unannounced one is
    // counted as it arrives (onData), after decoding.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodySize));
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &HttpAsynConnection::onHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &HttpAsynConnection::onData);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    if (headers) curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (!request.cookie.empty()) curl_easy_setopt(handle, CURLOPT_COOKIE, request.cookie.c_str());
    applyMethodAndBody(handle, request);

    const CURLcode result = curl_easy_perform(handle);
    // Tested before the general failure: when onData refuses a piece, libcurl reports just a write
    // error, which would hide the real cause.
    if (_bodyTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        didFailWithError("The response body is larger than the limit of " +
                         std::to_string(request.maxBodySize) + " bytes.");
        return;
    }
    if (result != CURLE_OK) {
        didFailWithError(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result));
        return;
    }
    _finish = true;
}

// libcurl passes one header line per call. Only the step from incomplete to complete triggers
// didReceiveResponse; a trailer line arriving after the body, with the parser still complete, must
// not trigger it again and wipe that body. Returning anything but the full length would abort the
// transfer.
size_t HttpAsynConnection::onHeader(char* data, size_t size, size_t count, void* self) {
    auto* connection = static_cast<HttpAsynConnection*>(self);
    const size_t length = size * count;
    const bool wasComplete = connection->_parser.complete();
    connection->_parser.feedLine(data, length);
    if (!wasComplete && connection->_parser.complete()) connection->didReceiveResponse();
    return length;
}

size_t HttpAsynConnection::onData(char* data, size_t size, size_t count, void* self) {
    const size_t length = size * count;
    // Returning less than was handed over makes libcurl abandon the transfer.
    return static_cast<HttpAsynConnection*>(self)->didReceiveData(data, length) ? length : 0;
}

void HttpAsynConnection::didReceiveResponse() {
    _responseHeader = _parser.fields();
    _responseCookies = _parser.setCookies();
    _responseCode = _parser.statusCode();
    _statusString = statusTextForCode(static_cast<long>(_responseCode));
    // Cleared first so that the error noted for an earlier reply, such as a 302, does not cling to
    // the 200 that follows it.
    _responseError.clear();
    if (_responseCode < 200 || _responseCode >= 300) _responseError = "Bad HTTP Response Code";
    // Only the body of the final reply is kept.
    _responseData.clear();
}

bool HttpAsynConnection::didReceiveData(const char* data, size_t size) {
    // Comparing with the room left avoids an overflowing sum. The buffer never exceeds the limit,
    // so the subtraction cannot wrap: with a limit of 10 and 8 bytes held, a piece of 2 fits and
    // one of 3 is refused whole.
    if (size > _maxBodySize - _responseData.size()) {
        _bodyTooLarge = true;
        return false;
    }
    _responseData.insert(_responseData.end(), data, data + size);
    // Counts the pieces delivered, neither bytes nor elapsed time.
    ++_getDataTime;
    return true;
}

// Sets _finish as well, so callers must check hasConnError to tell failure from success. Status
// and headers already received stay readable.
void HttpAsynConnection::didFailWithError(const std::string& description) {
    _hasConnError = true;
    _connError = description;
    _finish = true;
    // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity
    // of a partial body.
    std::vector<char>().swap(_responseData);
}

}  // namespace network
}  // namespace cocos2d
