/*
 * Turns badge progress into percentages and passes them to GameCenter. SignIn() leads to
 * OnSignInSuccess() or OnSignInFailed(), which set the flag that gates the reports. Success also
 * sends the whole badge state through UpdateFromUserBlob(), which needs a completed login and
 * loaded user data.
 */
#include "GCPlayManager.h"

#include <utility>
#include <vector>

#include "BadgeDictionary.h"
#include "BadgeWords.h"
#include "GameCenter.h"
#include "GameSettings.h"
#include "LoginManager.h"
#include "UserManager.h"
#include "game/model/UserData.h"

namespace {

constexpr const char* kFreeAchievementPrefix = "example.drawguess.free.";
constexpr const char* kPaidAchievementPrefix = "example.drawguess.paid.";

}  // namespace

GCPlayManager* GCPlayManager::GetInstance() {
    // Made on the first call and never deleted, so the pointer stays valid until the process ends.
    static GCPlayManager* manager = new GCPlayManager();
    return manager;
}

void GCPlayManager::Init() {
    GameCenter::Setup();
}

void GCPlayManager::SignIn() {
    if (_signedIn) {
        UpdateFromUserBlob();
        return;
    }
    GameCenter::signIn();
}

void GCPlayManager::OnSignInSuccess() {
    _signedIn = true;
    UpdateFromUserBlob();
}

void GCPlayManager::OnSignInFailed() {
    _signedIn = false;
}

std::string GCPlayManager::AchievementId(int badgeId) {
    return (GameSettings::GetIsFreeVersion() ? kFreeAchievementPrefix : kPaidAchievementPrefix) +
           std::to_string(badgeId);
}

void GCPlayManager::UpdateAchievement(int badgeId, float percent) {
    if (!_signedIn) return;
    // The cast drops the fraction, so 99.9 is reported as 99 and not rounded up to a completed
    // 100.
    GameCenter::unlockAchievement(AchievementId(badgeId), static_cast<float>(static_cast<int>(percent)));
}

void GCPlayManager::UnlockAchievement(int badgeId) {
    if (_signedIn) GameCenter::unlockAchievement(AchievementId(badgeId));
}

void GCPlayManager::ShowAchievements() {
    GameCenter::showAchievements();
}

void GCPlayManager::UpdateFromUserBlob() {
    // If the game service signs in before the login completes, nothing is sent here; a later call
    // has to deliver the badges.
    if (!LoginManager::GetInstance()->IsLoginComplete()) return;
    const UserData* user = UserManager::GetInstance()->GetLocalUserData();
    if (user == nullptr) return;
    if (!_signedIn) return;
    const auto& definitions = BadgeDictionary::GetInstance()->GetMap();
    std::vector<std::pair<std::string, float>> reports;
    for (const auto& [badgeId, progress] : user->GetBadges()) {
        const auto found = definitions.find(static_cast<uint32_t>(badgeId));
        // The empty word list is skipped because its size is the divisor below.
        if (found == definitions.end() || found->second.words.empty()) continue;
        const int drawn = found->second.GetNumberOfWordsDrawn(progress);
        if (drawn == 0) continue;
        // Two of three words give 66.67, reported as 66.
        const float percent =
            static_cast<float>(drawn) / static_cast<float>(found->second.words.size()) * 100.0f;
        reports.emplace_back(AchievementId(badgeId), static_cast<float>(static_cast<int>(percent)));
    }
    // One call for all badges lets GameCenter read and write its file once instead of once per
    // badge.
    GameCenter::reportAchievements(reports);
}
