#pragma once

#include <optional>

#include "Challenge.h"

namespace gameserver {

class Storage;

// The coins the client asks for each timed-mode drawing it solved. The client names the amount, so the
// server bounds it: per player and challenge at most one payment per weekly and bonus drawing, each at
// most the challenge's largest reward. Without a challenge no drawing can be solved and nothing is paid.
//
// A client plays the challenge it was shown until it reloads, so a drawing solved as the week ends is
// claimed in the next one: while the player has nothing of the new week yet (no coins, report or
// milestone), his claims count against the challenge just ended, as long as it has room. Kept in the
// file.
class ChallengeGuessRewards {
public:
    explicit ChallengeGuessRewards(std::optional<Challenge> challenge);

    // Whether the player may be paid the coins now; the payment is recorded when so.
    bool Claim(Storage& storage, long long user, long long coins, long long now) const;

private:
    std::optional<Challenge> _challenge;
};

}  // namespace gameserver
