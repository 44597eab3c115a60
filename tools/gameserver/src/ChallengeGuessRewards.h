#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "Challenge.h"

namespace gameserver {

// The coins the client asks for each timed-mode drawing it solved. The client names the amount, so the
// server bounds it: per player and week at most one payment per weekly and bonus drawing, each at most
// the challenge's largest reward. Without a challenge no drawing can be solved and nothing is paid.
class ChallengeGuessRewards {
public:
    explicit ChallengeGuessRewards(std::optional<Challenge> challenge);

    // Whether the player may be paid the coins now; the payment is recorded when so.
    bool Claim(long long user, long long coins, long long now);

private:
    std::optional<Challenge> _challenge;
    // (player, challenge id) -> payments made.
    std::map<std::pair<long long, long long>, size_t> _paid;
    std::mutex _mutex;
};

}  // namespace gameserver
