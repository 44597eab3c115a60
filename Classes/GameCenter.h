#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// The phone's game service for achievements. This build carries a placeholder: CC_GAME_CENTER says how
// sign-in goes ("signed-in", the default; "fail"; "ask": a placeholder sign-in prompt), achievements are
// kept in "gamecenter.json" in the writable folder, a completed one shows a placeholder banner for 2 s and
// the achievements view is a placeholder list. Nothing leaves the machine. The sign-in result reaches
// GCPlayManager on the main thread.
class GameCenter {
public:
    static constexpr const char* kFileName = "gamecenter.json";
    static constexpr size_t kMaxAchievements = 1000;
    static constexpr float kBannerSeconds = 2.0f;
    static constexpr const char* kBannerName = "StandInAchievementBanner";
    static constexpr const char* kViewName = "StandInAchievements";
    static constexpr const char* kSignInName = "StandInGameCenterSignIn";

    static void Setup();
    static void signIn();
    static void showAchievements();
    static void unlockAchievement(const std::string& id);
    // An achievement already complete is not reported again.
    static void unlockAchievement(const std::string& id, float percent);
    // Several reports at once, read and written once: (id, percent) each.
    static void reportAchievements(const std::vector<std::pair<std::string, float>>& reports);
    static void resetPlayerAchievements();
    // The achievements as the service holds them: id to percent complete. Empty when the file is missing,
    // unreadable, nested too deep or holds more than kMaxAchievements.
    static std::map<std::string, int> StoredAchievements();
};
