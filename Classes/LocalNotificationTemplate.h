#pragma once

#include <string>
#include <vector>

// Kinds of local notification, stored with every planned one. 3 is not used.
enum NotifyType : int {
    NOTIFY_NEW_USER = 1,
    NOTIFY_GAME_EXPIRATION = 2,
    NOTIFY_AUTO_NUDGE = 4,
    NOTIFY_STREAK_EXPIRATION = 5,
    NOTIFY_WEEKLY_CHALLENGE = 6,
    NOTIFY_WEEKLY_CHALLENGE_HINT = 7,
    NOTIFY_DAILY = 8,
    NOTIFY_EVENT_NOT_STARTED = 9,
    NOTIFY_EVENT_NOT_COMPLETED = 10,
    NOTIFY_TURN_OFF_ADS = 11,
    NOTIFY_STREAK_CHALLENGE = 12,
};

// The template of one kind of notification: what the notification store keeps of it.
struct LocalNotificationTemplate {
    NotifyType notificationType = NOTIFY_NEW_USER;
    // The platform it is meant for (0 every one).
    int platform = 0;
    // The texts in the selected language; a notification shows one of them.
    std::vector<std::string> texts;
    bool hasReward = false;
    int rewardId = 0;
    int rewardExpireTime = 0;
    std::string rewardUrl;
};
