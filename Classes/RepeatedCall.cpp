/*
 * Holds one server call in _op while the retry schedule counts down, then gives it up to Execute.
 */
#include "RepeatedCall.h"

#include <utility>

#include "YondelServerOp.h"

bool RepeatedCall::MayHaveBeenCarriedOut(const YondelServerOp& op) {
    // Result 3 counts only when the HTTP status is not 200; with 200 it is the server's own
    // answer.
    return op.result == 5 || op.result == 4 || (op.result == 3 && op.httpStatus != 200);
}

bool RepeatedCall::Again(std::unique_ptr<YondelServerOp> op) {
    _op = std::move(op);
    const bool scheduled = _retry.Schedule([this] {
        // The call deletes itself once answered, perhaps before Execute returns.
        YondelServerOp* call = _op.release();
        if (call != nullptr) call->Execute();
    });
    if (!scheduled) _op.reset();
    return scheduled;
}

void RepeatedCall::Cancel() {
    _retry.Cancel();
    _op.reset();
}

void RepeatedCall::Reset() {
    Cancel();
    _retry.Reset();
}
