#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

// The game's only contact with the phone's notification service. Local side: schedules local
// notifications by name and cancels them, turns a delivered one into the game's own record. Remote side,
// through the platform's remote-notification service (none installed: nothing is asked, no alert is
// allowed): permission and registration, the device push token. Both: how the application was opened
// and the application icon badge. All static; main thread.
class Notifications {
public:
    using Payload = std::map<std::string, std::string>;

    // Kinds asked for, as a bit set.
    enum NotificationsTypes : int {
        NOTIFICATION_BADGE = 1,
        NOTIFICATION_SOUND = 2,
        NOTIFICATION_ALERT = 4,
    };
    // Where a notification came from; 0 also for a normal start and for one that arrived while the
    // application was in front.
    enum NotificationSourceTypes : int {
        SOURCE_NONE = 0,
        SOURCE_LOCAL = 1,
        SOURCE_REMOTE = 2,
    };

    struct NotificationItemInfo {
        NotificationSourceTypes source = SOURCE_NONE;
        std::string name;
        std::string body;
        // Seconds since 1970; 0 for none.
        uint64_t fireTime = 0;
        int badge = 0;
        std::string data;
        std::string category;
        std::string actionIdentifier;
        // Not used on this platform; other platforms carry the product name in the two titles.
        std::string extra;
        std::string title;
        std::string subtitle;
    };

    // Once per process: asks for the kinds and registers for pushes, sets the icon badge to 0 and
    // cancels every pending local notification. True.
    static bool Init(int types);
    // A notification whose time is not after the device clock, or that has none, is not scheduled.
    // True when the device took it.
    static bool CreateNotification(const NotificationItemInfo& item);
    // Cancels the pending local notifications of a name, or all of them for an empty name. True.
    static bool RemoveNotification(std::string name);
    // The record of a delivered push: "name", "data", "badge", "alert" (the body), "category",
    // "ipn-action-identifier".
    static NotificationItemInfo ConvertRemoteNotification(const Payload& payload);
    // The record of a delivered local notification; the argument is the platform's notification object
    // (here the payload the application controller hands over: "name", "data", "body", "fire_time",
    // "badge").
    static NotificationItemInfo ConvertLocalNotification(void* notification);
    static NotificationSourceTypes GetLaunchNotificationType();
    // With a payload also sets the icon badge to its "badge" (0 when it has none).
    static void SetLaunchNotificationType(NotificationSourceTypes type, void* payload);
    static void SetBadgeNumber(int number);
    static std::string GetRemoteNotificationToken();
    // A token other than the stored one is stored and the token-changed callback runs.
    static void SetRemoteNotificationToken(const std::string& token);
    static void SetLaunchNotificationCallback(std::function<void(NotificationItemInfo)> callback);
    static void SetNotificationTokenChangedCallback(std::function<void()> callback);
    static bool IsPushNotificationEnabled();

    // Connects the device's service to the game: its clock is the device clock the server client
    // reads, and a notification delivered while the game is in front goes to the application
    // controller. Start-up calls it once; tests after replacing the service.
    static void ConnectDevice();
    // Tests: a fresh process.
    static void Reset();
};
