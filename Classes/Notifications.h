#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The game's contact with the phone's notification service, through the platform's remote-notification
// service (none installed: nothing is asked, no alert is allowed). Remote side: permission and
// registration, the device push token, how the application was opened, the icon badge.
class Notifications {
public:
    using Payload = std::map<std::string, std::string>;

    enum NotificationsTypes { NOTIFICATION_BADGE = 1, NOTIFICATION_SOUND = 2, NOTIFICATION_ALERT = 4 };
    enum NotificationSourceTypes { SOURCE_NONE = 0, SOURCE_LOCAL = 1, SOURCE_REMOTE = 2 };

    struct NotificationItemInfo {
        NotificationSourceTypes source = SOURCE_NONE;
        std::string name;
        std::string body;
        uint64_t fireTime = 0;
        int badge = 0;
        std::string data;
        std::string category;
        std::string actionIdentifier;
        std::string extra1;
        std::string extra2;
        std::string extra3;
    };

    // Once per process: asks for the kinds and registers for pushes, and sets the badge to 0.
    static bool Init(NotificationsTypes types);
    static NotificationItemInfo ConvertRemoteNotification(const Payload& payload);
    static NotificationItemInfo ConvertLocalNotification(const Payload& payload);
    static NotificationSourceTypes GetLaunchNotificationType();
    // With a payload the badge follows its "badge" (0 without one).
    static void SetLaunchNotificationType(NotificationSourceTypes type, const Payload* payload);
    static void SetBadgeNumber(int number);
    static std::string GetRemoteNotificationToken();
    // A token other than the stored one is stored and the token-changed callback runs.
    static void SetRemoteNotificationToken(const std::string& token);
    static void SetLaunchNotificationCallback(std::function<void(NotificationItemInfo)> callback);
    static void SetNotificationTokenChangedCallback(std::function<void()> callback);
    static bool IsPushNotificationEnabled();

    // Forgets the process state (tests: a fresh process).
    static void Reset();
};
