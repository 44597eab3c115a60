#pragma once

#include <string>

// Mirrors the player's badges as the game service's achievements: one achievement per badge, its id the
// edition's prefix and the badge id. Reports go out only while signed in; the sign-in result arrives from
// GameCenter on the main thread.
class GCPlayManager {
public:
    static GCPlayManager* GetInstance();

    void Init();
    // Signed in already: the badges are reported again; otherwise the service is asked to sign in.
    void SignIn();
    void OnSignInSuccess();
    void OnSignInFailed();
    void SignOut() {}
    bool IsSignedIn() const { return _signedIn; }
    void UpdateAchievement(int badgeId, float percent);
    void UnlockAchievement(int badgeId);
    void ShowAchievements();
    // Reports each badge with words drawn, at the share of its words drawn. A player without badges
    // changes nothing at the service, and a badge the badge list no longer defines is skipped.
    void UpdateFromUserBlob();
    static std::string AchievementId(int badgeId);
    // Tests: signed out.
    void Reset() { _signedIn = false; }

private:
    GCPlayManager() = default;

    bool _signedIn = false;
};
