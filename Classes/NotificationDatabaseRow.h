#pragma once

#include <string>

// One row of the notification store as read back.
class NotificationDatabaseRow {
public:
    // Sets the message and, when its first "|" is not its first character, splits it there: the head
    // before the "|", the tail from two characters after it.
    void setRewardMessage(std::string message);

    std::string notificationId;
    unsigned long long playerId = 0;
    long long timeRegistered = 0;
    long long timeToFire = 0;
    long long rewardId = 0;
    long long rewardExpireTime = 0;
    int notificationType = 0;
    int messageId = 0;
    std::string rewardUrl;
    std::string rewardMessage;
    std::string rewardMessageHead;
    std::string rewardMessageTail;
};
