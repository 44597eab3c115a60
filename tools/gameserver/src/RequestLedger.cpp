/*
 * Remembers each player's request ids so that a repeated request gets the first one's reply
 * instead of being carried out again. Whoever claims an id must end it with Finish, which keeps
 * the reply, or Abandon, which frees the id; a Ticket sees to one of the two. One mutex guards all
 * entries, and both endings wake the waiting claims.
 */
#include "RequestLedger.h"

#include <utility>

namespace gameserver {

RequestLedger::Ticket::Ticket(RequestLedger& ledger, long long user, std::string id)
    : _ledger(ledger), _user(user), _id(std::move(id)) {}

RequestLedger::Ticket::~Ticket() {
    // Leaving without Finish, for instance through an exception, frees the id so a repeat can try
    // again.
    if (!_finished) _ledger.Abandon(_user, _id);
}

void RequestLedger::Ticket::Finish(const Reply& reply) {
    _ledger.Finish(_user, _id, reply);
    _finished = true;
}

std::optional<Reply> RequestLedger::Claim(long long user, const std::string& id) {
    std::unique_lock<std::mutex> lock(_mutex);
    UserIds& ids = _users[user];
    for (;;) {
        const auto found = ids.byId.find(id);
        if (found == ids.byId.end()) break;
        if (found->second.finished) return found->second.reply;
        ++_waiting;
        // A wake-up may concern another id, so the loop looks again: a finished entry gives its
        // reply, a vanished one lets this caller claim the id.
        _changed.wait(lock);
        --_waiting;
    }
    ids.byId.emplace(id, Entry{});
    ids.order.push_back(id);
    return std::nullopt;
}

RequestLedger::Attempt RequestLedger::TryClaim(long long user, const std::string& id) {
    std::lock_guard<std::mutex> lock(_mutex);
    UserIds& ids = _users[user];
    const auto found = ids.byId.find(id);
    // Never waits: an id still being carried out gives no reply and false.
    if (found != ids.byId.end())
        return {found->second.finished ? std::optional<Reply>(found->second.reply) : std::nullopt, false};
    ids.byId.emplace(id, Entry{});
    ids.order.push_back(id);
    return {std::nullopt, true};
}

void RequestLedger::Finish(long long user, const std::string& id, const Reply& reply) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        UserIds& ids = _users[user];
        const auto found = ids.byId.find(id);
        if (found == ids.byId.end()) return;
        found->second.finished = true;
        found->second.reply = reply;
        Trim(ids);
    }
    _changed.notify_all();
}

void RequestLedger::Abandon(long long user, const std::string& id) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        UserIds& ids = _users[user];
        ids.byId.erase(id);
        for (auto at = ids.order.begin(); at != ids.order.end(); ++at) {
            if (*at != id) continue;
            ids.order.erase(at);
            break;
        }
    }
    _changed.notify_all();
}

size_t RequestLedger::Waiting() {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waiting;
}

// Calls still being carried out are never dropped: their repeats would be carried out again.
void RequestLedger::Trim(UserIds& ids) {
    // Goes from the oldest id on: with a unfinished and b, c finished, one over the limit, a is
    // skipped and b goes.
    auto at = ids.order.begin();
    while (ids.byId.size() > kKeptPerUser && at != ids.order.end()) {
        const auto entry = ids.byId.find(*at);
        if (entry != ids.byId.end() && !entry->second.finished) {
            ++at;
            continue;
        }
        if (entry != ids.byId.end()) ids.byId.erase(entry);
        at = ids.order.erase(at);
    }
}

}  // namespace gameserver
