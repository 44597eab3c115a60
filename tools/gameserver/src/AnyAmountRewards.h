#pragma once

#include <map>
#include <mutex>

namespace gameserver {

// The coins of the any-amount reward, which the client names: the streak challenge's milestones. Each
// payment is at most the largest milestone reward and a player's payments together at most what the
// richest variant pays for all its milestones (the built-in one of 50, 100 and 200 coins).
class AnyAmountRewards {
public:
    static constexpr long long kMaxAmount = 200;
    static constexpr long long kMaxTotal = 350;

    // Whether the player may be paid now; the payment is recorded when so.
    bool Claim(long long user, long long coins);

private:
    std::map<long long, long long> _paid;
    std::mutex _mutex;
};

}  // namespace gameserver
