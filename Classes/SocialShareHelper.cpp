/*
 * Runs one share at a time, from the choice of route to the opener's answer. DoSocialShare fills
 * the shared state and goes to the choice popup, the share sheet, the photo post or the app
 * invite; the routes with a picture take a screenshot unless a usable one exists. Answers the
 * share waits for are wrapped in ForThisShare, so one that arrives after EndShare is dropped.
 * Screenshots have their own state and queue, and a capture can outlive the share that asked for
 * it. When a share reports its result, the state is cleared before the opener's callback runs.
 */
#include "SocialShareHelper.h"

#include <ctime>
#include <type_traits>
#include <utility>
#include <vector>


#include "2d/Scene.h"
#include "FacebookImpl.h"
#include "GameSettings.h"
#include "InviteManager.h"
#include "LocalizationManager.h"
#include "NativeShare.h"
#include "ShareMessagePopup.h"
#include "SocialSharePopup.h"
#include "Spinner.h"
#include "XTracker.h"
#include "base/Director.h"
#include "base/Log.h"
#include "base/NotificationCenter.h"
#include "base/Scheduler.h"
#include "base/ScreenCapture.h"
#include "game/model/Model.h"
#include "game/model/gameboard/GameboardModel.h"
#include "game/model/gameboard/GameboardNotificationNames.h"
#include "game/ui/ErrorPopup.h"
#include "platform/FileUtils.h"

namespace {

// A made-up short-link host: links made here lead nowhere outside this desktop build.
constexpr const char* kShareLinkHost = "https://go.drawguess.example";
constexpr const char* kShareGuessTag = "#sketchara";
// The message editor is added under this tag and HideSharePopupForCapture looks it up by it; under
// another tag it would stay visible during a capture.
constexpr int kSharePopupTag = 10;
constexpr float kSharePopupDelay = 0.1f;

// The share under way.
struct ShareState {
    bool out = false;
    SocialShareType type = SocialShareGame;
    std::string url;
    // First the heading of the message editor, then, once the player has confirmed, the message
    // itself, which SharePhoto gets as its title.
    std::string title;
    std::string message;
    std::string text;
    bool screenShot = false;
    bool askForUserMessage = false;
    SocialShareHelper::ShareDone done;
};

struct ShareHelperState {
    ShareState share;
    // Tells an answer meant for an ended share from one meant for the share now out.
    unsigned generation = 0;
    bool screenShotPending = false;
    std::vector<SocialShareHelper::ScreenShotDone> waiting;
    // Set only by a successful capture. The file may be gone by the time it is wanted, because the
    // next capture clears the folder.
    std::string lastPath;
    // The popup hidden while the screen is captured.
    cocos2d::Node* hiddenPopup = nullptr;
};

ShareHelperState& shareState() {
    static ShareHelperState instance;
    return instance;
}

ShareState& current() {
    return shareState().share;
}

std::string ShareText(const char* key) {
    return LocalizationManager::GetInstance()->GetLanguageString(key);
}

const char* ShareTrackingName(SocialShareType type) {
    switch (type) {
        case SocialShareBlitzQuiz:
            return "blitz_quiz";
        case SocialShareGuess:
            return "guess";
        case SocialShareSentDrawingChoice:
            return "drawing";
        case SocialShareSentDrawingNative:
            return "drawing_no_fb";
        case SocialShareInvite:
            return "invite";
        default:
            return "default";
    }
}

const char* ShareLinkPath(SocialShareType type) {
    switch (type) {
        case SocialShareBlitzQuiz:
        case SocialShareGuess:
            return "/guess";
        case SocialShareSentDrawingChoice:
        case SocialShareSentDrawingSocialNetwork:
        case SocialShareSentDrawingNative:
            return "/draw";
        case SocialShareInvite:
        case SocialShareFacebookInvite:
            return "/inv";
        default:
            return "/sketchara";
    }
}

const char* ShareSheetMessageKey(SocialShareType type) {
    switch (type) {
        case SocialShareBlitzQuiz:
        case SocialShareGuess:
            return "share_feature.native.draw_guess_message_3";
        case SocialShareInvite:
            return "share_feature.native.find_friend_message_3";
        default:
            return "share_feature.native.send_drawing_message_3";
    }
}

void ShowShareSpinner(const char* key) {
    Spinner::GetInstance()->ShowSpinner(ShareText(key), false);
}

void HideShareSpinner() {
    Spinner::GetInstance()->HideSpinner();
}

// Runs the step only while the share that asked for it is still the one out.
template <class... Args>
std::function<void(Args...)> ForThisShare(std::type_identity_t<std::function<void(Args...)>> step) {
    // Taken when the answer is wrapped, so ForThisShare must be called while its share is out.
    // With generation 4 captured, EndShare moves the counter to 5 and a late answer is dropped,
    // even if a new share has begun by then.
    const unsigned generation = shareState().generation;
    return [generation, step = std::move(step)](Args... args) {
        if (generation == shareState().generation && current().out) step(args...);
    };
}

void HideSharePopupForCapture() {
    cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
    cocos2d::Node* popup = running != nullptr ? running->getChildByTag(kSharePopupTag) : nullptr;
    if (popup == nullptr || !popup->isVisible()) return;
    // The scene may drop the popup while the capture is under way; this reference keeps the
    // pointer valid until ShowSharePopupAfterCapture releases it.
    popup->retain();
    popup->setVisible(false);
    shareState().hiddenPopup = popup;
}

void ShowSharePopupAfterCapture() {
    cocos2d::Node* popup = shareState().hiddenPopup;
    shareState().hiddenPopup = nullptr;
    if (popup == nullptr) return;
    popup->setVisible(true);
    popup->release();
}

}  // namespace

