#include "AnyAmountRewards.h"

namespace gameserver {

bool AnyAmountRewards::Claim(long long user, long long coins) {
    if (coins < 0 || coins > kMaxAmount) return false;
    const std::lock_guard<std::mutex> lock(_mutex);
    long long& paid = _paid[user];
    if (paid + coins > kMaxTotal) return false;
    paid += coins;
    return true;
}

}  // namespace gameserver
