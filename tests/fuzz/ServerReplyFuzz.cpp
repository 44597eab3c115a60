// Feeds arbitrary game-server replies to the operation base: the first byte picks the reply kind and
// status, then header text and body separated by the first blank line, as a server could send them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ServerBlob.h"
#include "YondelServerOp.h"
#include "network/HttpRequest.h"
#include "network/HttpResponse.h"

namespace {

class CountingCallback : public IRequestCallBack {
public:
    void Callback(YondelServerOp* op, const void*) override {
        ++calls;
        if (op->result < 1 || op->result > 5) __builtin_trap();
        if (op->result == 1 && op->errorCode != 0 && op->responseType != YondelServerOp::ResponseJson)
            __builtin_trap();
        if (op->blob != nullptr && op->result == 1) bytes += op->blob->GetData().size();
    }
    int calls = 0;
    size_t bytes = 0;
};

class FuzzOp : public YondelServerOp {
public:
    FuzzOp(IRequestCallBack* callback, ResponseType type)
        : YondelServerOp(callback, nullptr, type, "Fuzz", OP_READ_BLOB) {}
    int Execute() override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        YondelServer::Init();
        return true;
    }();
    (void)ready;
    if (size == 0) return 0;
    const auto type = static_cast<YondelServerOp::ResponseType>(data[0] % 3);
    static const unsigned kStatuses[] = {200, 200, 200, 400, 500, 0xDEADBEEF};
    const unsigned status = kStatuses[(data[0] >> 2) % 6];
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find("\n\n");
    const std::string headers = split == std::string::npos ? rest : rest.substr(0, split);
    const std::string body = split == std::string::npos ? std::string() : rest.substr(split + 2);

    auto* request = new cocos2d::network::HttpRequest();
    auto* response = new cocos2d::network::HttpResponse(request);
    request->release();
    std::vector<char> headerBytes(headers.begin(), headers.end());
    std::vector<char> bodyBytes(body.begin(), body.end());
    response->setResponseHeader(&headerBytes);
    response->setResponseData(&bodyBytes);
    response->setSucceed(true);

    CountingCallback callback;
    auto* op = new FuzzOp(&callback, type);
    if (type != YondelServerOp::ResponseJson) op->blob = new ServerBlob("1:fuzz", "");
    op->HandleWebResponse(nullptr, "", status, response->getResponseData(), response);
    response->release();
    // Every reply ends the call exactly once, except "login", which logs in again instead.
    if (callback.calls > 1) __builtin_trap();
    return 0;
}
