#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Notifications.h"
#include "base/Ref.h"

class UserData;

enum PUSH_NOTIFICATION_POPUP_LAYOUT : int {
    PUSH_NOTIFICATION_POPUP_LAYOUT_LOGIN = 0,
    PUSH_NOTIFICATION_POPUP_LAYOUT_DRAWING_SENT = 1,
    PUSH_NOTIFICATION_POPUP_LAYOUT_BLITZ_QUIZ = 2,
};

// After a token was stored, re-plans the local reminders one kind per tick (steps 1 to 6), then idles.
class ScheduleNotificationAfterRegistration : public cocos2d::Ref {
public:
    void update(float dt);
    int step = 0;
};

// The game's side of remote notifications: hands the device token to the game server and takes it
// back, resets the badge, tracks tapped notifications, composes the pushes one player's actions send
// to others, and decides when the in-game prompt that leads to the system's permission is offered.
class PushNotificationManager {
public:
    // Seams for tests, which record the steps and the openings. Start-up (AppDelegate::PlugServices) plugs
    // the local-notification manager's planners and DeviceUtils::GoToSettings; empty, nothing happens.
    struct Links {
        // One step (1 to 6) of re-planning the local reminders after a token was stored.
        std::function<void(int step)> replanReminders;
        // Opens the app's page in the system settings.
        std::function<void()> goToSettings;
    };
    static Links& GetLinks();

    static const char* const pushnotifType;
    static const char* const localnotifType;

    static void Init();
    static void TrackPushNotification(Notifications::NotificationItemInfo info);
    static void SavePushTokenToServer();
    // Every login stores the device's token for the account now logged in.
    static void OnLoginComplete();
    static void ResetBadgeCount();
    static void RemovePushToken();
    static void EnablePushNotification();
    static void OnPushNotificationPopupOnLoginComplete();
    static void ParsePreLoginJSON(const rapidjson::Value& value);
    static unsigned GetTotalPopCount();
    static unsigned GetChallengeDrawingNumber();
    static void ShowPushNotificationPopup(PUSH_NOTIFICATION_POPUP_LAYOUT layout);

    static void SendYourTurnNotification(uint64_t userId);
    static void SendNudgeNotification(uint64_t userId);
    static void SendChatNotification(uint64_t userId);
    static void SendGameCompleteNotification(uint64_t userId);
    static void SendChallengeNotification(uint64_t userId);
    static void SendReferredFriendJoinedNotification(uint64_t userId, bool reward);
    static void SendInstallNotificationToAll(const std::vector<uint64_t>& userIds);
    static void SendLapserNotificationToAll(const std::vector<uint64_t>& userIds);
    static void SendChallengeNotificationToAll(const std::vector<uint64_t>& userIds);
    static void SendChallengeStartedNotification(const std::vector<uint64_t>& userIds,
                                                 const std::vector<uint64_t>& socialIds);

    // A new session is in place: the pushes the old one cut off unanswered go again, when this account
    // sent them.
    static void ResumeAfterLogin();

    // The state of a fresh process (tests).
    static void Reset();
};

// The language a push to that player is composed in; empty for the sender's selected one.
std::string GetPNSendLanguage(UserData* recipient);
