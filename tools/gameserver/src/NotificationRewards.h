#pragma once

#include <map>
#include <string>

namespace gameserver {

class Storage;

// The rewards local notifications carry, as the "notifications" configuration names them (templates
// and daily notes, each with its claim window): a player is paid each one at most once per window. The
// payments are noted in the file.
class NotificationRewards {
public:
    // An object that is no configuration names no reward.
    explicit NotificationRewards(const std::string& notificationsJson);

    // Whether the player may be paid the reward now; the payment is recorded when so.
    bool Claim(Storage& storage, long long user, long long rewardId, long long now) const;

private:
    void Name(long long rewardId, long long window);

    // Reward id -> seconds after a payment before the next one of that id.
    std::map<long long, long long> _windows;
};

}  // namespace gameserver
