#pragma once

#include <string>

// The game's bridge to the attribution tracker: starts it once the tracking player id is known,
// reports registrations and gives the id of the player whose invitation brought this install.
class UAWrapper {
public:
    // The first call starts the tracker; later calls do nothing. Returns true.
    static bool Init(const std::string& xid, bool qaBuild);
    // Social-network type 1, 21 or 31 (e-mail); others are not reported.
    static void OnRegistration(int snType);
    // The inviting player's id: 1 to 20 digits within 64 bits, else empty. When it is asked for before
    // the attribution has arrived, the login manager is given the id once it does.
    static const std::string& GetInvitedPlayerId();
    // Back to the state before the first Init.
    static void Reset();
};
