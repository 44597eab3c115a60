#include "SocialShareHelper.h"

#include <utility>
#include <vector>

#include <cstdlib>
#include <fstream>

#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "Spinner.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/ScreenCapture.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "platform/FileUtils.h"

namespace {

constexpr const char* kScreenShotName = "drawing_screenshot.png";
// A made-up short-link host: links made here lead nowhere outside this desktop build.
constexpr const char* kShareLinkHost = "https://go.drawguess.example";
constexpr const char* kSharedLinksFile = "shared-links.txt";

// The share under way: its kind, texts and the caller's answer.
struct ShareState {
    bool open = false;
    SocialShareType type = SocialShareInvite;
    std::string message;
    std::string url;
    SocialShareHelper::ShareDone done;
    // Tells a share sheet's late answer from the answer to the share now open.
    int generation = 0;
};

ShareState& share() {
    static ShareState instance;
    return instance;
}

std::string ShareSheetMode() {
    const char* mode = std::getenv("CC_SHARE_SHEET");
    return mode != nullptr ? mode : "complete";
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
    if (share().open) return;
    share().open = true;
    share().type = type;
    share().url = GetNativeShareURL(type, true);
    share().done = std::move(done);
    DoNativeShare();
}

bool SocialShareHelper::IsSharing() {
    return share().open;
}

std::string SocialShareHelper::GetNativeShareURL(SocialShareType type, bool label) {
    std::string url = std::string(kShareLinkHost) + (type == SocialShareInvite ? "/inv" : "/draw");
    if (label) url += "?label=" + std::to_string(GameSettings::GetMobileUserID());
    return url;
}

void SocialShareHelper::DoNativeShare() {
    share().message =
        LocalizationManager::GetInstance()->GetLanguageString("share_feature.native.find_friend_message_3");
    Spinner::GetInstance()->ShowSpinner(
        LocalizationManager::GetInstance()->GetLanguageString("server_status.please_wait"), false);
    // The desktop's share sheet answers on the next frame.
    const int generation = share().generation;
    cocos2d::Director::getInstance()->getScheduler()->performFunctionInCocosThread([generation] {
        if (generation != share().generation) return;
        const std::string mode = ShareSheetMode();
        if (mode == "unavailable") return OnNativeShareCallback("", false);
        if (mode == "cancel") return OnNativeShareCallback("cancel", false);
        cocos2d::log("share sheet: %s %s", share().message.c_str(), share().url.c_str());
        std::ofstream links(cocos2d::FileUtils::getInstance()->getWritablePath() + kSharedLinksFile,
                            std::ios::app);
        links << share().url << "\n";
        OnNativeShareCallback("desktop", true);
    });
}

void SocialShareHelper::OnNativeShareCallback(const std::string& activityType, bool completed) {
    if (!share().open) return;
    ShareState finished = std::move(share());
    share() = ShareState();
    share().generation = finished.generation + 1;
    if (finished.type == SocialShareInvite && completed) InviteManager::GetInstance()->ShowShareRewardPopup();
    XTracker::GetTracker()->LogCount("native_share", "invite", "share_result",
                                     completed ? "success" : "failed", activityType.c_str());
    Spinner::GetInstance()->HideSpinner();
    if (finished.done) finished.done(completed ? "" : "error");
}

void SocialShareHelper::Reset() {
    state() = ScreenShotState();
    const int generation = share().generation;
    share() = ShareState();
    share().generation = generation + 1;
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
