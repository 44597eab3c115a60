#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "Reply.h"

namespace gameserver {

// The recent request ids of each user with the reply each call got, so that a call the client sends
// again (its reply was lost on the way) is answered with the first reply instead of being carried out
// twice. A repeat that arrives while the first is still being carried out waits for it. This is the
// ledger in memory; the file keeps the replies too (the money calls' for months), and a repeat the
// memory forgot is answered from there, in the call's own transaction.
class RequestLedger {
public:
    // Ids kept per user in memory, and in the file for calls other than money calls; the oldest
    // finished ones go first.
    static constexpr size_t kKeptPerUser = 256;

    // A claimed id, owned by the call being carried out. Finish keeps the call's reply; a ticket dropped
    // without one (the call ended in an exception) frees the id, and a waiting repeat carries the call
    // out itself instead of waiting for ever.
    class Ticket {
    public:
        Ticket(RequestLedger& ledger, long long user, std::string id);
        ~Ticket();
        Ticket(const Ticket&) = delete;
        Ticket& operator=(const Ticket&) = delete;
        void Finish(const Reply& reply);

    private:
        RequestLedger& _ledger;
        long long _user;
        std::string _id;
        bool _finished = false;
    };

    // The first reply to the id, once it has one; nullopt when the id is new, and the caller then owns
    // it through a Ticket.
    std::optional<Reply> Claim(long long user, const std::string& id);
    // Claim without waiting: the first reply when there is one, else whether the caller now owns the id
    // (false while its first call is still being carried out).
    struct Attempt {
        std::optional<Reply> reply;
        bool owned = false;
    };
    Attempt TryClaim(long long user, const std::string& id);
    void Finish(long long user, const std::string& id, const Reply& reply);
    // The call ended without a reply to keep; a waiting repeat then carries the call out itself.
    void Abandon(long long user, const std::string& id);
    // Repeats waiting for their first call to finish.
    size_t Waiting();

private:
    struct Entry {
        bool finished = false;
        Reply reply;
    };
    struct UserIds {
        std::map<std::string, Entry> byId;
        // In the order the ids were claimed.
        std::deque<std::string> order;
    };
    void Trim(UserIds& ids);

    std::mutex _mutex;
    std::condition_variable _changed;
    std::map<long long, UserIds> _users;
    size_t _waiting = 0;
};

}  // namespace gameserver
