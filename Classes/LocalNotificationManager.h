#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DailyNotificationConfig.h"
#include "LocalNotificationTemplate.h"
#include "YondelServerOp.h"

class GameData;
class LogoutEvent;
class NotificationDatabase;
class NotificationDatabaseRow;
struct LocalNotificationInfo;

// Plans the game's local notifications from the templates of the pre-login configuration, records each
// in the notification store, cancels them when they no longer apply and pays the reward a rewarded one
// carries at the next return to the game. Also holds the configuration's other switches and numbers,
// which other parts of the game read through its getters. Main thread only.
class LocalNotificationManager : public IRequestCallBack {
public:
    // A seam for tests, which read the announcement instead of showing it. Start-up
    // (AppDelegate::PlugServices) plugs the reward popup; empty, a paid reward is only counted.
    struct Links {
        std::function<void(const std::string& title, const std::string& message)> showRewardPopup;
    };
    static Links& GetLinks();

    // --- Start-up, configuration and application hooks ---
    static void Init();
    static void ParseNotificationJson(const rapidjson::Value* notifications);
    static std::unique_ptr<LocalNotificationTemplate> CreateTemplateByJsonObject(
        const rapidjson::Value& object);
    static void OnPause();
    // Tests and a fresh process: the configuration at its defaults, no store, nothing pending.
    static void Reset();

    // --- Planning core ---
    static void ScheduleNotification(LocalNotificationInfo* info);
    static bool ScheduleNotification(const char* id, unsigned long long fireTime, const char* message,
                                     int platform, const char* data);
    static void UnscheduleNotification(const char* id);
    static void OnResume();
    static void ClearExpiredNotifications();
    static void tryRewardingNotification(NotificationDatabaseRow* row);
    static void rewardNotification(int rewardId, std::string message, long long);
    static void OnRequestRewardResponse(int rewardId, bool success);
    void Callback(YondelServerOp* op, const void* context) override;
    static void DisableNotifications();

    // --- Turn and game reminders ---
    static void ScheduleAutoNudgeNotification(unsigned long long opponentId);
    static void ScheduleAutoNudgeNotification(bool reschedule);
    static bool UnscheduleAutoNudgeNotification(unsigned long long opponentId);
    static void ScheduleGameExpireNotification(GameData* game);
    static bool UnscheduleGameExpireNotification(const char* gameKey);
    static void ScheduleStreakEndNotification();
    static void ScheduleStreakEndNotificationWithGameState(GameData* game);
    static bool UnscheduleStreakEndNotification(const char* gameKey);

    // --- Timed-mode and streak-challenge reminders ---
    static void ScheduleWeeklyChallengeNotification(int challengeId);
    static void ScheduleWeeklyChallengeNotification(bool reschedule);
    static bool UnscheduleWeeklyChallengeNotification(int challengeId);
    static void ScheduleWeeklyChallengeHintNotification(int challengeId, int drawing);
    static bool UnscheduleWeeklyChallengeHintNotification(int challengeId);
    static void ScheduleKDEventNotStartedNotification();
    static bool UnscheduleKDEventNotStartedNotification();
    static void ScheduleKDEventNotCompletedNotification();
    static bool UnscheduleKDEventNotCompletedNotification();
    static void ScheduleStreakChallengeNotification(int id, int startTime, int duration);
    static bool UnScheduleStreakChallengeNotification(int);

    // --- Daily notes and retention reminders ---
    static void ScheduleDailyNotification();
    static bool UnscheduleDailyNotification();
    static void ScheduleNewUserNotification();
    static void ForceScheduleNewUserNotification();
    static bool UnscheduleNewUserNotification();
    static void ScheduleLapserNotification();
    static void ScheduleTurnOffAdsNotification(int endTime);
    static bool UnscheduleTurnOffAdsNotification();

    // --- Configuration getters ---
    static unsigned GetAgeColorChangeTime();
    static unsigned GetLapserTime();
    static unsigned Get30dayLapserTime() { return 2592000; }
    static unsigned GetLapserMaxUserLoginTime();
    static unsigned GetDailyLoginDelay();
    static bool isAdColonyEnabled();
    static bool isAdColonyInterEnabled();
    static unsigned getAdColonyInterDelay();
    static unsigned getAdColonyInterTurns();
    static unsigned getAdColonyGuessDelay();
    static unsigned getAdColonyGuessCap();
    static bool IsAdColonyBlitzquizRewardEnabled();
    static bool isUnityAdsEnabled();
    static bool isUnityAdsRewardLocally();
    static int GetUnityAdsCoinRewardAmount();
    static int GetUnityAdsBombRewardAmount();
    static unsigned getGameCenterEnabled();
    static bool IsGameServicesEnabled();
    static unsigned PrestitialCapTime();
    static unsigned PrestitialSessionCap();
    static std::string GetFaqURL();
    static std::string GetFaqURL(const std::string& locale);
    static unsigned GetFaqEnableLocal();
    static bool IsStarterPackEnabled();
    static bool IsStarterPackEnabled_PaidSKU();
    static int StarterPackGetNextPopupTime();
    static int StarterPackGetNextPopupTurns();
    static bool UseMultiBombsFeature();
    static bool FrictionlessFBLoginEnabled();
    static bool IsSeamlessUDIDLoginEnabled();
    static bool ShouldTrackTurns();

    // What the configuration read: a kind's template (null when none), the daily-note configs, the
    // lapsed-player message and the new-player mark.
    static const LocalNotificationTemplate* GetTemplate(NotifyType type);
    static const std::vector<DailyNotificationConfig>& GetDailyNotificationConfigs();
    static std::string GetLapserMessage();
    static long long GetNewUserMark();
    // The store; null before Init.
    static NotificationDatabase* GetDatabase();

    // Member only so that the event bus can call it.
    void OnLogout(LogoutEvent* event);

private:
    static LocalNotificationManager* Instance();
    static bool unscheduleLike(const std::string& pattern);
    // Cancels every planned notification on the phone and in the store, and drops pending rewards.
    static void forgetEverything();
    static bool unscheduleByType(NotifyType type);
    static bool hasRowsLike(const std::string& pattern);
    static void scheduleEventReminder(NotifyType type, const char* name, long long delay);
    static void scheduleNudges(unsigned long long opponentId, LocalNotificationTemplate& t);
    static void planDailyConfig(const DailyNotificationConfig& config, int index, int variant,
                                LocalNotificationTemplate& daily, LocalNotificationInfo& info);
    static void parseTemplates(const rapidjson::Value& templates);
    static void parseDailyNotes(const rapidjson::Value& notes);
    static void parseValues(const rapidjson::Value& notifications);
    static void parseFaqUrls(const rapidjson::Value& urls);

    // A reward asked for and not yet answered: the row it came from and the requests still out.
    struct PendingReward {
        std::unique_ptr<NotificationDatabaseRow> row;
        int awaiting = 0;
        // Asked again after replies that left open whether the server paid.
        int retries = 0;
        bool unconfirmed = false;
    };
    std::map<int, PendingReward> _pendingRewards;
};
