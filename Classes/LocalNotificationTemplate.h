#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "LocalizedJsonStringInfo.h"

// Kinds of local notification, stored with every planned one. 3 is not used.
enum NotifyType : int {
    NOTIFY_NONE = 0,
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

// Where a kind of notification may be shown: every platform, only "ios", only "android".
enum PlatFormType : int {
    PLATFORM_ALL = 0,
    PLATFORM_IOS = 1,
    PLATFORM_ANDROID = 2,
};

// One kind of notification as the configuration describes it.
struct LocalNotificationTemplate {
    // A "times" element that is no number: a time no notification can be planned at.
    static constexpr int64_t kUnusableTime = 2147483647;

    // Text alternatives per locale.
    LocalizedJsonStringInfo message;
    int platform = PLATFORM_ALL;
    NotifyType notificationType = NOTIFY_NONE;
    bool hasReward = false;
    uint32_t rewardId = 0;
    // Seconds after the fire time during which the reward may still be claimed.
    uint32_t rewardExpireTime = 0;
    int cap = 0;
    // Seconds, each an unsigned 32-bit value or kUnusableTime.
    std::vector<int64_t> times;
    std::string rewardUrl;
    LocalizedJsonStringInfo rewardMessage;
};
