#pragma once

#include <string>

#include "Call.h"

namespace gameserver {

// The coins of a correct guess. The claim names only the opponent; it pays for a game the server holds
// whose record names both players, whose opponent's drawing it holds and whose guess track the player
// stored: once per turn of that game (the record's turn count), and never more often than the opponent
// stored drawings, which no other account can write. A claim held back (an outage, a kill) until after
// the opponent drew again still pays for its own turn. The amount is the game's: the word value the
// drawing carries (1 to 9), not the amount the client asks for.
class GuessRewards {
public:
    // The coins paid now, 0 when nothing is owed; the payment is recorded.
    static long long Claim(Call& call, long long user, long long opponent);
    // The coin value of the word a drawing track carries; 1 for a track that carries none in 1 to 9.
    static long long WordValueOf(const std::string& track);
};

}  // namespace gameserver
