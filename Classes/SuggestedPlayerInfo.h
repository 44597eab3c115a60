#pragma once

#include <cstdint>
#include <string>

// One row of the suggested players: a friend from the social network who plays (type 0), the friend who
// invited the player (1) or one he invited (2), with the name and tracking tag the row shows.
class SuggestedPlayerInfo {
public:
    enum PlayerType { Suggested = 0, InvitedMe = 1, InvitedByMe = 2, Unknown = 3 };

    // Takes the name from the player's record, or for a suggested friend from the social friend list
    // (first name, a blank, the last name's first character and "."); starts caching his picture.
    void SetUserInfo(uint64_t userId, uint64_t socialId, PlayerType type);

    PlayerType type = Unknown;
    std::string name;
    std::string trackingTag;
    uint64_t userId = 0;
    uint64_t socialId = 0;
};