SocialShareHelper::Links& SocialShareHelper::GetLinks() {
    static Links instance;
    return instance;
}

// The scheduler needs an object to call OnPopupDelay on. This one instance is never deleted, and
// Reset has to name the same target to take the delay back.
SocialShareHelper* SocialShareHelper::Timer() {
    static SocialShareHelper* instance = new SocialShareHelper();
    return instance;
}

// --- Screenshots ---

void SocialShareHelper::SaveScreenShot(ScreenShotDone done) {
    // Every caller is queued, but only the first starts a capture: the others get the result of
    // the one already pending.
    shareState().waiting.push_back(std::move(done));
    if (shareState().screenShotPending) return;
    shareState().screenShotPending = true;
    // The spinner is suspended and the popup hidden before the capture starts, and
    // OnScreenShotSaved undoes both. The queue and the flag are set by then, so a capture that
    // answers at once works too.
    Spinner::GetInstance()->Suspend();
    HideSharePopupForCapture();
    cocos2d::FileUtils* files = cocos2d::FileUtils::getInstance();
    const std::string folder = files->getWritablePath() + kScreenShotFolder;
    // The folder holds the one picture of the last share.
    files->removeDirectory(folder);
    files->createDirectory(folder);
    const long long now = GetLinks().now ? GetLinks().now() : static_cast<long long>(std::time(nullptr));
    const std::string path = folder + std::to_string(now) + ".png";
    if (GetLinks().captureScreen) {
        GetLinks().captureScreen(&SocialShareHelper::OnScreenShotSaved, path);
        return;
    }
    cocos2d::utils::captureScreen(&SocialShareHelper::OnScreenShotSaved, path);
}

bool SocialShareHelper::IsScreenShotPending() {
    return shareState().screenShotPending;
}

std::string SocialShareHelper::GetScreenShotFileName() {
    return shareState().lastPath;
}

void SocialShareHelper::OnScreenShotSaved(bool ok, const std::string& path) {
    if (!shareState().screenShotPending) return;
    shareState().screenShotPending = false;
    if (ok) shareState().lastPath = path;
    Spinner::GetInstance()->Resume();
    cocos2d::__NotificationCenter::getInstance()->postNotification(
        GameboardNotificationNames::HideDrawingTitleShareMessageText);
    ShowSharePopupAfterCapture();
    // The list is moved out before the callbacks run, because one of them may ask for another
    // screenshot. That pushes onto the list, which could invalidate the loop; the flag is already
    // false, so it starts a new capture.
    std::vector<ScreenShotDone> waiting = std::move(shareState().waiting);
    shareState().waiting.clear();
    for (ScreenShotDone& done : waiting) {
        if (done) done(ok, path);
    }
}

