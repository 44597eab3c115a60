#pragma once

namespace gameserver {

class Storage;

// The coins of the any-amount reward that the streak challenge's milestones ask for (the client names
// the amount). Only a player whose stored feature records hold a started streak challenge is paid, at
// most what its variant's milestones pay together (the configuration's, or the built-in 50, 100 and
// 200 coins). One grant may carry every milestone that waited. Kept in the file.
class AnyAmountRewards {
public:
    // Coins paid now, at most the asked amount; the payment is recorded.
    static long long Pay(Storage& storage, long long user, long long asked, long long now);
    // The same for the milestones' bombs ("1B"): a started challenge's bombs, each paid once.
    static long long PayBombs(Storage& storage, long long user, long long asked, long long now);
    // What the streak challenge of the variant pays in all; 0 for a variant without one.
    static long long CoinsOfVariant(long long variant);
};

}  // namespace gameserver
