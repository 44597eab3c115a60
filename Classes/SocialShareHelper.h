#pragma once

#include <functional>
#include <string>

#include "base/Ref.h"

// The kinds of share; 0 and any value above 7 stand for the game itself.
enum SocialShareType : int {
    SocialShareGame = 0,
    SocialShareBlitzQuiz = 1,
    SocialShareGuess = 2,
    SocialShareSentDrawingChoice = 3,
    SocialShareSentDrawingSocialNetwork = 4,
    SocialShareSentDrawingNative = 5,
    SocialShareInvite = 6,
    SocialShareFacebookInvite = 7,
};

// Shares the game: through the share sheet with a text, a link and, for drawings, a screenshot, or as a
// photo post on the social network, or with the network's app invite. Kinds 1 to 3 let the player choose
// the route in a popup (straight to the sheet without a social login). One share at a time: a share asked
// for while another's popup, sheet, post or capture is out is refused with "error" at once. The caller's
// answer comes once, on the main thread; a caller that goes away first calls ForgetCallback.
//
// The share sheet is NativeShare's (its stand-in keeps each completed share as a line of "shared-links.txt"
// in the writable folder). A screenshot is the next drawn frame, written as "native_share/<unix seconds>.png"
// under the writable folder, in a folder emptied first.
class SocialShareHelper : public cocos2d::Ref {
public:
    using ScreenShotDone = std::function<void(bool ok, const std::string& path)>;
    using ShareDone = std::function<void(const std::string& result)>;

    static constexpr const char* kScreenShotFolder = "native_share/";

    struct Links {
        // Where the picture comes from; empty: the engine's capture of the next drawn frame.
        std::function<void(ScreenShotDone done, const std::string& path)> captureScreen;
        // The Unix time in seconds that names a screenshot; empty: the system clock.
        std::function<long long()> now;
    };
    static Links& GetLinks();

    // One capture at a time: a request made while one is pending gets that capture's answer too.
    static void SaveScreenShot(ScreenShotDone done);
    static bool IsScreenShotPending();
    // The path of the last screenshot written; empty before the first.
    static std::string GetScreenShotFileName();
    static void DoSocialShare(SocialShareType type, ShareDone done);
    static bool IsSharing();
    // The caller leaves: its answer is not given.
    static void ForgetCallback();
    // The share-link host, the kind's path and, with the label, "?label=" and the player's id.
    static std::string GetNativeShareURL(SocialShareType type, bool label);
    // The heading of the caption editor.
    static std::string GetMessageInputTitle();
    // The caption editor's answer: the editor when confirmed, null when cancelled.
    static void MessageInputCallback(void* popup);
    static void OnNativeShareCallback(const std::string& activityType, bool completed);
    static void OnFacebookShareCompletionCallback(const std::string& text);
    static void OnSocialSharePopupCallback(int selection);
    // Tests: forgets the last path, the share out and every waiting answer.
    static void Reset();

private:
    // The target of the popup's short delay.
    static SocialShareHelper* Timer();
    void OnPopupDelay(float dt);
    static void ShowShareDrawingSelectionPopup();
    static void DoNativeShare();
    static void OpenShareSheet(const std::string& image);
    static void DoFacebookShare();
    static void DoFacebookPhotoShare();
    static void PostPhoto(const std::string& path);
    static void DoFacebookAppInvite();
    static bool CanUseSubmittedScreenShot();
    static void OnScreenShotSaved(bool ok, const std::string& path);
    static void EndShare();
};