// Lets a share reuse the last picture instead of capturing again, but only while the board is in
// the drawing state. The file itself is checked because lastPath outlives a failed capture, which
// cleared the folder when it started.
bool SocialShareHelper::CanUseSubmittedScreenShot() {
    auto* board = Model::sharedModel()->get<GameboardModel>(Model::GAMEBOARD);
    const std::string& path = shareState().lastPath;
    return board != nullptr && board->getState() == GameboardModel::STATE_DRAWING && !path.empty() &&
           cocos2d::FileUtils::getInstance()->isFileExist(path);
}

// --- The share ---

void SocialShareHelper::DoSocialShare(SocialShareType type, ShareDone done) {
    // This range test and the screenshot test below depend on the order of the enum: accepted
    // types up to SocialShareSentDrawingNative carry a picture. SocialShareGame and values outside
    // the range are ignored, and done is not called.
    if (type <= SocialShareGame || type > SocialShareFacebookInvite) return;
    if (current().out) {
        if (done) done("error");
        return;
    }
    current() = ShareState();
    current().out = true;
    current().type = type;
    current().done = std::move(done);
    current().url = GetNativeShareURL(type, true);
    current().screenShot = type <= SocialShareSentDrawingNative;
    switch (type) {
        case SocialShareSentDrawingSocialNetwork:
            return DoFacebookShare();
        case SocialShareSentDrawingNative:
        case SocialShareInvite:
            return DoNativeShare();
        case SocialShareFacebookInvite:
            return DoFacebookAppInvite();
        default:
            return ShowShareDrawingSelectionPopup();
    }
}

bool SocialShareHelper::IsSharing() {
    return current().out;
}

// The share itself goes on and ends as usual; its result just reaches nobody.
void SocialShareHelper::ForgetCallback() {
    current().done = nullptr;
}

// For SocialShareInvite and user 42 the host is followed by /inv?label=42; with label false the
// query is left out.
std::string SocialShareHelper::GetNativeShareURL(SocialShareType type, bool label) {
    std::string url = std::string(kShareLinkHost) + ShareLinkPath(type);
    if (label) url += "?label=" + std::to_string(GameSettings::GetMobileUserID());
    return url;
}

// Calls no callback: a step that owes the opener an answer moves the state out first. Raising the
// generation cuts off every answer still wrapped for this share.
void SocialShareHelper::EndShare() {
    current() = ShareState();
    ++shareState().generation;
}

// Takes back the delayed popup, ends the share and forgets a pending capture. Requests waiting for
// the screenshot are discarded without being called, and the popup hidden for it is shown and
// released again.
void SocialShareHelper::Reset() {
    cocos2d::Director::getInstance()->getScheduler()->unschedule(
        static_cast<cocos2d::SEL_SCHEDULE>(&SocialShareHelper::OnPopupDelay), Timer());
    EndShare();
    ShowSharePopupAfterCapture();
    shareState().screenShotPending = false;
    shareState().waiting.clear();
    shareState().lastPath.clear();
}

// --- The choice popup ---

void SocialShareHelper::ShowShareDrawingSelectionPopup() {
    if (!GameSettings::GetIsLoggedIntoFacebook() && !FacebookImpl::GetInstance()->GetIsLoggedIn())
        return DoNativeShare();
    HideShareSpinner();
    // Interval 0 and repeat 0 make this fire once, after the 0.1 seconds of kSharePopupDelay.
    cocos2d::Director::getInstance()->getScheduler()->schedule(
        static_cast<cocos2d::SEL_SCHEDULE>(&SocialShareHelper::OnPopupDelay), Timer(), 0, 0, kSharePopupDelay,
        false);
}

