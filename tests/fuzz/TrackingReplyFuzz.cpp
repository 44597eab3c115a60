// The tracking web API's replies, and a queued call read back from the queue file, from any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "TrackingReply.h"
#include "XCall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (const auto registration = TrackingReply::ReadRegistration(bytes)) {
        if (registration->xid == 0 || registration->userId.empty() ||
            registration->userId.size() > TrackingReply::kMaxUserIdLength) {
            std::abort();
        }
    }
    if (const auto token = TrackingReply::ReadToken(bytes)) {
        if (token->token.empty()) std::abort();
    }
    TrackingReply::ReadBatch(bytes);
    // A queued call read back from a damaged queue file: any bytes and offset.
    const XCall::Queued stored{bytes, size > 0 ? static_cast<size_t>(data[0]) : 0, true};
    std::string json;
    if (!XCall::AppendWithArgs(json, stored, "\"xid\":\"1\"") && !json.empty()) std::abort();
    return 0;
}
