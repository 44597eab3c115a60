#pragma once

#include <memory>

#include "RetrySchedule.h"

class YondelServerOp;

// A call that changes server state, sent again after a wait with the request id of its first attempt:
// the server answers a call it already carried out with its first reply instead of carrying it out
// twice, so a call whose reply was lost is neither lost nor doubled. The waits double, as for any
// retry; once they are used up the caller decides.
class RepeatedCall {
public:
    RepeatedCall() = default;
    RepeatedCall(const RepeatedCall&) = delete;
    RepeatedCall& operator=(const RepeatedCall&) = delete;

    // The server may have carried the call out: no reply came, or it was cut, or it was an error status
    // rather than an answer of the server's own.
    static bool MayHaveBeenCarriedOut(const YondelServerOp& op);

    // Sends the call (its request id already set) after the next wait; false, dropping it, once the
    // waits are used up.
    bool Again(std::unique_ptr<YondelServerOp> op);
    void Cancel();
    // After a final answer: the next call starts its waits afresh.
    void Reset();
    bool IsWaiting() const { return _retry.IsWaiting(); }

private:
    std::unique_ptr<YondelServerOp> _op;
    RetrySchedule _retry;
};
