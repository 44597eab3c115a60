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
    if (const auto call = XCall::Parse(bytes)) {
        // What the queue writes back reads as the same call.
        const auto again = XCall::Parse(call->Serialize());
        if (!again || again->Serialize() != call->Serialize()) std::abort();
        std::string json;
        call->Concat(json);
    }
    return 0;
}
