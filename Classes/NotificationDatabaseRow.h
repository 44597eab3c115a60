#pragma once

#include <string>

// One row of the notification store as read back.
class NotificationDatabaseRow {
public:
    // Sets the message and, when its first "|" is not its first character, splits it there: the head
    // before the "|", the tail from two characters after it.
    void setRewardMessage(std::string message);

    std::string notificationId;
    int playerId = 0;
    int timeRegistered = 0;
    int timeToFire = 0;
    int rewardId = 0;
    int rewardExpireTime = 0;
    int notificationType = 0;
    int messageId = 0;
    std::string rewardUrl;
    std::string rewardMessage;
    std::string rewardMessageHead;
    std::string rewardMessageTail;
};
