#include "SocialShareHelper.h"

#include <utility>
#include <vector>

#include "base/NotificationCenter.h"
#include "base/ScreenCapture.h"
#include "game/model/gameboard/GameboardNotificationNames.h"

namespace {

constexpr const char* kScreenShotName = "drawing_screenshot.png";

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

void SocialShareHelper::DoSocialShare(SocialShareType, ShareDone done) {
    if (done) done(kNotAvailable);
}

void SocialShareHelper::Reset() {
    state() = ScreenShotState();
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
