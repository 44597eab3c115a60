#include "SocialShareHelper.h"

#include <utility>
#include <vector>

#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "NativeShare.h"
#include "Spinner.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/ScreenCapture.h"
#include "game/model/gameboard/GameboardNotificationNames.h"

namespace {

constexpr const char* kScreenShotName = "drawing_screenshot.png";
// A made-up short-link host: links made here lead nowhere outside this desktop build.
constexpr const char* kInviteShareLinkHost = "https://go.drawguess.example";

// The invite share under way: its kind, texts and the caller's answer.
struct InviteShareState {
    bool open = false;
    SocialShareType type = SocialShareInvite;
    std::string message;
    std::string url;
    SocialShareHelper::ShareDone done;
    // Tells a share sheet's late answer from the answer to the share now open.
    int generation = 0;
};

InviteShareState& inviteShare() {
    static InviteShareState instance;
    return instance;
}

struct ScreenShotState {
    std::vector<SocialShareHelper::ScreenShotDone> waiting;
    std::string lastPath;
};

ScreenShotState& state() {
    static ScreenShotState instance;
    return instance;
}

}  // namespace

SocialShareHelper::Links& SocialShareHelper::GetLinks() {
    static Links instance;
    return instance;
}

void SocialShareHelper::SaveScreenShot(ScreenShotDone done) {
    const bool pending = IsScreenShotPending();
    state().waiting.push_back(std::move(done));
    if (pending) return;
    if (GetLinks().captureScreen) {
        GetLinks().captureScreen(&SocialShareHelper::OnScreenShotSaved, kScreenShotName);
        return;
    }
    cocos2d::utils::captureScreen(&SocialShareHelper::OnScreenShotSaved, kScreenShotName);
}

bool SocialShareHelper::IsScreenShotPending() {
    return !state().waiting.empty();
}

std::string SocialShareHelper::GetScreenShotFileName() {
    return state().lastPath;
}

void SocialShareHelper::DoSocialShare(SocialShareType type, ShareDone done) {
    if (type != SocialShareInvite) {
        if (done) done(kNotAvailable);
        return;
    }
    if (inviteShare().open) return;
    inviteShare().open = true;
    inviteShare().type = type;
    inviteShare().url = GetNativeShareURL(type, true);
    inviteShare().done = std::move(done);
    DoNativeShare();
}

bool SocialShareHelper::IsSharing() {
    return inviteShare().open;
}

std::string SocialShareHelper::GetNativeShareURL(SocialShareType type, bool label) {
    std::string url = std::string(kInviteShareLinkHost) + (type == SocialShareInvite ? "/inv" : "/draw");
    if (label) url += "?label=" + std::to_string(GameSettings::GetMobileUserID());
    return url;
}

void SocialShareHelper::DoNativeShare() {
    inviteShare().message =
        LocalizationManager::GetInstance()->GetLanguageString("share_feature.native.find_friend_message_3");
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.please_wait"), false);
    const int generation = inviteShare().generation;
    NativeShare::ShareMessage(inviteShare().message, inviteShare().url,
                              [generation](const std::string& activityType, bool completed) {
                                  if (generation != inviteShare().generation) return;
                                  OnNativeShareCallback(activityType, completed);
                              });
}

void SocialShareHelper::OnNativeShareCallback(const std::string& activityType, bool completed) {
    if (!inviteShare().open) return;
    InviteShareState finished = std::move(inviteShare());
    inviteShare() = InviteShareState();
    inviteShare().generation = finished.generation + 1;
    if (finished.type == SocialShareInvite && completed) InviteManager::GetInstance()->ShowShareRewardPopup();
    XTracker::GetTracker()->LogCount("native_share", "invite", "share_result",
                                     completed ? "success" : "failed", activityType.c_str());
    Spinner::GetInstance()->HideSpinner();
    if (finished.done) finished.done(completed ? "" : "error");
}

void SocialShareHelper::Reset() {
    state() = ScreenShotState();
    const int generation = inviteShare().generation;
    inviteShare() = InviteShareState();
    inviteShare().generation = generation + 1;
}

void SocialShareHelper::OnScreenShotSaved(bool ok, const std::string& path) {
    if (ok) state().lastPath = path;
    std::vector<ScreenShotDone> waiting = std::move(state().waiting);
    state().waiting.clear();
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::HideDrawingTitleShareMessageText);
    for (ScreenShotDone& done : waiting) {
        if (done) done(ok, path);
    }
}