void SocialShareHelper::OnPopupDelay(float) {
    if (!current().out) return;
    SocialSharePopup::Show(ForThisShare<SocialSharePopup::SelectionTypes>(
        [](SocialSharePopup::SelectionTypes selection) { OnSocialSharePopupCallback(selection); }));
}

void SocialShareHelper::OnSocialSharePopupCallback(int selection) {
    if (!current().out) return;
    const char* name = ShareTrackingName(current().type);
    if (selection == SocialSharePopup::kSelectionShareSheet) {
        // DoNativeShare shows no spinner of its own before a capture, so the screenshot text is
        // set here.
        if (current().screenShot) ShowShareSpinner("share_feature.taking_screenshot");
        XTracker::GetTracker()->LogCount("native_share", name, "pop_up", "more");
        return DoNativeShare();
    }
    if (selection == SocialSharePopup::kSelectionSocialPost) {
        XTracker::GetTracker()->LogCount("native_share", name, "pop_up", "facebook");
        return DoFacebookShare();
    }
    // Closed: nothing was shared and nobody is told.
    EndShare();
}

// --- The share sheet ---

void SocialShareHelper::DoNativeShare() {
    current().message = ShareText(ShareSheetMessageKey(current().type));
    if (!current().screenShot) {
        ShowShareSpinner("server_status.please_wait");
        return OpenShareSheet("");
    }
    if (CanUseSubmittedScreenShot()) {
        ShowShareSpinner("server_status.please_wait");
        return OpenShareSheet(shareState().lastPath);
    }
    SaveScreenShot(ForThisShare<bool, const std::string&>([](bool ok, const std::string& path) {
        if (!ok) {
            HideShareSpinner();
            return EndShare();
        }
        ShowShareSpinner("server_status.please_wait");
        OpenShareSheet(path);
    }));
}

void SocialShareHelper::OpenShareSheet(const std::string& image) {
    NativeShare::Callback answer = ForThisShare<const std::string&, bool>(
        [](const std::string& activityType, bool completed) { OnNativeShareCallback(activityType, completed); });
    if (image.empty()) return NativeShare::ShareMessage(current().message, current().url, answer);
    NativeShare::ShareImage(current().message, current().url, image, answer);
}

void SocialShareHelper::OnNativeShareCallback(const std::string& activityType, bool completed) {
    if (!current().out) return;
    // The state is moved out and cleared before anything else runs, so done can start a new share
    // at once instead of being refused as a second one. From here on the type is read from
    // finished, since current() has been reset.
    ShareState finished = std::move(current());
    EndShare();
    if (finished.type == SocialShareInvite && completed) InviteManager::GetInstance()->ShowShareRewardPopup();
    XTracker::GetTracker()->LogCount("native_share", ShareTrackingName(finished.type), "share_result",
                                     completed ? "success" : "failed", activityType.c_str());
    HideShareSpinner();
    if (finished.done) finished.done(completed ? "" : "error");
}

// --- The social post ---

void SocialShareHelper::DoFacebookShare() {
    if (!current().screenShot) return DoFacebookAppInvite();
    const SocialShareType type = current().type;
    if (type == SocialShareBlitzQuiz || type == SocialShareGuess) {
        current().title = ShareText("weekly_challenge.fb_share.guess_help.title");
        current().text = kShareGuessTag;
    } else {
        current().title = ShareText("share_feature.facebook_title");
        current().text = ShareText("share_feature.native.send_drawing_message_3");
    }
    current().askForUserMessage = true;
    DoFacebookPhotoShare();
}

