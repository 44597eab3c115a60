/*
 * Decides whether a claimed amount may be paid, counting payments per player and week in the
 * storage's tallies and refusing once a week has as many as there are drawings.
 */
#include "ChallengeGuessRewards.h"

#include <string>

#include "Storage.h"

namespace gameserver {

namespace {

const char kChallengeCoinsPaid[] = "challenge_coins_paid";

}  // namespace

ChallengeGuessRewards::ChallengeGuessRewards(std::optional<Challenge> challenge)
    : _challenge(std::move(challenge)) {}

bool ChallengeGuessRewards::Claim(Storage& storage, long long user, long long coins, long long now) const {
    // Only the upper bound is checked here, so a smaller amount than the drawing's reward passes.
    if (!_challenge || coins > _challenge->LargestReward()) return false;
    const auto drawings =
        static_cast<long long>(_challenge->drawings.size() + _challenge->bonusDrawings.size());
    const long long current = Challenge::WeekAt(now).cid;
    const long long previous = current - 1;
    const long long paidBefore = storage.Tally(kChallengeCoinsPaid, user, std::to_string(previous));
    const bool playedBefore = paidBefore > 0 || Challenge::WasPlayed(storage, user, previous);
    const bool playsNow = storage.Tally(kChallengeCoinsPaid, user, std::to_string(current)) > 0 ||
                          Challenge::WasPlayed(storage, user, current);
    long long week = current;
    // With 6 drawings and 4 payments last week, a player with nothing yet this week has the claim
    // counted as last week's fifth. After the sixth, claims go to the current week.
    if (!playsNow && playedBefore && paidBefore < drawings) week = previous;
    if (storage.Tally(kChallengeCoinsPaid, user, std::to_string(week)) >= drawings) return false;
    // Counts payments, not coins.
    storage.AddTally(kChallengeCoinsPaid, user, std::to_string(week), 1, now);
    return true;
}

}  // namespace gameserver
