#pragma once

#include <string>

#include "Call.h"

namespace gameserver {

class ExperimentService;

// Installs through an invitation, as the server itself saw them, and the invite coins they are worth.
// An invited player's game names his inviter by appending a "recently_joined_friend" line about
// himself to the inviter's queue, and asks whether his device is a new install; an install counts for
// the inviter once both happened (in either order), once per invited account. "friend_installed"
// lines, which anyone can append to any queue, count for nothing here. Everything is kept in the file.
class InviteInstalls {
public:
    // The lines a caller appends to the queue of queueOwner.
    static void NoteAppendedLines(Call& call, long long queueOwner, const std::string& lines);
    // The caller's device was new at its first install check.
    static void NoteNewDevice(Call& call, long long user);
    // Coins paid to the inviter now for what he asks: at most what his counted installs are still worth,
    // each at the incentive served to him (IncentivePerInstall). What he does not ask for stays owed.
    static long long Pay(Call& call, long long inviter, long long asked, ExperimentService* experiments);
    // The most one counted install brings under the served configuration ("native_share_incentive", and
    // the turn-off-ads rewards when that feature is served) at the experiments' variants.
    static long long IncentivePerInstall(ExperimentService* experiments);

private:
    static void CountIfComplete(Call& call, long long user);
};

}  // namespace gameserver
