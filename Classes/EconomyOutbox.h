#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "RetrySchedule.h"
#include "YondelServerOp.h"

// Every call that pays or charges the player - a grant, a milestone claim, a score report, a purchase, a
// spend, a bomb used, a video confirmed - goes through here. Each is written to disk before it is first
// sent and leaves only once the server has answered it, paid or refused. Until then it goes again under
// its request id (the server answers a repeat with its first reply instead of carrying it out twice)
// after the retry schedule's wait, the last wait repeating for as long as the server stays out of reach,
// and after a restart of the game; calls waiting to go again go one at a time, in the order they were
// made. A reward whose fact the server reads from a record (a badge from the user record) goes only once
// that record's store has been answered; a refusal of it that came while the record's change was not
// stored is no answer: it is asked again after the store. A call answered with an HTTP error status is
// no answer either: it stays kept, with a log line, and goes again until the server answers it. A call belongs to the account logged in when it was made: it goes out only while that account is
// logged in, and at its next login when it was left waiting.
//
// The requester hears the final answer of its call through its callback, in the run that made it; a call
// of an earlier run or login is settled here alone. Once a call that went more than once is answered,
// the balance and the inventory are read back: a repeat's reply is the server's first, its counts stale.
class EconomyOutbox : public IRequestCallBack {
public:
    enum class Outcome { Paid, Refused, Unknown };
    struct Entry {
        uint64_t account = 0;
        std::string requestId;
        std::string call;
        std::string body;
    };
    // The final outcome of a call of a registered sender, with the reply's body.
    using Answered = std::function<void(Outcome outcome, const std::string& reply)>;
    // How a call that is not one of this client's game-server operations goes out; it reports its
    // outcome once through `answered`.
    using Sender = std::function<void(const Entry& entry, Answered answered)>;

    static constexpr const char* kFileName = "economy_outbox.txt";

    static EconomyOutbox* GetInstance();

    // The outcome of an answered operation: unknown when the server may not have carried it out (no
    // reply, a cut or unreadable one, an error status, "server" or "lock"), else paid or refused.
    static Outcome OutcomeOf(const YondelServerOp& op);

    // Calls of that kind left waiting go out once their sender is known.
    void SetSender(const std::string& call, Sender sender);
    // Keeps the operation (its request id set) for the logged-in player and sends it, or lets it wait
    // behind calls waiting to go again. Its requester hears the answer, paid or refused, through its
    // callback with the operation's context. Operations of no economy kind are sent as they are.
    void Post(YondelServerOp* op);
    // The same for a call made for that account (a store purchase that completed after its buyer left).
    void PostFor(uint64_t account, YondelServerOp* op);
    // Keeps the operation for that account without sending it (it goes with SendWaiting) and deletes it.
    void KeepFor(uint64_t account, YondelServerOp* op);
    // A requester of an earlier run takes back its kept call: it hears the answer, with the context.
    void Adopt(const std::string& requestId, IRequestCallBack* callback, const void* context);
    bool Holds(const std::string& requestId) const;
    // The same for a call of a registered sender; `answered` hears its final outcome in this run.
    void Post(const std::string& call, const std::string& body, const std::string& requestId,
              Answered answered);
    // At login: the player's calls left waiting (by an outage, a logout or an ended run) go out, oldest
    // first.
    void SendWaiting();
    // A record that holds the fact of a kept reward (a completed badge in the user record) was stored:
    // rewards that waited for it go out.
    void FactsStored();
    // At logout: nothing more goes out for the player who left; his calls stay on disk for his next
    // login, and the answers of those out are kept but told to no requester.
    void Pause();

    // Every call on disk, oldest first.
    std::vector<Entry> Entries() const;
    // No call of the logged-in player is out or waiting.
    bool IsSettled() const;
    // A call made in this run is out or waits to go again.
    bool IsBusy() const { return !_out.empty() || _retry.IsWaiting(); }

    // Back to a fresh program's state: nothing out, nothing remembered (the file and the senders stay).
    void Reset();

    void Callback(YondelServerOp* op, const void* context) override;

private:
    struct Requester {
        IRequestCallBack* callback = nullptr;
        Answered answered;
    };

    EconomyOutbox() = default;

    static std::string Path();
    static std::vector<Entry> Read();
    static void Write(const std::vector<Entry>& entries);
    void Keep(const Entry& entry);
    void Remove(const std::string& requestId);
    bool Sendable(const Entry& entry) const;
    // The entry is a reward whose fact lives in a record the server does not hold yet: it waits for
    // that record's store, since the server pays only for a fact it holds.
    static bool AwaitsItsFact(const Entry& entry);
    // The entry of an answered operation, rebuilt from the operation.
    static Entry EntryOf(const YondelServerOp& op);
    void Send(const Entry& entry);
    void Settle(const Entry& entry, unsigned generation, Outcome outcome, const std::string& reply);
    // The entry's call can go out: an operation of this client or a call of a known sender.
    bool Known(const Entry& entry) const;
    // After a wait: the oldest waiting call of the player goes again.
    void SendNextWaiting();
    void WaitThenSend();

    std::map<std::string, Sender> _senders;
    std::map<std::string, Requester> _requesters;
    // The context each operation was made with, handed back with its answer.
    std::map<std::string, const void*> _contexts;
    // Request ids sent and not answered yet in this login, with the session each went under.
    std::map<std::string, std::string> _out;
    // The waiting call sent again, one at a time; empty when none is out.
    std::string _drainOut;
    // Request ids that went more than once.
    std::set<std::string> _repeated;
    // Calls of the player wait behind a failed one: new calls queue, one goes at a time.
    bool _draining = false;
    unsigned _generation = 0;
    RetrySchedule _retry;
};
