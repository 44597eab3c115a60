#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace gameserver {

// What the server does to a call instead of, or besides, answering it normally.
enum class FaultKind {
    // The connection is closed before a reply is complete; the call is not carried out.
    DropReply,
    // Status 500; the call is not carried out.
    ServerError,
    // The call is carried out and answered after a pause.
    Delay,
    // "revision_mismatch" in the call's reply form; the call is not carried out.
    RevisionMismatch,
    // The call is carried out; only the first half of its body is sent, with a matching length.
    TruncateBody,
    // The call is carried out, then the connection is closed before a reply is complete: a reply lost
    // on its way back.
    CarryOutThenDropReply,
    // The call is carried out, then answered with status 500 instead of its reply.
    CarryOutThenServerError,
    // The call waits in hold() once its request id is taken, then is carried out and answered.
    Hold,
    // The call waits in hold() once its request id is taken, then is carried out and its reply lost.
    HoldThenDropReply,
};

struct Fault {
    FaultKind kind = FaultKind::DropReply;
    int delayMilliseconds = 0;
    std::function<void()> hold = nullptr;
    // When set, only a call of this path ("mobile_controller/blob/cas") and this "key" parameter takes
    // the fault; other calls pass it by. A key ending in "*" takes every key that starts with the rest:
    // a record whose name the game makes as it sends it ("<user>:drawing_*").
    std::string path = {};
    std::string key = {};
};

// Faults for the next calls, in order, one call each. Tests arm them; every call takes the next.
class Faults {
public:
    void Add(Fault fault, int calls = 1);
    // The first armed fault aimed at this call, or at any call.
    std::optional<Fault> Next(const std::string& path = "", const std::string& key = "");
    void Clear();
    // The faults still armed move to `next`, in order: a server started in this one's place meets the
    // calls this one never saw with the faults that were waiting for them.
    void MoveTo(Faults& next);

private:
    std::mutex _mutex;
    std::deque<Fault> _queue;
};

}  // namespace gameserver
