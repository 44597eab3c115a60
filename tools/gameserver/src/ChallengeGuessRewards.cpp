#include "ChallengeGuessRewards.h"

namespace gameserver {

ChallengeGuessRewards::ChallengeGuessRewards(std::optional<Challenge> challenge)
    : _challenge(std::move(challenge)) {}

bool ChallengeGuessRewards::Claim(long long user, long long coins, long long now) {
    if (!_challenge || coins > _challenge->LargestReward()) return false;
    const size_t drawings = _challenge->drawings.size() + _challenge->bonusDrawings.size();
    const std::lock_guard<std::mutex> lock(_mutex);
    size_t& paid = _paid[{user, Challenge::WeekAt(now).cid}];
    if (paid >= drawings) return false;
    ++paid;
    return true;
}

}  // namespace gameserver
