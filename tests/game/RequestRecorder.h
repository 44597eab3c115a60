/*
 * Copies the outcome of a server call out of its operation while the callback runs, so that a test
 * can check it afterwards; a later callback overwrites the fields, while the call count adds up.
 */
#pragma once

#include <functional>
#include <string>

#include "ServerBlob.h"
#include "YondelServerOp.h"

namespace gametest {

// What a requester saw in its callbacks.
struct Seen {
    int calls = 0;
    int result = -1;
    int errorCode = -1;
    int retryCount = -1;
    long long revision = -1;
    int dataLength = -1;
    int operation = -1;
    std::string blobData;
    long long blobRevision = -1;
};

// A requester that notes the last operation it was called back with.
class RequestRecorder : public IRequestCallBack {
public:
    void Callback(YondelServerOp* op, const void* context) override {
        ++seen.calls;
        seen.result = op->result;
        seen.errorCode = op->errorCode;
        seen.retryCount = op->retryCount;
        seen.revision = op->revision;
        seen.dataLength = op->dataLength;
        seen.operation = op->operation;
        lastContext = context;
        if (onCallback) onCallback(op);
        // The hook above runs first and still finds the blob in place. Without a blob, the blob
        // fields keep what an earlier callback left.
        if (op->blob == nullptr) return;
        seen.blobData.assign(op->blob->GetData().begin(), op->blob->GetData().end());
        seen.blobRevision = op->blob->GetRevision();
        if (keepBlob) {
            // Clearing the operation's pointer leaves the blob to the test through this one.
            kept = op->blob;
            op->blob = nullptr;
        }
    }

    Seen seen;
    const void* lastContext = nullptr;
    bool keepBlob = false;
    ServerBlob* kept = nullptr;
    std::function<void(YondelServerOp*)> onCallback;
};

}  // namespace gametest
