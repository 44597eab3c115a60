/*
 * Fills in a stored row's reward text with its head and tail: "Hi| all" gives "Hi" and "all".
 */
#include "NotificationDatabaseRow.h"

void NotificationDatabaseRow::setRewardMessage(std::string message) {
    rewardMessage = std::move(message);
    const size_t bar = rewardMessage.find('|');
    if (bar == std::string::npos || bar == 0) return;
    rewardMessageHead = rewardMessage.substr(0, bar);
    rewardMessageTail = bar + 2 < rewardMessage.size() ? rewardMessage.substr(bar + 2) : "";
}
