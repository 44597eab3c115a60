#pragma once

#include <string>

// Tunable numbers and switches of the game with built-in defaults; the remote configuration overwrites
// them at login. Nothing is persisted: each run starts from the defaults.
class GameConstants {
public:
    static unsigned int GetGameExpirationRandomSeconds();
    static void SetGameExpirationRandomSeconds(unsigned int seconds);
    static unsigned int GetGameExpirationNotRandomSeconds();
    static void SetGameExpirationNotRandomSeconds(unsigned int seconds);
    static unsigned int GetGameExpirationMinimumDate();
    static void SetGameExpirationMinimumDate(unsigned int time);
    static bool IsGameExpirationEnabled();
    static void SetGameExpirationEnabled(bool on);
    static bool IsStreakExpirationEnabled();
    static void SetStreakExpirationEnabled(bool on);
    static unsigned int GetMaxNumGamesLimit();
    static void SetMaxNumGamesLimit(unsigned int limit);
    static unsigned int GetMaxNumSuggestedPlayers();
    static void SetMaxNumSuggestedPlayers(unsigned int count);
    static unsigned int GetNumGamesBeforeHidingSuggestedPlayers();
    static void SetNumGamesBeforeHidingSuggestedPlayers(unsigned int count);

    static int GetMinDrawingsForQuestEnable();
    static void SetMinDrawingsForQuestEnable(int count);
    static int GetMinDrawingsForQuestEnable_V2();
    static void SetMinDrawingsForQuestEnable_V2(int count);
    // One value behind both names.
    static int GetMinGussesForQuestEnable();
    static int GetMinGussesForQuestEnable_V2();
    static void SetMinGussesForQuestEnable(int count);
    static void SetMinGussesForQuestEnable_V2(int count);
    static long long GetQuestEndTime();
    static void SetQuestEndTime(int time);
    // There is no start time: this sets the end time.
    static void SetQuestStartTime(int time);
    // "ios" or "android" switches that platform on; nothing switches it off again.
    static void EnableQuestOnOS(const std::string& os);
    static bool IsQuestEnabledOnOS(const std::string& os);

    static int GetTurnsBetweenRatingPrompts();
    static void SetTurnsBetweenRatingPrompts(int turns);
    static int GetGuessesBetweenRatingPrompts();
    static void SetGuessesBetweenRatingPrompts(int guesses);
    static bool GetEnableRatingPrompt();
    static void SetEnableRatingPrompt(bool on);
    static int GetMaxCountRatingPromptSurface();
    static void SetMaxCountRatingPromptSurface(int count);

    static bool GetVirality();
    static void SetVirality(bool on);
    static int GetPulseRate();
    static void SetPulseRate(int seconds);
    static int GetViralGameCreationStreakLimit();
    static void SetViralGameCreationStreakLimit(int limit);
    static float GetViralGamesCountPercentageInAg();
    static void SetViralGamesCountPercentageInAg(float percentage);
    static int GetViralGameCreationCooldown();
    static void SetViralGameCreationCooldown(int cooldown);
    static bool IsRestrictedViralGameCreationToRandomMatchOnly();
    static void RestrictViralGameCreationToRandomMatchOnly(bool on);

    static bool GetPerfTracking();
    static void SetPerfTracking(bool on);
    static bool GetEnableW2ECategory();
    static void SetEnableW2ECategory(bool on);
    // Ink allowance of a drawing, in kilobytes.
    static int GetInkMaxSize();
    // Values of 0 or less restore the default.
    static void SetInkMaxSize(int kilobytes);
    static std::string GetLoginOptionsClientIds();
    static void SetLoginOptionsClientIds(std::string ids);

    // The marker of a bomb count not yet known.
    static int GetDefaultUnsetBombvalue() { return -99; }
    static int GetChatThrottlingTime() { return 86400; }
    static int GetA2UNudgeNotificationInterval() { return 2592000; }

    // One of the drawing tips shown under the spinner, chosen by the current second.
    static std::string GetNextTip();
    // Puts every value back to its default, as at process start.
    static void ResetToDefaults();
};