// Runs again after each answer it waits for. A first pass may ask for the publish permission, the
// next opens the message editor, and the last, with askForUserMessage cleared by
// MessageInputCallback, takes or reuses the picture and posts it.
void SocialShareHelper::DoFacebookPhotoShare() {
    HideShareSpinner();
    if (!GameSettings::GetIsLoggedIn()) {
        ErrorPopup::ShowErrorMessage("weekly_challenge.fb_share.error");
        return EndShare();
    }
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (!social->HasSharePermission()) {
        ShowShareSpinner("weekly_challenge.fb_share.loading");
        social->RequestPublishPermission(ForThisShare<const std::string&>([](const std::string& result) {
            HideShareSpinner();
            // The permission itself decides, not the answer's text; that text is passed on only
            // when the permission is still missing.
            if (!FacebookImpl::GetInstance()->HasSharePermission())
                return OnFacebookShareCompletionCallback(result);
            current().askForUserMessage = true;
            DoFacebookPhotoShare();
        }));
        return;
    }
    if (current().askForUserMessage) {
        ShareMessagePopup* editor = ShareMessagePopup::create();
        cocos2d::Scene* running = cocos2d::Director::getInstance()->getRunningScene();
        if (editor == nullptr || running == nullptr) return EndShare();
        editor->setMessageText(current().text);
        editor->SetCallback(ForThisShare<void*>([](void* popup) { MessageInputCallback(popup); }));
        running->removeChildByTag(kSharePopupTag);
        running->addChild(editor, 5, kSharePopupTag);
        return;
    }
    ShowShareSpinner("weekly_challenge.fb_share.loading");
    if (CanUseSubmittedScreenShot()) return PostPhoto(shareState().lastPath);
    SaveScreenShot(ForThisShare<bool, const std::string&>([](bool ok, const std::string& path) {
        if (!ok) {
            HideShareSpinner();
            return EndShare();
        }
        PostPhoto(path);
    }));
}

void SocialShareHelper::PostPhoto(const std::string& path) {
    ShowShareSpinner("server_status.posting_on_facebook");
    // The client drops a post of a missing file without an answer: the share would never end.
    if (!cocos2d::FileUtils::getInstance()->isFileExist(path))
        return OnFacebookShareCompletionCallback("error");
    FacebookImpl::GetInstance()->SharePhoto(current().title, path,
                                            ForThisShare<const std::string&>([](const std::string& text) {
                                                OnFacebookShareCompletionCallback(text);
                                            }));
}

std::string SocialShareHelper::GetMessageInputTitle() {
    return current().title;
}

// The popup has to come as a ShareMessagePopup pointer turned into void*. The class has two bases,
// so a pointer to its IMenuCallback part could hold another address and the cast below would go
// wrong.
void SocialShareHelper::MessageInputCallback(void* popup) {
    if (!current().out) return;
    current().askForUserMessage = false;
    // Cancelled: the share ends without an answer.
    if (popup == nullptr) return EndShare();
    // The text is copied here because the popup closes right after this call. It takes the place
    // of the heading in title.
    current().title = static_cast<ShareMessagePopup*>(popup)->getMessageText();
    DoFacebookPhotoShare();
}

// Reads the outcome from the reply text. One holding "postId" or "completionGesture" and no
// "cancel" counts as posted. "cancelled" brings the permission message, "error" the login one, and
// an empty text no message at all. The opener gets the text unchanged in each case.
void SocialShareHelper::OnFacebookShareCompletionCallback(const std::string& text) {
    if (!current().out) return;
    HideShareSpinner();
    const bool cancelled = text.find("cancel") != std::string::npos;
    const bool posted =
        text.find("completionGesture") != std::string::npos || text.find("postId") != std::string::npos;
    if (!posted || cancelled) {
        if (text == "cancelled" || text == "cancel" || text.find("publish_actions") != std::string::npos) {
            ErrorPopup::ShowErrorMessage("errors.fb_permission_refused");
        } else if (!text.empty()) {
            ErrorPopup::ShowErrorMessage("errors.facebook_login_failed");
        }
    }
    ShareState finished = std::move(current());
    EndShare();
    if (finished.done) finished.done(text);
}

// --- The app invite ---

void SocialShareHelper::DoFacebookAppInvite() {
    FacebookImpl* social = FacebookImpl::GetInstance();
    if (social->GetIsLoggedIn()) {
        social->InviteFriends();
    } else {
        social->InviteForEmailUsers([](const std::string&) {});
    }
    // The share ends as soon as the invite is handed over: its result is not awaited and done is
    // not called.
    EndShare();
}
