#pragma once

#include <set>
#include <string>

namespace gameserver {

class Storage;

// What the client may ask for the special event of the served events document. It names the amounts,
// so the server bounds them per player and event: each guessed event drawing at most one payment of
// one of the drawings' coin amounts, as many as the event has drawings; the two parts' bombs at most
// twice, each at most the larger part reward. Without an event nothing is paid. Payments are counted in
// the file.
class EventRewards {
public:
    static constexpr const char* kGuessReason = "event-challenge-guess";
    static constexpr const char* kCompleteReason = "event-challenge-complete";

    explicit EventRewards(const std::string& eventsDocument);

    // Whether the player may be paid now; the payment is recorded when so.
    bool ClaimCoins(Storage& storage, long long user, long long coins, long long now) const;
    bool ClaimBombs(Storage& storage, long long user, long long bombs, long long now) const;

private:
    int _eventId = 0;
    std::set<long long> _coinAmounts;
    size_t _drawings = 0;
    long long _largestPartReward = 0;
};

}  // namespace gameserver
